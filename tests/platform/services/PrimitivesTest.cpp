/*
 * Checks that the quad primitive has a renderer without a material and a flat, unit-sized box
 * collider, and that the collider can be destroyed without losing the renderer.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/services/Collider.h"
#include "platform/services/Primitives.h"
#include "platform/services/Renderer.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

using Primitives = testing_support::WorldTest;

TEST_F(Primitives, QuadIsAUnitSquareWithARendererAndACollider) {
    SceneObject& quad = CreatePrimitiveQuad(world);
    EXPECT_EQ(quad.Name(), "Quad");
    Renderer* r = quad.GetComponent<Renderer>();
    BoxCollider* c = quad.GetComponent<BoxCollider>();
    ASSERT_TRUE(r && c);
    EXPECT_FALSE(r->GetMaterial().IsSet());

    SceneObject& probe = world.CreateObject("Probe");
    auto& sphere = probe.AddComponent<SphereCollider>([](SphereCollider& s) { s.radius = 0.1f; });
    probe.GetTransform().SetPosition({0.45f, -0.45f, 0.05f});
    EXPECT_TRUE(c->Overlaps(sphere));
    // The sphere of radius 0.1 is now 0.15 from the plane, so only a box with depth would still
    // overlap it.
    probe.GetTransform().SetPosition({0.45f, -0.45f, 0.15f});
    EXPECT_FALSE(c->Overlaps(sphere)) << "the quad has no depth";

    platform::Destroy(Ref<Object>(c));
    // The collider goes away when a frame runs, not inside Destroy, so the lookups come after this
    // step.
    world.Step(0.01f);
    EXPECT_EQ(quad.GetComponent<Collider>(), nullptr);
    EXPECT_NE(quad.GetComponent<Renderer>(), nullptr);
}

}  // namespace
