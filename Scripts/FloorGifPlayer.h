#pragma once
// Shows an animated GIF lying on the floor under the user's head.
//
// At start-up the player decodes its raw byte asset once (GifDecoder), makes a flat quad named
// "FloorGif" as a child of its own object, places it under the main camera `floorOffset` above
// its own object's height, and plays the frames by their delays when `playOnStart` is set,
// looped or once. A frame update advances at most one frame; the rest of the timer carries over,
// so a long frame makes playback fall behind and catch up one frame per update. With
// `followPlayer` the quad stays under the camera in every frame update while playing.
//
// Play, Stop, Pause and Resume are entry points for event lists; only Play is also called by the
// player itself. Failures (no asset, nothing decodable) show as error lines; the player then
// makes no quad and stays inert. When decoding stopped before the end of the file (cut off, over
// the decoder's budget, ...), one warning line names the frames decoded, the images the file
// holds and the reason, beside the usual information or error line.
//
// Ownership: the player owns the frame textures and destroys them at its destruction. The quad
// is a child object and goes with the player's object; its material is left to the asset store.
// When no shader of the three it looks for exists, the quad gets no material and draws nothing,
// while placement and playback go on as usual.

#include <optional>
#include <span>
#include <vector>

#include "GifDecoder.h"
#include "platform/core/Engine.h"
#include "platform/services/RawByteAsset.h"
#include "platform/services/Renderer.h"

struct FloorGifPlayerSettings {
    platform::Ref<platform::RawByteAsset> gifData;  // the GIF file, imported as .bytes
    float quadSize = 1.0f;                          // metres, side of the quad
    float floorOffset = 0.005f;    // metres above this object, against flicker with the floor
    bool followPlayer = false;     // keep the quad under the main camera while playing
    bool playOnStart = true;       // start playback at start-up
    float speedMultiplier = 1.0f;  // factor on the frame time; 0 freezes, 2 plays twice as fast
    bool loop = true;              // back to the first frame after the last; else stop on it
};

class FloorGifPlayer : public platform::Behaviour, public FloorGifPlayerSettings {
  public:
    using Settings = FloorGifPlayerSettings;

    static std::span<const platform::SettingInfo> EditorSettings();

    // ---- operations for event lists -------------------------------------------------------
    void Play();    // from frame 0, quad shown
    void Stop();    // not playing, quad hidden; frame and timer stay
    void Pause();   // not playing; nothing else changes
    void Resume();  // playing again from the same frame and timer; the quad's flag untouched

  protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    void CreateQuad();
    void UpdateQuadPosition();
    void ShowFrame(int index);

    std::optional<std::vector<GifDecoder::GifFrame>> frames;  // absent before start-up
    platform::Ref<platform::Renderer> quadRenderer;
    platform::Ref<platform::Transform> quad;
    int currentFrame = 0;
    float frameTimer = 0.0f;  // seconds on the current frame
    bool isPlaying = false;
};
