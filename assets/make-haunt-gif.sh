#!/usr/bin/env bash
# Makes assets/haunt.gif, the demo's floor GIF: a dark pool that swells and shrinks under an eye
# whose pupil wanders and which blinks once, 64 x 64 pixels on a transparent background, twelve
# frames. Needs ImageMagick (Debian's imagemagick); the result is committed.
set -euo pipefail
cd "$(dirname "$0")"
C=/usr/bin/convert
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

radii=(18 20 22 24 26 27 27 26 24 22 20 19)
pupils=(-6 -4 -2 0 2 4 6 4 2 0 -2 -4)
frames=()
for i in "${!radii[@]}"; do
    r=${radii[$i]}
    p=$((32 + ${pupils[$i]}))
    eye=(-fill "#e8e0d0" -draw "ellipse 32,32 14,8 0,360" -fill "#8b0000" -draw "circle $p,32 $((p + 5)),32"
         -fill black -draw "circle $p,32 $((p + 2)),32")
    if [ "$i" -eq 6 ]; then
        eye=(-stroke "#e8e0d0" -strokewidth 2 -draw "line 18,32 46,32" -stroke none)
    fi
    $C -size 64x64 xc:none -fill "#3a0008" -draw "circle 32,32 $((32 + r)),32" \
        -fill "#5a0010" -draw "circle 32,32 $((32 + r - 6)),32" "${eye[@]}" "$tmp/f$i.png"
    frames+=("$tmp/f$i.png")
done
$C -delay 8 -dispose Background "${frames[@]}" -loop 0 haunt.gif
