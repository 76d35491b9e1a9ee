#pragma once
// A scanned room: a scene object whose children are its wall anchors.
//
// The wall-anchor list may be absent (the kit reported none at all), empty, or hold entries
// whose anchors have since been destroyed; readers test each entry. The room owns nothing
// beyond its scene object: anchors made by AddWall are its child objects and go with it.
//
// Building rooms for a scene: CreateRectangular makes a room of given width (along X), depth
// (along Z) and height, centred on `centre` with its floor at centre.y; AddWall adds an odd wall
// with any pose and rectangle.

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Settings.h"
#include "platform/roomkit/WallAnchor.h"

namespace platform {

class World;

struct RoomModelSettings {
    std::optional<std::vector<Ref<WallAnchor>>> wallAnchors_;
};

class RoomModel : public Component, private RoomModelSettings {
  public:
    using Settings = RoomModelSettings;
    static std::span<const SettingInfo> EditorSettings();

    // The wall-anchor list, or nullptr while the room has none.
    const std::vector<Ref<WallAnchor>>* WallAnchors() const {
        return wallAnchors_ ? &*wallAnchors_ : nullptr;
    }
    // Replaces the list; std::nullopt makes it absent.
    void SetWallAnchors(std::optional<std::vector<Ref<WallAnchor>>> anchors) {
        wallAnchors_ = std::move(anchors);
    }

    // Adds a wall anchor as a child object at a world pose (forward = normal into the room) and
    // appends it to the list, creating the list when it is absent.
    WallAnchor& AddWall(Vector3 position, Quaternion rotation, std::optional<Rect> planeRect,
                        std::string name = "WallAnchor");
    // A wall of `width` x `height` metres centred on `centre`, facing along `normal`.
    WallAnchor& AddWall(Vector3 centre, Vector3 normal, float width, float height,
                        std::string name = "WallAnchor");

    // A room object with four walls, in this order: the far wall (+Z side), the right wall
    // (+X side), the near wall (-Z side), the left wall (-X side). Each faces into the room,
    // with a rectangle of the wall's full size centred on its anchor, which sits at half height.
    static RoomModel& CreateRectangular(World& world, float width, float depth, float height,
                                        Vector3 centre = {}, std::string name = "Room");
    // A room object with an empty wall-anchor list.
    static RoomModel& Create(World& world, std::string name = "Room");

  private:
    friend struct SettingsAccess;
};

}  // namespace platform
