#include "platform/packages/PhysicsPuppet.h"

#include "platform/core/World.h"

namespace platform {

const char* PuppetModeName(PuppetMode mode) {
    switch (mode) {
        case PuppetMode::Active:
            return "Active";
        case PuppetMode::Kinematic:
            return "Kinematic";
        case PuppetMode::Disabled:
            return "Disabled";
    }
    return "?";
}

void PhysicsPuppet::SetMode(PuppetMode mode) {
    mode_ = mode;
    changes_.push_back({GetWorld().GameTime(), mode});
}

}  // namespace platform
