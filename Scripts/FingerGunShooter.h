#pragma once
// Fires bullets from a fingertip. Each shot copies the bullet template at the fingertip's world
// position and rotation, without a parent, launches the copy's rigid body (when it has one on its
// own object) at bulletSpeed along localDirection taken in the fingertip's space, and destroys
// the copy bulletLifetime seconds later. The shooter keeps no list of its bullets.
//
// Shoot is an entry point for event lists; the debug key also fires, once per press.

#include <span>

#include "platform/core/Engine.h"

struct FingerGunShooterSettings {
    platform::Ref<platform::Transform> fingerTip;       // where bullets start
    platform::Ref<platform::SceneObject> bulletPrefab;  // template; a rigid body on its object
    float bulletSpeed = 10.0f;                          // metres per second
    float bulletLifetime = 5.0f;                        // seconds from the shot to destruction
    // Launch direction in the fingertip's local space; only its direction counts.
    platform::Vector3 localDirection{0.0f, 0.0f, 1.0f};
    bool enableDebugKey = true;                         // the debug key fires
    platform::KeyCode debugKey = platform::KeyCode::P;  // the debug key
};

class FingerGunShooter : public platform::Behaviour, public FingerGunShooterSettings {
  public:
    using Settings = FingerGunShooterSettings;

    static std::span<const platform::SettingInfo> EditorSettings();

    // Fires one bullet; does nothing, silently, without a fingertip or a template.
    void Shoot();

  protected:
    void OnUpdate() override;
};
