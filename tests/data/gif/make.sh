#!/usr/bin/env bash
# Regenerates the committed test GIFs with ImageMagick (Debian's imagemagick package). The files
# are committed, so the tests do not need ImageMagick; this only records how they were made.
set -euo pipefail
cd "$(dirname "$0")"
C=/usr/bin/convert
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One 256-colour photo-like image; a larger one that fills the string table several times.
$C -seed 7 -size 64x48 plasma:fractal plasma.gif
$C -seed 9 -size 160x120 plasma:fractal plasma_large.gif
# Interlaced, odd size.
$C -seed 8 -size 37x29 plasma:fractal -interlace GIF interlaced.gif
# Two colours: the smallest code size.
$C -size 17x9 pattern:checkerboard -monochrome two_colour.gif
# A moving circle, optimised into sub-rectangles with a transparent index, with stored delays
# of 7, 12, 0 and 250 hundredths.
for i in 0 1 2 3 4 5; do
    x=$((8 + i * 6))
    $C -size 48x32 gradient:navy-orange -fill red -draw "circle $x,16 $((x + 5)),16" "$tmp/f$i.png"
done
$C -delay 7 "$tmp/f0.png" -delay 12 "$tmp/f1.png" -delay 0 "$tmp/f2.png" "$tmp/f3.png" \
    -delay 250 "$tmp/f4.png" "$tmp/f5.png" -loop 0 -layers Optimize anim_optimized.gif
# Disposal to background and to previous, with local colour tables.
$C -size 40x30 xc:blue -set delay 10 -set dispose None \
    \( -size 10x10 xc:yellow -set page +5+5 -set dispose Background \) \
    \( -size 12x8 xc:green -set page +20+10 -set dispose Previous \) \
    \( -size 6x6 xc:magenta -set page +22+12 -set dispose None \) -loop 0 anim_dispose.gif
# Two full frames with their own palettes.
$C -seed 3 -size 30x20 plasma:red-blue \( -seed 4 -size 30x20 plasma:green-yellow \) \
    -set delay 5 local_tables.gif
