/*
 * Keeps one static reference to the kit that claimed the slot first.
 */
#include "platform/roomkit/RoomKit.h"

namespace platform {

Ref<RoomKit> RoomKit::instance_;

void RoomKit::PublishRoom(Ref<RoomModel> room) {
    currentRoom_ = room;
}

void RoomKit::OnCreate() {
    if (!instance_) instance_ = Ref<RoomKit>(this);
}

// Only the holder empties the slot; destroying a second kit leaves the first in place.
void RoomKit::OnDestroy() {
    if (instance_ == this) instance_.Reset();
}

}  // namespace platform
