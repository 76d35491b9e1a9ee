/*
 * Polls the frame count in each update and carries out the kit's start-up steps, each at most
 * once. Nothing is initialised or published until the kit exists, and within one frame the order
 * is appear, initialise, publish.
 */
#include "platform/roomkit/RoomKitSchedule.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"

namespace platform {
namespace {
constexpr auto kRoomKitScheduleSettings = SettingsTable<RoomKitScheduleSettings>(
    Setting<&RoomKitScheduleSettings::appearFrame>("appearFrame"),
    Setting<&RoomKitScheduleSettings::initialiseFrame>("initialiseFrame"),
    Setting<&RoomKitScheduleSettings::publishFrame>("publishFrame"),
    Setting<&RoomKitScheduleSettings::buildRoom>("buildRoom"));
}  // namespace

std::span<const SettingInfo> RoomKitSchedule::EditorSettings() {
    return kRoomKitScheduleSettings;
}

namespace {
// A frame already past counts as due, so late steps are caught up: with appearFrame 5 and
// initialiseFrame 2, both happen in frame 5.
bool Due(long long frame, std::uint64_t now) {
    return frame >= 0 && static_cast<std::uint64_t>(frame) <= now;
}
}  // namespace

void RoomKitSchedule::OnUpdate() {
    World& world = GetWorld();
    const std::uint64_t now = world.FrameCount();
    if (!kit_.IsSet() && Due(appearFrame, now))
        kit_ = Ref<RoomKit>(world.CreateObject("RoomKit").AddComponent<RoomKit>());
    if (!kit_) return;
    if (!initialised_ && Due(initialiseFrame, now)) {
        initialised_ = true;
        kit_->FinishInitialising();
    }
    if (!published_ && Due(publishFrame, now)) {
        published_ = true;
        // An empty std::function tests false and selects the default room; calling it would throw.
        RoomModel& room =
            buildRoom ? buildRoom(world) : RoomModel::CreateRectangular(world, 4.0f, 3.0f, 2.5f);
        kit_->PublishRoom(Ref<RoomModel>(room));
    }
}

}  // namespace platform
