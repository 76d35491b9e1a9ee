#include "platform/packages/ClothComponent.h"

#include <algorithm>

namespace platform {

bool ClothComponent::HoldsCollider(const Ref<ClothCollider>& collider) const {
    return std::find(colliders.begin(), colliders.end(), collider) != colliders.end();
}

}  // namespace platform
