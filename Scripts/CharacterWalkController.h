#pragma once
// Walks an animated character with its navigation agent to a transform, a point, a chair or the
// listed chair nearest to a reference; at a chair it stops the agent near the seat, slides and
// turns the character frame by frame into the seat pose and sits. Asked to walk while seated it
// stands up first (sit parameter off at once, then `standUpDelay` seconds) and then walks. Every
// frame update it writes the agent's speed to the float parameter named `speedParameterName`.
//
// State is the combination of the flags below, the pending stand-up routine and the agent's stop
// flag: idle, walking to a transform, walking to a point, approaching a chair, aligning, seated
// at a chair, seated with the chair released (after Stop), standing up.
//
// A chair walk ordered while seated stands the character up first, like any walk, and then
// heads for that chair (ordered for the very chair it sits on, it stays seated). Ordered while
// aligning, it drops the alignment, frees the agent and heads for the new chair.
//
// A chair walk that can never end says so once, as a warning: a seat that the agent comes to
// rest short of (out of its reach, e.g. by the chair's sitPositionOffset), or an alignment that
// no longer moves while it has not arrived (alignMoveSpeed 0, alignRotationSpeed 0 or less, an
// arrivalAngleThreshold the turn cannot get within).

#include <cmath>
#include <span>
#include <string>

#include "Chair.h"
#include "platform/core/Engine.h"
#include "platform/services/Animator.h"
#include "platform/services/NavigationAgent.h"

struct CharacterWalkControllerSettings {
    platform::Ref<platform::Animator> animator;  // the own object's one when missing at creation
    std::string speedParameterName = "speed";    // float parameter, metres per second
    std::string sitParameterName = "sit";        // bool parameter, true while seated
    float alignMoveSpeed = 0.5f;                 // metres per second of the slide into the seat
    float alignRotationSpeed =
        2.0f;                   // per second: share of the remaining yaw turned (x frame time)
    float standUpDelay = 3.0f;  // seconds of game time from standing up to walking
    float arrivalAngleThreshold = 10.0f;  // degrees of yaw difference that still count as arrived
};

class CharacterWalkController : public platform::Behaviour, public CharacterWalkControllerSettings {
  public:
    using Settings = CharacterWalkControllerSettings;
    using RequiredComponents = platform::Requires<platform::NavigationAgent>;

    static std::span<const platform::SettingInfo> EditorSettings();

    // Walk to the transform's position as it is now (after standing up if seated).
    void WalkTo(platform::Ref<platform::Transform> target);
    // Walk to a world point (after standing up if seated).
    void WalkTo(platform::Vector3 position);
    // Walk to the chair's seat point, align with the seat and sit.
    void WalkToChair(platform::Ref<Chair> chair);
    void WalkToNearestChair(platform::Ref<platform::Transform> referencePoint);
    // Ends any walk and any pending stand-up; a seated character stays seated.
    void Stop();

    bool IsSitting() const { return isSitting; }
    // Seated at the end of a chair walk.
    bool HasReachedChair() const { return isWalkingToChair && !isAligningToChair && isSitting; }
    // No walk to a transform or a point under way.
    bool HasReachedDestination() const { return !isWalking; }

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    void UpdateChairMovement();
    void AlignToChair();
    void UpdateAnimatorSpeed();
    void StartSitting();
    void StopSitting();
    void StartWalkingToTransform(platform::Ref<platform::Transform> target);
    void StartWalkingToPosition(platform::Vector3 position);
    // First step of every stand-up routine; gives the wait, read at this moment.
    float BeginStandUp();
    platform::Routine StandUpAndWalkToTransform(platform::Ref<platform::Transform> target);
    platform::Routine StandUpAndWalkToPosition(platform::Vector3 position);
    platform::Routine StandUpAndWalkToChair(platform::Ref<Chair> chair);
    void ResetChairState();
    void CancelStandUpCoroutine();
    // Warns once per chair walk that it cannot end, and why.
    void ReportStalledChairWalk(const std::string& why);

    platform::Ref<platform::NavigationAgent> agent;
    platform::Ref<platform::Transform> currentTarget;
    bool isWalking = false;
    bool isSitting = false;
    platform::Ref<Chair> targetChair;
    bool isWalkingToChair = false;
    bool isAligningToChair = false;
    platform::RoutineHandle standUpCoroutine;
    bool stallReported = false;  // the current chair walk has been reported as unable to end
    // What the alignment had left to go after its last frame, horizontally and in yaw.
    struct AlignLeft {
        float metres = INFINITY;
        float degrees = INFINITY;
    } alignLeft;
};
