#pragma once
// The headset's room kit as the system sees it: one instance per running scene, which appears
// some time after the scene starts, reports itself initialised later still, and only then holds
// a current room model (RoomModel).
//
// The instance is a component; the first one created in the scene takes the single-instance
// slot and gives it up at its destruction, so Instance() reads as missing both before the kit
// appears and after it is gone. A scene drives it through FinishInitialising and PublishRoom,
// at whatever frames it likes (RoomKitSchedule does so at set frame numbers).

#include "platform/core/Component.h"
#include "platform/roomkit/RoomModel.h"

namespace platform {

class RoomKit : public Component {
  public:
    // The single instance; missing until a kit has been created in the scene.
    static Ref<RoomKit> Instance() { return instance_; }

    bool IsInitialised() const { return initialised_; }
    // The room the kit currently stands in; missing until one is published.
    Ref<RoomModel> GetCurrentRoom() const { return currentRoom_; }

    void FinishInitialising() { initialised_ = true; }
    // Makes `room` current (a missing reference clears it). Independent of the initialised
    // flag, so a scene can also play a kit that reports a room before it says it is ready.
    void PublishRoom(Ref<RoomModel> room);

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    static Ref<RoomKit> instance_;
    bool initialised_ = false;
    Ref<RoomModel> currentRoom_;
};

}  // namespace platform
