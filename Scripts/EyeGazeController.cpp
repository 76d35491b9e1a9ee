#include "EyeGazeController.h"

#include <cmath>

using platform::Quaternion;
using platform::Ref;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;

namespace {

// Degrees to radians as this component converts them. It is the same float as the platform's
// constant, so Quaternion::Euler converts exactly as the component needs.
constexpr float kDegToRad = 0.017453292f;
static_assert(kDegToRad == platform::Deg2Rad);
constexpr float kRadToDeg = 57.29578f;

// The smaller of two floats, and b when a is NaN (as std::fmin gives for a NaN first), inline.
inline float Min(float a, float b) {
    return a < b ? a : b;
}

// A saccade offset at or below this squared length (degrees squared, about 0.03 degrees) adds
// no rotation.
constexpr float kSaccadeThresholdSq = 0.001f;
// The ramp of the creepy start lasts 1 / kRampRate = 2 seconds.
constexpr float kRampRate = 0.5f;

constexpr float kMicroSpeedMin = 400.0f, kMicroSpeedMax = 700.0f;    // degrees per second
constexpr float kLargeSpeedMin = 800.0f, kLargeSpeedMax = 1200.0f;   // degrees per second
constexpr float kReturnSpeedMin = 600.0f, kReturnSpeedMax = 900.0f;  // degrees per second

using S = EyeGazeControllerSettings;
constexpr auto kSettings = platform::SettingsTable<S>(
    platform::Setting<&S::gazeTarget>(
        "gazeTarget", "=== ターゲット ===", "注視対象。未指定ならメインカメラを自動取得"),
    platform::Setting<&S::eyeBone>("eyeBone", "=== 回転するTransform ===",
                                   "実際に回転させるボーン。未指定なら自身のTransformを使用"),
    platform::Setting<&S::forwardAxisOffset>(
        "forwardAxisOffset", "=== 正面軸の補正 ===",
        "モデルの瞳が向いている方向を正面軸 (+Z) に合わせるための回転オフセット (オイラー角, 度)"),
    platform::Setting<&S::saccadeOnly>(
        "saccadeOnly", "=== 追従設定 ===",
        "サッカードのみ行い、ターゲットへの注視を行わない（配置時の向きを維持）"),
    platform::Setting<&S::trackingSpeed>("trackingSpeed", "", "視線がターゲットを追う速度 (度/秒)",
                                         platform::Above(0)),
    // Any angle: 0 or less holds the bone on its parent's axes.
    platform::Setting<&S::maxAngle>("maxAngle", "", "注視方向の最大角度制限 (度)"),
    platform::Setting<&S::enableSaccade>("enableSaccade",
                                         "=== サッカード ===", "サッカードを有効にする"),
    // The ranges are used as they are, in either order and of either sign.
    platform::Setting<&S::microSaccadeRange>("microSaccadeRange", "",
                                             "微小サッカード (固視微動) の角度範囲"),
    platform::Setting<&S::microSaccadeInterval>("microSaccadeInterval", "",
                                                "微小サッカードの発生間隔 (秒)"),
    platform::Setting<&S::largeSaccadeRange>("largeSaccadeRange", "",
                                             "大サッカード (視線逸らし) の角度範囲"),
    platform::Setting<&S::largeSaccadeInterval>("largeSaccadeInterval", "",
                                                "大サッカードの発生間隔 (秒)"),
    platform::Setting<&S::largeSaccadeDwell>("largeSaccadeDwell", "",
                                             "大サッカード後にターゲットへ戻るまでの滞留時間 (秒)"),
    platform::Setting<&S::creepyStartEnabled>(
        "creepyStartEnabled", "=== ホラー演出 ===",
        "有効にすると、最初は別方向を向いていてゆっくりプレイヤーを見つめ始める"),
    platform::Setting<&S::creepyStartDelay>("creepyStartDelay", "",
                                            "じわじわプレイヤーを見つめ始めるまでの遅延 (秒)",
                                            platform::AtLeast(0)),
    platform::Setting<&S::creepyStartSpeed>("creepyStartSpeed", "",
                                            "じわじわ追従を始める速度 (度/秒)。低いほど不気味",
                                            platform::AtLeast(0)),
    platform::Setting<&S::creepyStartDirection>("creepyStartDirection", "",
                                                "creepyStart中の初期視線方向 (ローカル)"));

}  // namespace

std::span<const platform::SettingInfo> EyeGazeController::EditorSettings() {
    return kSettings;
}

// ---- public operations -----------------------------------------------------------------------

void EyeGazeController::SetGazeTarget(Ref<Transform> target) {
    gazeTarget = target;
}

void EyeGazeController::ReplayCreepyStart() {
    creepyComplete = false;
    creepyStartEnabled = true;
    creepyElapsed = 0.0f;
}

void EyeGazeController::SetSaccadeEnabled(bool enabled) {
    enableSaccade = enabled;
    if (!enabled) {
        saccadeOffset = {0, 0};
        saccadeTarget = {0, 0};
        isLargeSaccade = false;
    }
}

// ---- life cycle ------------------------------------------------------------------------------

void EyeGazeController::OnStart() {
    if (!gazeTarget) {
        if (platform::Camera* cam = GetWorld().MainCamera()) gazeTarget = &cam->GetTransform();
    }
    if (!eyeBone) eyeBone = &GetTransform();
    currentRotation = eyeBone->LocalRotation();
    initialLocalRotation = currentRotation;
    ResetMicroTimer();
    ResetLargeTimer();
}

void EyeGazeController::OnLateUpdate() {
    Transform* bone = eyeBone.Get();
    if (!bone) return;
    const float dt = FrameTime();

    const Vector2 s = enableSaccade ? UpdateSaccade() : Vector2{0, 0};

    Quaternion wanted;
    float speed = trackingSpeed;
    if (saccadeOnly) {
        wanted = initialLocalRotation;
        if (s.SqrMagnitude() > kSaccadeThresholdSq) wanted = wanted * SaccadeRotation(s);
    } else {
        const Transform* target = gazeTarget.Get();
        if (!target) return;
        bool delayPhase = false;
        if (creepyStartEnabled && !creepyComplete) {
            creepyElapsed += dt;
            if (creepyElapsed < creepyStartDelay) {
                delayPhase = true;
                const Transform* parent = bone->Parent();
                const Quaternion parentRotation = parent ? parent->Rotation() : Quaternion();
                const Vector3 d = parentRotation * creepyStartDirection.Normalized();
                wanted = ComputeRotationToward(parentRotation, d, {0, 0});
            } else {
                const float r = (creepyElapsed - creepyStartDelay) * kRampRate;
                speed =
                    creepyStartSpeed + platform::Clamp01(r) * (trackingSpeed - creepyStartSpeed);
                if (r >= 1.0f) creepyComplete = true;
            }
        }
        // The gaze rotation has no side effects, so the delay phase, which does not use it,
        // skips it.
        if (!delayPhase) wanted = ComputeGazeRotation(*bone, *target, s);
    }

    // At t = 1 the interpolation ends on the wanted rotation itself: taken as it is. Within the
    // frame's step (|dot| at or above the cosine of half of it) t is 1 without the angle.
    const float step = speed * dt;
    if (!(step == cachedStep)) {
        cachedStep = step;
        cachedStepCosHalf =
            step >= 0.0f && step < 360.0f ? std::cos(step * 0.5f * kDegToRad) : 2.0f;
    }
    Quaternion next = wanted;
    if (Min(std::fabs(Quaternion::Dot(currentRotation, wanted)), 1.0f) < cachedStepCosHalf) {
        const float a = Angle(currentRotation, wanted);
        if (a != 0.0f) {
            const float t = Min(step / a, 1.0f);
            if (t != 1.0f) next = Quaternion::SlerpUnclamped(currentRotation, wanted, t);
        }
    }
    currentRotation = next;
    bone->SetLocalRotation(currentRotation);
}

// ---- gaze ------------------------------------------------------------------------------------

// Both are forced into the late update: left as calls (g++ does), their rotations and vectors
// go through the stack by value, and the reloads cost the eye a third of its time.
[[gnu::always_inline]] inline Quaternion EyeGazeController::ComputeGazeRotation(
    const Transform& bone, const Transform& target, Vector2 saccadeOff) const {
    // The bone's position and its parent's rotation from one walk up the chain.
    Quaternion parentRotation;
    const Transform* parent = bone.Parent();
    const Vector3 bonePosition = parent
                                     ? parent->TransformPoint(bone.LocalPosition(), parentRotation)
                                     : bone.LocalPosition();
    const Vector3 v = target.Position() - bonePosition;
    // The direction is v / |v|, or zero within 0.00001 of the bone; the look rotation does not
    // depend on the length, so v itself stands for v / |v|.
    constexpr float e = platform::kNormalizeEpsilon;
    const Vector3 direction = v.SqrMagnitude() > e * e ? v : Vector3::Zero();
    return ComputeRotationToward(parentRotation, direction, saccadeOff);
}

[[gnu::always_inline]] inline Quaternion EyeGazeController::ComputeRotationToward(
    Quaternion parentRotation, Vector3 worldDirection, Vector2 saccadeOff) const {
    // Into the parent's axes: the conjugate is the inverse of the unit rotation, and the look
    // rotation below does not depend on the length of d.
    const Vector3 d = parentRotation.Conjugate() * worldDirection;
    Quaternion r = Quaternion::LookRotation(d);
    // Without an offset its inverse is the identity, a product that changes nothing.
    if (!(forwardAxisOffset == Vector3::Zero())) r = r * ForwardOffsetRotation();
    if (saccadeOff.SqrMagnitude() > kSaccadeThresholdSq) r = r * SaccadeRotation(saccadeOff);
    return ClampRotation(r);
}

inline Quaternion EyeGazeController::ClampRotation(Quaternion rot) const {
    const Cone& cone = ConeOf();
    // The angle falls as |w| rises. Clear of the cone's edge by far more than any rounding, the
    // test needs no angle; and beyond the edge the rotation on the same arc at exactly maxAngle
    // is the one about rot's axis by maxAngle, on the shorter arc from the identity.
    const float w = std::fabs(rot.w);
    if (w >= cone.inside) return rot;
    if (w <= cone.outside) {
        const float v2 = rot.x * rot.x + rot.y * rot.y + rot.z * rot.z;
        if (v2 > 0.0f) {
            const float k = cone.sinHalf / std::sqrt(v2);
            const float ks = rot.w < 0.0f ? -k : k;
            return {rot.x * ks, rot.y * ks, rot.z * ks, cone.cosHalf};
        }
    }
    const float a = Angle(Quaternion::Identity(), rot);
    if (a > maxAngle) {
        // For a == 0 only a negative limit gets here; t = 0 then gives the identity, as any
        // t <= 0 would.
        const float t = a > 0.0f ? maxAngle / a : 0.0f;
        return Quaternion::Slerp(Quaternion::Identity(), rot, t);
    }
    return rot;
}

inline const EyeGazeController::Cone& EyeGazeController::ConeOf() const {
    if (!(maxAngle == cone_.maxAngle)) {
        cone_ = Cone{};
        cone_.maxAngle = maxAngle;
        // The margin, 1e-4 on |w|, is some hundred times the error of the float cosine and arc
        // cosine here. Limits of 0 or less and of a full turn or more always take the exact test.
        if (maxAngle > 0.0f && maxAngle < 360.0f) {
            const float half = maxAngle * 0.5f * kDegToRad;
            const float c = std::cos(half);
            cone_.inside = c + 1e-4f;
            cone_.outside = c - 1e-4f;
            cone_.cosHalf = c;
            cone_.sinHalf = std::sin(half);
        }
    }
    return cone_;
}

inline float EyeGazeController::Angle(Quaternion a, Quaternion b) {
    const float m = Min(std::fabs(Quaternion::Dot(a, b)), 1.0f);
    return m > 0.999999f ? 0.0f : 2.0f * std::acos(m) * kRadToDeg;
}

inline Quaternion EyeGazeController::SaccadeRotation(Vector2 offset) const {
    // Between jumps the offset stands still for many frames: the rotation is kept for it.
    if (offset == cachedSaccadeKey) return cachedSaccadeRotation;
    // Euler(x, y, 0): the Z factor is the identity, which leaves the product unchanged.
    const float hx = offset.x * kDegToRad * 0.5f, hy = offset.y * kDegToRad * 0.5f;
    const Quaternion qx(std::sin(hx), 0, 0, std::cos(hx));
    const Quaternion qy(0, std::sin(hy), 0, std::cos(hy));
    cachedSaccadeKey = offset;
    cachedSaccadeRotation = qy * qx;
    return cachedSaccadeRotation;
}

inline Quaternion EyeGazeController::ForwardOffsetRotation() const {
    const Vector3 e = forwardAxisOffset;
    if (!(e == cachedOffsetEuler)) {
        cachedOffsetEuler = e;
        cachedOffsetInverse = Quaternion::Inverse(Quaternion::Euler(e));
    }
    return cachedOffsetInverse;
}

// ---- saccades --------------------------------------------------------------------------------

void EyeGazeController::ResetMicroTimer() {
    microTimer = GetRandom().Range(microSaccadeInterval.x, microSaccadeInterval.y);
}

void EyeGazeController::ResetLargeTimer() {
    largeTimer = GetRandom().Range(largeSaccadeInterval.x, largeSaccadeInterval.y);
}

inline Vector2 EyeGazeController::UpdateSaccade() {
    const float dt = FrameTime();
    platform::Random& rng = GetRandom();

    if (isLargeSaccade) {
        largeDwellTimer -= dt;
        if (largeDwellTimer <= 0.0f) {
            isLargeSaccade = false;
            saccadeTarget = {0, 0};
            saccadeSpeed = rng.Range(kReturnSpeedMin, kReturnSpeedMax);
        }
    }

    microTimer -= dt;
    if (microTimer <= 0.0f && !isLargeSaccade) {
        const float amplitude = rng.Range(microSaccadeRange.x, microSaccadeRange.y);
        const float direction = rng.Range(0.0f, 360.0f) * kDegToRad;
        saccadeTarget = {amplitude * std::cos(direction), amplitude * std::sin(direction)};
        saccadeSpeed = rng.Range(kMicroSpeedMin, kMicroSpeedMax);
        ResetMicroTimer();
    }

    largeTimer -= dt;
    if (largeTimer <= 0.0f && !isLargeSaccade) {
        const float amplitude = rng.Range(largeSaccadeRange.x, largeSaccadeRange.y);
        const float direction = rng.Range(0.0f, 360.0f) * kDegToRad;
        saccadeTarget = {amplitude * std::cos(direction), amplitude * std::sin(direction)};
        saccadeSpeed = rng.Range(kLargeSpeedMin, kLargeSpeedMax);
        isLargeSaccade = true;
        largeDwellTimer = rng.Range(largeSaccadeDwell.x, largeSaccadeDwell.y);
        ResetLargeTimer();
    }

    const float step = saccadeSpeed * dt;
    const Vector2 d = saccadeTarget - saccadeOffset;
    const float sq = d.SqrMagnitude();
    if ((d.x == 0.0f && d.y == 0.0f) || (step >= 0.0f && sq <= step * step)) {
        saccadeOffset = saccadeTarget;
    } else {
        saccadeOffset = saccadeOffset + d / std::sqrt(sq) * step;
    }
    return saccadeOffset;
}
