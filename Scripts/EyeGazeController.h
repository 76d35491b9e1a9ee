#pragma once
// Turns one eye bone toward a gaze target (by default the user's head, the main camera) in the
// late frame update, after animation, so it overrides what animation wrote to the bone.
//
// Each frame the bone's local rotation turns from the rotation last written toward the wanted
// one at no more than `trackingSpeed` degrees per second. The wanted local rotation looks along
// the direction to the target (in the parent's axes), corrected by `forwardAxisOffset`, carries
// the current saccade offset in the bone's own axes, and is limited to `maxAngle` degrees from
// the identity, i.e. from the parent's +Z. On top of this:
//   - saccade-only mode keeps the rest rotation noted at start-up and only adds saccades;
//   - the creepy start looks along `creepyStartDirection` for `creepyStartDelay` seconds, then
//     turns to the target with a speed growing from `creepyStartSpeed` to `trackingSpeed` over
//     2 seconds.
// The saccade generator gives micro saccades (fine jitter) and large saccades (glances away,
// held for a moment, then back to the centre) as a (pitch, yaw) offset in degrees.
//
// From start-up on the component owns the bone's local rotation and never reads it again. It
// logs nothing. A missing bone makes a frame do nothing at all; a missing target in gaze mode
// leaves the bone where it is while the saccades go on.

#include <span>

#include "platform/core/Engine.h"

struct EyeGazeControllerSettings {
    platform::Ref<platform::Transform> gazeTarget;  // main camera when missing at start-up
    platform::Ref<platform::Transform> eyeBone;     // own transform when missing at start-up
    platform::Vector3 forwardAxisOffset{0, 0, 0};   // Euler angles, degrees
    bool saccadeOnly = false;
    float trackingSpeed = 120.0f;  // degrees per second
    float maxAngle = 60.0f;        // degrees from the parent's axes
    bool enableSaccade = true;
    platform::Vector2 microSaccadeRange{0.5f, 2.0f};      // degrees, (min, max)
    platform::Vector2 microSaccadeInterval{0.15f, 0.5f};  // seconds, (min, max)
    platform::Vector2 largeSaccadeRange{8.0f, 25.0f};     // degrees, (min, max)
    platform::Vector2 largeSaccadeInterval{3.0f, 8.0f};   // seconds, (min, max)
    platform::Vector2 largeSaccadeDwell{0.1f, 0.4f};      // seconds held, (min, max)
    bool creepyStartEnabled = false;
    float creepyStartDelay = 2.0f;                    // seconds
    float creepyStartSpeed = 15.0f;                   // degrees per second
    platform::Vector3 creepyStartDirection{0, 1, 0};  // in the bone's parent's axes
};

class EyeGazeController : public platform::Behaviour, public EyeGazeControllerSettings {
  public:
    using Settings = EyeGazeControllerSettings;
    static std::span<const platform::SettingInfo> EditorSettings();

    // ---- operations for event lists ----------------------------------------------------------
    // A missing reference is accepted: the bone then holds still in gaze mode.
    void SetGazeTarget(platform::Ref<platform::Transform> target);
    // Restarts the creepy start in its delay phase, from wherever the bone points now.
    void ReplayCreepyStart();
    // Off also drops any saccade (offset and target back to the centre, hold ended); the
    // timers keep their values.
    void SetSaccadeEnabled(bool enabled);

    // ---- read-only state for tests (not observable through the scene alone) -----------------
    platform::Vector2 SaccadeOffset() const { return saccadeOffset; }
    platform::Vector2 SaccadeTarget() const { return saccadeTarget; }
    float SaccadeSpeed() const { return saccadeSpeed; }  // degrees per second
    bool IsLargeSaccade() const { return isLargeSaccade; }
    float MicroTimer() const { return microTimer; }            // seconds
    float LargeTimer() const { return largeTimer; }            // seconds
    float LargeDwellTimer() const { return largeDwellTimer; }  // seconds
    float CreepyElapsed() const { return creepyElapsed; }      // seconds
    bool IsCreepyComplete() const { return creepyComplete; }

  protected:
    void OnStart() override;
    void OnLateUpdate() override;

  private:
    // The helpers marked inline make up the per-eye path of the late update; they are defined
    // and used in the component's source file only.
    //
    // The bone and the target are passed in already resolved: the late update has tested them.
    inline platform::Quaternion ComputeGazeRotation(const platform::Transform& bone,
                                                    const platform::Transform& target,
                                                    platform::Vector2 saccadeOff) const;
    // `parentRotation`: the bone's parent's world rotation (the identity without a parent).
    inline platform::Quaternion ComputeRotationToward(platform::Quaternion parentRotation,
                                                      platform::Vector3 worldDirection,
                                                      platform::Vector2 saccadeOff) const;
    inline platform::Quaternion ClampRotation(platform::Quaternion rot) const;

    // Advances the saccade generator by one frame and gives the new offset (pitch, yaw), degrees.
    inline platform::Vector2 UpdateSaccade();
    void ResetMicroTimer();
    void ResetLargeTimer();

    // Angle between two rotations, degrees, as this component measures it: no normalisation,
    // 0 within a dot product of 1e-6 of a full match.
    static inline float Angle(platform::Quaternion a, platform::Quaternion b);
    // Rotation of the saccade offset: pitch about X, then yaw about Y, in the bone's axes.
    inline platform::Quaternion SaccadeRotation(platform::Vector2 offset) const;
    // The cone of maxAngle in terms of |w|: at or above `inside` a rotation is inside it for
    // certain, at or below `outside` beyond it; recomputed only when the setting changes.
    struct Cone {
        float maxAngle = NAN;
        float inside = 2.0f;    // never reached: always the exact test
        float outside = -1.0f;  // never reached
        float cosHalf = 1.0f, sinHalf = 0.0f;
    };
    inline const Cone& ConeOf() const;
    // inverse(Euler(forwardAxisOffset)), recomputed only when the setting changes.
    inline platform::Quaternion ForwardOffsetRotation() const;

    platform::Quaternion currentRotation;
    float microTimer = 0.0f;  // seconds until the next micro saccade; below 0 while held back
    float largeTimer = 0.0f;  // seconds until the next large saccade; below 0 while held back
    platform::Vector2 saccadeOffset;  // degrees: x pitch, y yaw
    platform::Vector2 saccadeTarget;  // degrees
    float saccadeSpeed = 0.0f;        // degrees per second
    bool isLargeSaccade = false;      // a large saccade is being held
    float largeDwellTimer = 0.0f;     // seconds left of the hold
    platform::Quaternion initialLocalRotation;
    float creepyElapsed = 0.0f;  // seconds
    bool creepyComplete = false;

    // Values derived from a setting or from the saccade offset, kept while that stays the same;
    // the keys start as NaN so that the first use computes them.
    mutable platform::Vector3 cachedOffsetEuler{NAN, NAN, NAN};
    mutable platform::Quaternion cachedOffsetInverse;
    mutable platform::Vector2 cachedSaccadeKey{NAN, NAN};
    mutable platform::Quaternion cachedSaccadeRotation;
    mutable Cone cone_;
    // cos of half the frame's step (degrees): a rotation within the step has |dot| at or above
    // it, and is reached without its angle.
    float cachedStep = NAN;
    float cachedStepCosHalf = 2.0f;
};
