#pragma once
// Shows the virtual hand only while the tracked hand is tracked: whenever the hand's tracked
// state differs from the one seen last, every listed renderer and collider is switched on or off
// to match, once, in the frame the change is seen. The state seen last starts as tracked, so a
// hand tracked from the start leaves the scene's flags alone, and a hand not tracked at the
// first frame update switches everything off in that frame.
//
// The editor menu command "Auto Collect Components" fills both lists from the model.

#include <span>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/headset/TrackedHand.h"
#include "platform/services/Collider.h"
#include "platform/services/Renderer.h"

struct HandTrackingActivatorSettings {
    platform::Ref<platform::TrackedHand> ovrHand;              // the hand whose state is watched
    platform::Ref<platform::SceneObject> virtualHandRoot;      // model root, for the menu command
    std::vector<platform::Ref<platform::Renderer>> renderers;  // switched with the state
    std::vector<platform::Ref<platform::Collider>> colliders;  // switched with the state
};

class HandTrackingActivator : public platform::Behaviour, public HandTrackingActivatorSettings {
  public:
    using Settings = HandTrackingActivatorSettings;

    static std::span<const platform::SettingInfo> EditorSettings();

    // Editor menu command "Auto Collect Components": replaces both lists with every renderer and
    // every collider on virtualHandRoot and its descendants, inactive ones included.
    void AutoCollectComponents();

  protected:
    void OnUpdate() override;

  private:
    void SetHandActive(bool active);

    bool wasTracked = true;  // tracked state seen last
};
