/*
 * Each helper puts its component on a new scene object and sets the fields inside the callback
 * given to AddComponent. A test makes colliders first, then the registry that points to them, then
 * the cloth.
 */
#pragma once
// A scene for the cloth collider registry and its assigner: colliders of each shape, a registry
// filled as the editor would, and a cloth with an assigner behind it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "MagicaColliderAutoAssigner.h"
#include "MagicaColliderRegistry.h"
#include "support/WorldFixture.h"

namespace magica_test {

using namespace platform;

inline const char* const kDuplicate =
    "MagicaColliderRegistry is already exists. Destroying duplicate.";
inline const char* const kNotFound = "MagicaColliderRegistry not found in scene.";

class MagicaColliders : public testing_support::WorldTest {
  protected:
    // The slot is static and outlives a single test. A fatal failure here skips the test body,
    // which would otherwise start with a foreign registry.
    void SetUp() override { ASSERT_FALSE(MagicaColliderRegistry::Instance().IsSet()); }

    template <class T>
    T& Collider(const char* name) {
        return world.CreateObject(name).AddComponent<T>();
    }
    MagicaColliderRegistry& Registry(std::function<void(MagicaColliderRegistry&)> fill = {}) {
        return world.CreateObject("registry")
            .AddComponent<MagicaColliderRegistry>([&](MagicaColliderRegistry& r) {
                // Calling an empty std::function throws, so a registry made without a fill skips
                // it.
                if (fill) fill(r);
            });
    }
    ClothComponent& Cloth(std::vector<Ref<ClothCollider>> editorList = {}, float delay = 0.5f) {
        auto& o = world.CreateObject("cloth");
        o.AddComponent<ClothComponent>([&](ClothComponent& c) { c.colliders = editorList; });
        // Added after the cloth, on the same object.
        o.AddComponent<MagicaColliderAutoAssigner>(
            [&](MagicaColliderAutoAssigner& a) { a.initDelay = delay; });
        return *o.GetComponent<ClothComponent>();
    }
    // Unwraps the references so that tests compare identity and order.
    static std::vector<ClothCollider*> List(const ClothComponent& c) {
        std::vector<ClothCollider*> out;
        for (const auto& r : c.ColliderList()) out.push_back(r.Get());
        return out;
    }
};

}  // namespace magica_test
