#pragma once
// State behaviours: objects attached to states of an Animator, told when their state is entered
// and left.
//
// A state behaviour is not a component: it belongs to the Animator that it was added to
// (Animator::AddStateBehaviour), lives as long as that animator, and is copied with it, so each
// instance serves one animator. It is an Object, so code may hold a Ref to one. The callbacks
// bring the animator that raised them, the state's information and the layer index; they run
// on the main thread, inside the animator's update or inside the Play / CrossFade call that
// changed the state.

#include <string>
#include <string_view>

#include "platform/core/Object.h"

namespace platform {

class Animator;

// A snapshot of one state on one layer.
struct AnimatorStateInfo {
    std::string name;
    int layer = 0;
    float length = 0.0f;          // seconds at speed 1
    float normalizedTime = 0.0f;  // passes of the state: 0 at its start, 1 at its end, on past 1
    bool loop = false;

    bool IsName(std::string_view n) const { return name == n; }
};

class StateBehaviour : public Object {
  public:
    StateBehaviour() = default;
    StateBehaviour(const StateBehaviour&) = default;
    ~StateBehaviour() override = default;

    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/,
                              int /*layerIndex*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/,
                             int /*layerIndex*/) {}
};

}  // namespace platform
