#include "platform/core/Camera.h"

#include <algorithm>

#include "platform/core/World.h"

namespace platform {

void Camera::OnEnable() {
    GetWorld().cameras_.push_back(this);
}
void Camera::OnDisable() {
    std::erase(GetWorld().cameras_, this);
}

}  // namespace platform
