/*
 * Walks a character to a transform, a point or a chair by giving its navigation agent a
 * destination. A chair walk has three phases: the agent brings the character within
 * stoppingDistance, then the agent is held while AlignToChair slides and turns the character, and
 * then it sits. Flags mark the phase and OnUpdate advances it, sending the animator a speed each
 * frame. A command given while sitting first runs a stand-up routine that waits standUpDelay, and
 * a command given while standing cancels any such routine still pending.
 */
#include "CharacterWalkController.h"

#include <cmath>

using namespace platform;

namespace {
using S = CharacterWalkControllerSettings;
constexpr auto kSettings = platform::SettingsTable<S>(
    platform::Setting<&S::animator>("animator"),
    platform::Setting<&S::speedParameterName>("speedParameterName"),
    platform::Setting<&S::sitParameterName>("sitParameterName"),
    platform::Setting<&S::alignMoveSpeed>("alignMoveSpeed", "Chair Settings", "",
                                          platform::AtLeast(0)),
    // Any value: 0 or less never turns.
    platform::Setting<&S::alignRotationSpeed>("alignRotationSpeed"),
    platform::Setting<&S::standUpDelay>("standUpDelay", "", "", platform::AtLeast(0)),
    platform::Setting<&S::arrivalAngleThreshold>("arrivalAngleThreshold", "", "",
                                                 platform::AtLeast(0)));
}  // namespace

std::span<const platform::SettingInfo> CharacterWalkController::EditorSettings() {
    return kSettings;
}

void CharacterWalkController::OnCreate() {
    // Without an agent on this object the walk commands and Stop return without effect.
    agent = GetComponent<NavigationAgent>();
    if (!animator) animator = GetComponent<Animator>();
}

void CharacterWalkController::OnUpdate() {
    if (isWalkingToChair) {
        UpdateChairMovement();
    } else if (isWalking && currentTarget && agent) {
        // Only a walk to a transform ends here. A walk to a point has no currentTarget, so
        // isWalking stays set until another command and the animator speed follows the agent's
        // velocity.
        float d = Vector3::Distance(GetTransform().Position(), currentTarget->Position());
        if (d <= agent->stoppingDistance) Stop();
    }
    UpdateAnimatorSpeed();
}

void CharacterWalkController::UpdateChairMovement() {
    if (!targetChair) return;
    if (isAligningToChair) {
        AlignToChair();
        return;
    }
    if (isSitting || !agent) return;
    // Height counts here: a seat 0.3 m away on the ground and 0.3 m up is about 0.42 m away, which
    // is within a stoppingDistance of 0.5.
    float d = Vector3::Distance(GetTransform().Position(), targetChair->SitPosition());
    if (d <= agent->stoppingDistance) {
        agent->ClearPath();
        // Holds the agent while the alignment writes the transform itself; ResetChairState or the
        // next chair walk releases it.
        agent->SetStopped(true);
        isAligningToChair = true;
        // Drops the remainders of an earlier alignment, so the stall test does not compare this
        // one with them.
        alignLeft = {};
        return;
    }
    // At rest at the end of its path (or without one) the agent carries the character no nearer.
    if (!agent->HasPath())
        ReportStalledChairWalk(
            Format("the seat is out of reach, {0:F2} m from where the agent "
                   "stops (stoppingDistance {1}; see the chair's "
                   "sitPositionOffset)",
                   d, agent->stoppingDistance));
}

void CharacterWalkController::AlignToChair() {
    Transform& t = GetTransform();
    const Vector3 seat = targetChair->SitPosition();
    const float seatYaw = targetChair->SitYRotation();

    // Slide toward the seat point at the character's own height.
    const Vector3 c = t.Position();
    const Vector3 goal(seat.x, c.y, seat.z);
    const float step = alignMoveSpeed * FrameTime();
    const Vector3 toGoal = goal - c;
    const float left = toGoal.Magnitude();
    Vector3 p;
    // Landing on the goal avoids both overshoot and a division by zero. At speed 1 and a 0.1 s
    // frame, 0.05 m left is closed at once, while 0.4 m left is shortened by a quarter.
    if (goal == c || (step >= 0.0f && left <= step))
        p = goal;
    else
        p = c + toGoal * (step / left);
    t.SetPosition(p);

    // Turn a share of the signed yaw difference (-180..180, exactly 180 staying positive).
    const Vector3 e = t.EulerAngles();
    float d = seatYaw - e.y;
    // For a seat yaw of 10 and a character yaw of 350, the difference of -340 becomes 20, the
    // short way round. With the yaws swapped, 340 passes the wrap unchanged and the next line
    // makes it -20.
    d = Clamp(d - std::floor(d / 360.0f) * 360.0f, 0.0f, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    // The clamp keeps a long frame from turning past the seat yaw. At speed 5 and a 0.02 s frame
    // the share is 0.1, so 20 degrees left turns by 2; the steps shrink with the remainder, which
    // is why arrival needs a threshold.
    const float share = Clamp01(alignRotationSpeed * FrameTime());
    t.SetEulerAngles(Vector3(e.x, e.y + d * share, e.z));

    // Arrival is measured after the slide, with the difference from before this frame's turn.
    const float dx = p.x - seat.x, dz = p.z - seat.z;
    const float away = std::sqrt(dx * dx + dz * dz);
    const bool placed = away < 0.1f, turned = std::fabs(d) <= arrivalAngleThreshold;
    if (!placed || !turned) {
        // A frame that has brought the character no nearer than the one before will be followed
        // by the same frame for ever (the yaw also stands still once a turn step is lost in the
        // rounding of the transform).
        if (FrameTime() > 0.0f) {
            // The negated comparison also treats an equal distance as no progress: 0.5 m left
            // after 0.5 m left is reported.
            if (!placed && !(away < alignLeft.metres))
                ReportStalledChairWalk(Format(
                    "the slide into the seat has stopped {0:F2} m short (alignMoveSpeed {1})", away,
                    alignMoveSpeed));
            else if (!turned && !(std::fabs(d) < alignLeft.degrees))
                ReportStalledChairWalk(
                    Format("the turn into the seat has stopped {0} degrees short "
                           "(alignRotationSpeed {1}, arrivalAngleThreshold {2})",
                           std::fabs(d), alignRotationSpeed, arrivalAngleThreshold));
        }
        alignLeft = {away, std::fabs(d)};
        return;
    }
    // Removes what the tolerances left, up to 0.1 m and arrivalAngleThreshold degrees, while
    // keeping the character's height, pitch and roll.
    t.SetPosition(Vector3(seat.x, t.Position().y, seat.z));
    const Vector3 now = t.EulerAngles();
    t.SetEulerAngles(Vector3(now.x, seatYaw, now.z));
    // Only the alignment flag is cleared. isWalkingToChair and targetChair stay set while seated,
    // which lets WalkToChair recognise a request for the same chair.
    isAligningToChair = false;
    StartSitting();
}

void CharacterWalkController::UpdateAnimatorSpeed() {
    if (!animator) return;
    float v = 0.0f;
    // Aligning and sitting report speed 0, although isWalkingToChair is still set.
    if ((isWalking || (isWalkingToChair && !isAligningToChair && !isSitting)) && agent)
        v = agent->Velocity().Magnitude();
    animator->SetFloat(speedParameterName, v);
}

void CharacterWalkController::StartSitting() {
    isSitting = true;
    if (animator) animator->SetBool(sitParameterName, true);
}

void CharacterWalkController::StopSitting() {
    isSitting = false;
    if (animator) animator->SetBool(sitParameterName, false);
}

void CharacterWalkController::WalkTo(Ref<Transform> target) {
    if (!target || !agent) return;
    if (!isSitting) {
        CancelStandUpCoroutine();
        StartWalkingToTransform(target);
    } else {
        // Once the routine has begun, isSitting is false, so a further command during the delay
        // takes the standing branch and cancels it.
        standUpCoroutine = StartRoutine(StandUpAndWalkToTransform(target));
    }
}

void CharacterWalkController::WalkTo(Vector3 position) {
    if (!agent) return;
    if (!isSitting) {
        CancelStandUpCoroutine();
        StartWalkingToPosition(position);
    } else {
        standUpCoroutine = StartRoutine(StandUpAndWalkToPosition(position));
    }
}

void CharacterWalkController::WalkToChair(Ref<Chair> chair) {
    if (!chair || !agent) return;
    if (isSitting) {
        // The character already sits on this chair, so the request does not make it stand up and
        // sit down again.
        if (isWalkingToChair && targetChair == chair) return;
        standUpCoroutine = StartRoutine(StandUpAndWalkToChair(chair));
        return;
    }
    CancelStandUpCoroutine();
    isWalking = false;
    currentTarget.Reset();
    targetChair = chair;
    isWalkingToChair = true;
    isAligningToChair = false;
    // Lets each new chair walk log one stall warning of its own.
    stallReported = false;
    // Frees an agent that an alignment under way holds; a no-op in every other standing state.
    agent->SetStopped(false);
    agent->SetDestination(chair->SitPosition());
}

void CharacterWalkController::WalkToNearestChair(Ref<Transform> referencePoint) {
    if (!referencePoint) return;
    Ref<Chair> chair = Chair::FindNearest(referencePoint->Position());
    if (chair) WalkToChair(chair);
}

void CharacterWalkController::Stop() {
    if (!agent) return;
    CancelStandUpCoroutine();
    // The path goes before ResetChairState releases the agent, so a freed agent has no old route
    // to resume.
    agent->ClearPath();
    isWalking = false;
    currentTarget.Reset();
    // isSitting is left alone, so Stop does not make a seated character stand up.
    ResetChairState();
}

void CharacterWalkController::StartWalkingToTransform(Ref<Transform> target) {
    ResetChairState();
    currentTarget = target;
    // The agent is tested again because the stand-up routines arrive here after a delay, when it
    // may be gone.
    if (agent) agent->SetDestination(target->Position());
    isWalking = true;
}

void CharacterWalkController::StartWalkingToPosition(Vector3 position) {
    ResetChairState();
    currentTarget.Reset();
    if (agent) agent->SetDestination(position);
    isWalking = true;
}

float CharacterWalkController::BeginStandUp() {
    // Runs before the wait, since the routines call BeginStandUp to obtain the delay: the sit
    // parameter drops first and walking starts standUpDelay seconds later.
    StopSitting();
    ResetChairState();
    return standUpDelay;
}

Routine CharacterWalkController::StandUpAndWalkToTransform(Ref<Transform> target) {
    co_await WaitSeconds{BeginStandUp()};
    // A target lost during the delay leaves the character standing where it is.
    if (target) StartWalkingToTransform(target);
    standUpCoroutine.Reset();
}

Routine CharacterWalkController::StandUpAndWalkToPosition(Vector3 position) {
    co_await WaitSeconds{BeginStandUp()};
    StartWalkingToPosition(position);
    standUpCoroutine.Reset();
}

Routine CharacterWalkController::StandUpAndWalkToChair(Ref<Chair> chair) {
    co_await WaitSeconds{BeginStandUp()};
    // Forgotten first: the chair walk cancels any pending stand-up, which is this routine.
    standUpCoroutine.Reset();
    if (chair) WalkToChair(chair);
}

void CharacterWalkController::ResetChairState() {
    targetChair.Reset();
    isWalkingToChair = false;
    isAligningToChair = false;
    // Undoes the hold of an alignment, without which the next destination would not move the
    // character.
    if (agent) agent->SetStopped(false);
}

void CharacterWalkController::ReportStalledChairWalk(const std::string& why) {
    // The stall tests can succeed on every frame, so this keeps it to one warning per chair walk.
    // The walk itself is not ended.
    if (stallReported) return;
    stallReported = true;
    // Needs a live targetChair, which UpdateChairMovement checks before any path that leads here.
    LogWarning(Format("[CharacterWalkController] '{0}': the walk to '{1}' cannot end: ",
                      GetSceneObject().Name(), targetChair->GetSceneObject().Name()) +
               why);
}

void CharacterWalkController::CancelStandUpCoroutine() {
    if (!standUpCoroutine.IsSet()) return;
    StopRoutine(standUpCoroutine);
    standUpCoroutine.Reset();
}
