/*
 * Checks that a renderer counts as visible only while it is enabled, its object is active and
 * rendering is not forced off, by breaking one condition at a time.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/services/Renderer.h"
#include "platform/services/SkinnedMesh.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

using Renderers = testing_support::WorldTest;

TEST_F(Renderers, ARendererIsVisibleWhenEnabledActiveAndNotForcedOff) {
    SceneObject& o = world.CreateObject("Hand");
    SkinnedMesh& mesh = o.AddComponent<SkinnedMesh>();
    EXPECT_TRUE(mesh.IsVisible());
    mesh.forceRenderingOff = true;
    EXPECT_FALSE(mesh.IsVisible());
    mesh.forceRenderingOff = false;
    mesh.SetEnabled(false);
    EXPECT_FALSE(mesh.IsVisible());
    // Enabled again first, so that only the inactive object can hide the mesh.
    mesh.SetEnabled(true);
    o.SetActive(false);
    EXPECT_FALSE(mesh.IsVisible());
}

}  // namespace
