#include "platform/roomkit/WallAnchor.h"

#include "platform/core/Transform.h"

namespace platform {

Vector3 WallAnchor::Normal() const {
    return GetTransform().Forward();
}

}  // namespace platform
