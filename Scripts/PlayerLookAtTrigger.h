#pragma once
// A trigger volume at a character: when a collider whose own object carries `playerTag` enters,
// the character's look-target controller looks straight at the user's head (the main camera, as
// found at start-up) with no time limit; when such a collider leaves, the controller goes back
// to looking around idly, unless `returnToIdleOnExit` is off. Each contact acts on its own: the
// colliders inside are not counted.

#include <span>
#include <string>

#include "platform/core/Engine.h"
#include "platform/packages/LookTargetController.h"

struct PlayerLookAtTriggerSettings {
    // The controller to drive; when missing at creation, the first one on this object or up its
    // parents.
    platform::Ref<platform::LookTargetController> lookTargetController;
    std::string playerTag = "Player";  // tag of the contacting collider's own object
    bool returnToIdleOnExit = true;    // look around idly again at contact end
};

class PlayerLookAtTrigger : public platform::Behaviour, public PlayerLookAtTriggerSettings {
  public:
    using Settings = PlayerLookAtTriggerSettings;

    static std::span<const platform::SettingInfo> EditorSettings();

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnContactBegin(platform::Ref<platform::Collider> other) override;
    void OnContactEnd(platform::Ref<platform::Collider> other) override;

  private:
    bool IsPlayer(const platform::Ref<platform::Collider>& other) const;

    platform::Ref<platform::Transform> mainCameraTransform;
};
