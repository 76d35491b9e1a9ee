/*
 * Setters that write one stored look and then log it; the three colour numbers go through a single
 * clamp first, while the edge switch and edge colour are stored unchecked.
 */
#include "platform/headset/PassthroughLayer.h"

#include <cmath>

#include "platform/core/World.h"

namespace platform {

namespace {

// NaN is tested first because it compares false with both bounds and would also make a look
// unequal to itself. For example, 1.7 becomes 1 and -3 becomes -1.
float Adjustment(float v) {
    return std::isnan(v) ? 0.0f : Clamp(v, -1.0f, 1.0f);
}

}  // namespace

namespace {
using S = PassthroughLayerSettings;
constexpr auto kSettings = SettingsTable<S>(Setting<&S::look_>("look"));
}  // namespace

std::span<const SettingInfo> PassthroughLayer::EditorSettings() {
    return kSettings;
}

void PassthroughLayer::SetBrightnessContrastSaturation(float brightness, float contrast,
                                                       float saturation) {
    look_.brightness = Adjustment(brightness);
    look_.contrast = Adjustment(contrast);
    look_.saturation = Adjustment(saturation);
    Record(PassthroughChange::Kind::ColorAdjustment);
}

void PassthroughLayer::SetEdgeRenderingEnabled(bool enabled) {
    look_.edgeRendering = enabled;
    Record(PassthroughChange::Kind::EdgeRendering);
}

void PassthroughLayer::SetEdgeColor(Color color) {
    look_.edgeColor = color;
    Record(PassthroughChange::Kind::EdgeColor);
}

// Copies look_ as it stands, so a setter must write its fields before calling this.
void PassthroughLayer::Record(PassthroughChange::Kind kind) {
    const World& world = GetWorld();
    history_.push_back({kind, world.GameTimeAsDouble(), world.FrameCount(), look_});
}

}  // namespace platform
