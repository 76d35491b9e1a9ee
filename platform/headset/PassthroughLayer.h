#pragma once
// The headset's passthrough layer: the camera view of the user's real room, drawn behind the
// scene, with a colour adjustment and an edge rendering on top.
//
//   - Brightness, contrast and saturation are one adjustment, set together in one operation and
//     read back one by one. Each lies in -1..1 (0 is the unchanged camera image); a value outside
//     is clamped, a NaN counts as 0.
//   - Edge rendering draws the outlines of the room in the edge colour, whose alpha is its
//     strength. It can be switched on and off; the colour is kept while it is off. Colour
//     channels are stored as given.
//   - The layer starts with no adjustment, edge rendering off and a white edge colour.
//
// Every call of a setter, changed value or not, is appended to History() with the game time,
// the frame number and the whole look after the call, so tests and the demo can replay the look
// over time. The history grows with each call until ClearHistory().

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Editor.h"
#include "platform/core/Math.h"
#include "platform/core/Settings.h"

namespace platform {

// Everything the layer shows that its users can set.
struct PassthroughLook {
    float brightness = 0.0f;  // -1 (black) .. 1
    float contrast = 0.0f;    // -1 .. 1
    float saturation = 0.0f;  // -1 (monochrome) .. 1
    bool edgeRendering = false;
    Color edgeColor = Color::White();  // alpha is the edge strength
    bool operator==(const PassthroughLook&) const = default;
};
template <>
inline constexpr bool kHoldsNoReferences<PassthroughLook> = true;

// The look a layer starts with, set through its setters.
struct PassthroughLayerSettings {
    PassthroughLook look_;
};

struct PassthroughChange {
    enum class Kind { ColorAdjustment, EdgeRendering, EdgeColor };
    Kind kind = Kind::ColorAdjustment;
    double time = 0.0;        // seconds of game time
    std::uint64_t frame = 0;  // the world's frame count at the call
    PassthroughLook look;     // the whole look after the call
};

class PassthroughLayer : public Behaviour, private PassthroughLayerSettings {
  public:
    // A copy has the look; its history starts empty.
    using Settings = PassthroughLayerSettings;
    static std::span<const SettingInfo> EditorSettings();

    void SetBrightnessContrastSaturation(float brightness, float contrast, float saturation);
    float Brightness() const { return look_.brightness; }
    float Contrast() const { return look_.contrast; }
    float Saturation() const { return look_.saturation; }

    bool EdgeRenderingEnabled() const { return look_.edgeRendering; }
    void SetEdgeRenderingEnabled(bool enabled);
    Color EdgeColor() const { return look_.edgeColor; }
    void SetEdgeColor(Color color);

    const PassthroughLook& Look() const { return look_; }
    const std::vector<PassthroughChange>& History() const { return history_; }
    void ClearHistory() { history_.clear(); }

  private:
    friend struct SettingsAccess;
    void Record(PassthroughChange::Kind kind);

    std::vector<PassthroughChange> history_;
};

}  // namespace platform
