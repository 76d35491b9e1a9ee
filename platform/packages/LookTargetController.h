#pragma once
// The eye-and-head controller of a character: it either looks straight at a given transform, for
// as long as it is not told otherwise, or looks around idly. Each late frame update it turns the
// head bone toward what it looks at by at most `headTurnSpeed` degrees per second.
//
// Looking around idly picks a new direction every `idleInterval` seconds of game time, within
// `idleYawRange` / `idlePitchRange` of the head's rest frame (the head's parent, or the world
// for a head without one), drawn from the engine random. A target that goes missing while it is
// looked at is treated as looking around idly until the next command.
//
// Every command is recorded with its game time, for tests and the demo log.

#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Settings.h"
#include "platform/core/Transform.h"

namespace platform {

struct LookTargetControllerSettings {
    Ref<Transform> head;           // the bone that turns; this object's transform when unset
    float headTurnSpeed = 180.0f;  // degrees per second
    float idleInterval = 2.0f;     // seconds of game time between idle directions
    float idleYawRange = 35.0f;    // degrees either side of the rest frame's forward
    float idlePitchRange = 10.0f;  // degrees up or down
};

class LookTargetController final : public Behaviour, public LookTargetControllerSettings {
  public:
    using Settings = LookTargetControllerSettings;
    static std::span<const SettingInfo> EditorSettings();

    enum class Mode { LookAroundIdly, LookDirectlyAt };
    struct Call {
        Mode mode;
        Ref<Transform> target;  // unset for LookAroundIdly
        float gameTime;         // seconds
    };

    // Looks at the target with no time limit, until told otherwise.
    void LookDirectlyAt(Ref<Transform> target);
    void LookAroundIdly();

    Mode CurrentMode() const { return mode_; }
    Ref<Transform> Target() const { return target_; }
    const std::vector<Call>& Calls() const { return calls_; }

  protected:
    void OnStart() override;
    void OnLateUpdate() override;

  private:
    Transform& Head() const;
    Quaternion RestRotation() const;
    void DrawIdleDirection();

    Mode mode_ = Mode::LookAroundIdly;
    Ref<Transform> target_;
    Quaternion idleLook_;  // relative to the rest frame
    float nextIdleTime_ = 0.0f;
    std::vector<Call> calls_;
};

}  // namespace platform
