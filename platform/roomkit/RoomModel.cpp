/*
 * Builds rooms as a parent object with one child object per wall, and lists each wall's anchor in
 * the model. The room factories go through Create, and both ways of adding a wall end in the
 * AddWall overload that takes a rotation, which is where the list is extended.
 */
#include "platform/roomkit/RoomModel.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Settings.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace platform {
namespace {
constexpr auto kRoomModelSettings =
    SettingsTable<RoomModelSettings>(Setting<&RoomModelSettings::wallAnchors_>("wallAnchors"));
}  // namespace

std::span<const SettingInfo> RoomModel::EditorSettings() {
    return kRoomModelSettings;
}

// Position and rotation are set after parenting and are meant in world space, as CreateRectangular
// passes them with the room's centre already added.
WallAnchor& RoomModel::AddWall(Vector3 position, Quaternion rotation, std::optional<Rect> planeRect,
                               std::string name) {
    World& world = GetWorld();
    SceneObject& object = world.CreateObject(std::move(name), &GetTransform());
    object.GetTransform().SetPosition(position);
    object.GetTransform().SetRotation(rotation);
    WallAnchor& anchor =
        object.AddComponent<WallAnchor>([&](WallAnchor& a) { a.SetPlaneRect(planeRect); });
    // The list is optional, so it has to be made to exist before the first push.
    if (!wallAnchors_) wallAnchors_.emplace();
    wallAnchors_->push_back(Ref<WallAnchor>(anchor));
    return anchor;
}

WallAnchor& RoomModel::AddWall(Vector3 centre, Vector3 normal, float width, float height,
                               std::string name) {
    // The rectangle is centred on the anchor: a wall 4 m wide and 2.5 m high starts at (-2,
    // -1.25).
    Rect rect{-0.5f * width, -0.5f * height, width, height};
    return AddWall(centre, Quaternion::LookRotation(normal, Vector3::Up()), rect, std::move(name));
}

// Gives the room a present but empty wall list, which differs from having no list at all.
RoomModel& RoomModel::Create(World& world, std::string name) {
    SceneObject& object = world.CreateObject(std::move(name));
    return object.AddComponent<RoomModel>([](RoomModel& r) { r.wallAnchors_.emplace(); });
}

RoomModel& RoomModel::CreateRectangular(World& world, float width, float depth, float height,
                                        Vector3 centre, std::string name) {
    RoomModel& room = Create(world, std::move(name));
    // The room is placed before its walls are added, since moving the parent afterwards would
    // carry the children along.
    room.GetTransform().SetPosition(centre);
    // `centre` lies at floor level, hence the lift by half the height. A 4 by 3 by 2.5 m room at
    // the origin gets its far wall at (0, 1.25, 1.5) and its right wall at (2, 1.25, 0). Normals
    // point into the room, and the side walls take the depth as their width.
    const float hw = 0.5f * width, hd = 0.5f * depth, hh = 0.5f * height;
    room.AddWall(centre + Vector3{0.0f, hh, hd}, Vector3{0.0f, 0.0f, -1.0f}, width, height,
                 "WallFar");
    room.AddWall(centre + Vector3{hw, hh, 0.0f}, Vector3{-1.0f, 0.0f, 0.0f}, depth, height,
                 "WallRight");
    room.AddWall(centre + Vector3{0.0f, hh, -hd}, Vector3{0.0f, 0.0f, 1.0f}, width, height,
                 "WallNear");
    room.AddWall(centre + Vector3{-hw, hh, 0.0f}, Vector3{1.0f, 0.0f, 0.0f}, depth, height,
                 "WallLeft");
    return room;
}

}  // namespace platform
