#pragma once
// The scene's single registry of cloth colliders: editor-set lists of capsule, sphere and plane
// colliders, handed out to cloth components by MagicaColliderAutoAssigner.
//
// The first registry created takes the application-wide slot; a second one created while the
// first is still there logs a warning and destroys itself (the component, not its object). The
// slot is cleared when its registry is destroyed, so a registry of a later scene or world can
// take it.

#include <span>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/packages/ClothCollider.h"

struct MagicaColliderRegistrySettings {
    // Lists may hold empty slots and destroyed colliders; GetAllColliders skips them.
    std::vector<platform::Ref<platform::CapsuleClothCollider>> capsuleColliders;
    std::vector<platform::Ref<platform::SphereClothCollider>> sphereColliders;
    std::vector<platform::Ref<platform::PlaneClothCollider>> planeColliders;
};

class MagicaColliderRegistry : public platform::Behaviour, public MagicaColliderRegistrySettings {
  public:
    using Settings = MagicaColliderRegistrySettings;

    static std::span<const platform::SettingInfo> EditorSettings();

    // The registered registry as stored, or unset.
    static platform::Ref<MagicaColliderRegistry> Instance() { return instance; }

    std::span<const platform::Ref<platform::CapsuleClothCollider>> CapsuleColliders() const {
        return capsuleColliders;
    }
    std::span<const platform::Ref<platform::SphereClothCollider>> SphereColliders() const {
        return sphereColliders;
    }
    std::span<const platform::Ref<platform::PlaneClothCollider>> PlaneColliders() const {
        return planeColliders;
    }

    // A new list, owned by the caller: the present capsule colliders, then the sphere ones, then
    // the plane ones, each in list order; duplicates are kept.
    std::vector<platform::Ref<platform::ClothCollider>> GetAllColliders() const;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    static platform::Ref<MagicaColliderRegistry> instance;
};
