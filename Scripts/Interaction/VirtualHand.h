#pragma once
// Mirrors the tracked hand onto a second hand model, the virtual hand.
//
// At start-up it maps bone names to bones for both skeletons, once: every bone below the root
// whose name begins with "b_" or "XRHand_" and does not contain "Metacarpal" (both tests
// case-sensitive); the first bone of a name in depth-first pre-order wins. Bones that are left out
// still have their descendants visited; the roots themselves are never mapped.
//
// Each frame it copies the source hand root's local scale onto the model root and, while
// isSetBoans is on, each source bone's local rotation onto the model bone of the same name (no
// positions, no scales). Each physics step it turns the model's rigid body to the source hand's
// world rotation followed by the adjustRotate correction about the hand's own axes.
// Nothing is logged; missing references make the affected step do nothing.

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/RigidBody.h"
#include "platform/services/SkinnedMesh.h"

struct VirtualHandSettings {
    platform::Ref<platform::Transform> sourceOculusHand;  // tracked hand root
    platform::Ref<platform::Transform> OculusHand;        // virtual hand model root
    platform::Ref<platform::Transform> rootSourceBone;    // tracked skeleton root
    platform::Ref<platform::Transform> rootBone;          // model skeleton root
    platform::Vector3 adjustRotate;                       // Euler angles, degrees
    platform::Ref<platform::RigidBody> OculusHandRB;      // the model's rigid body
    std::vector<platform::Ref<platform::SkinnedMesh>> skinnedMeshRenderers;  // kept updating
    bool isSetBoans = true;  // copy bone rotations every frame; may be switched at run time
};

class VirtualHand : public platform::Behaviour, public VirtualHandSettings {
  public:
    using Settings = VirtualHandSettings;

    static std::span<const platform::SettingInfo> EditorSettings();

  protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;

  private:
    using BoneMap = std::unordered_map<std::string, platform::Ref<platform::Transform>>;
    static void GetBones(const platform::Ref<platform::Transform>& root, BoneMap& boneDict);
    void SetSkinnedMeshRenderersUpdateWhenOffscreen();
    void SetBones();
    void SetHand();

    BoneMap _sourceBonesByName;  // tracked skeleton, built once at start-up
    BoneMap _bonesByName;        // model skeleton, built once at start-up
};
