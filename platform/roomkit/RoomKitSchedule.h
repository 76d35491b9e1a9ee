#pragma once
// Plays the room kit's start-up for a scene: at set frame numbers (World::FrameCount() of the
// frame, as seen in the frame updates) the kit's instance appears, finishes initialising and
// publishes a room. Frame updates run before routines resume, so a routine that polls the kit
// sees a step in the very frame it is scheduled for. A negative frame number means never.

#include <functional>
#include <span>

#include "platform/core/Component.h"
#include "platform/core/Settings.h"
#include "platform/roomkit/RoomKit.h"

namespace platform {

struct RoomKitScheduleSettings {
    long long appearFrame = 1;      // world frame number in which the instance appears
    long long initialiseFrame = 1;  // world frame number in which it finishes initialising
    long long publishFrame = 1;     // world frame number in which it publishes the room
    // Builds the room that is published; by default a rectangular room 4 m wide, 3 m deep and
    // 2.5 m high around the world origin.
    std::function<RoomModel&(World&)> buildRoom;
};
template <>
inline constexpr bool kHoldsNoReferences<std::function<RoomModel&(World&)>> = true;

class RoomKitSchedule : public Behaviour, public RoomKitScheduleSettings {
  public:
    using Settings = RoomKitScheduleSettings;
    static std::span<const SettingInfo> EditorSettings();

    // The kit made by this schedule, missing until it has appeared.
    Ref<RoomKit> Kit() const { return kit_; }

  protected:
    void OnUpdate() override;

  private:
    Ref<RoomKit> kit_;
    bool initialised_ = false;
    bool published_ = false;
};

}  // namespace platform
