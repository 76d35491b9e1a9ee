#pragma once
// One wall of a scanned room, as the room kit reports it.
//
// The anchor is a scene object. Its pose is the wall's pose: the local X axis runs along the
// wall, local Y up it, and the forward axis (+Z) is the wall normal, pointing from the wall into
// the room. The optional plane rectangle lies in the anchor's local XY plane (x, y, width,
// height in metres, usually centred on the anchor); a wall scanned without one has none.

#include <optional>
#include <span>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Settings.h"

namespace platform {

struct WallAnchorSettings {
    std::optional<Rect> planeRect_;
};

class WallAnchor : public Component, private WallAnchorSettings {
  public:
    using Settings = WallAnchorSettings;
    static std::span<const SettingInfo> EditorSettings();

    // The wall's extent in its local XY plane, when the scan produced one.
    const std::optional<Rect>& PlaneRect() const { return planeRect_; }
    void SetPlaneRect(std::optional<Rect> rect) { planeRect_ = rect; }

    // Wall normal in world space (unit length, into the room).
    Vector3 Normal() const;

  private:
    friend struct SettingsAccess;
};

}  // namespace platform
