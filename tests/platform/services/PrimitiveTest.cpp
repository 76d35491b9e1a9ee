/*
 * Checks the quad primitive, the visibility rule of renderers and the loading of raw byte files.
 * The scene tests build objects in the fixture's world and query their components directly,
 * stepping the world only where a destruction has to take effect. The file test writes its own
 * input to the temporary folder and removes it again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/core/Engine.h"
#include "platform/services/Collider.h"
#include "platform/services/Primitives.h"
#include "platform/services/RawByteAsset.h"
#include "platform/services/Renderer.h"
#include "platform/services/SkinnedMesh.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class Rendering : public testing_support::WorldTest {};

TEST_F(Rendering, QuadIsAUnitSquareWithARendererAndACollider) {
    SceneObject& quad = CreatePrimitiveQuad(world);
    EXPECT_EQ(quad.Name(), "Quad");
    Renderer* r = quad.GetComponent<Renderer>();
    BoxCollider* c = quad.GetComponent<BoxCollider>();
    ASSERT_TRUE(r && c);
    EXPECT_FALSE(r->GetMaterial().IsSet());

    SceneObject& probe = world.CreateObject("Probe");
    auto& sphere = probe.AddComponent<SphereCollider>([](SphereCollider& s) { s.radius = 0.1f; });
    // Near a corner of the square, inside its half size of 0.5. The sphere's radius is 0.1, so it
    // reaches the plane from z = 0.05 but not from z = 0.15, where a box with depth would still
    // touch it.
    probe.GetTransform().SetPosition({0.45f, -0.45f, 0.05f});
    EXPECT_TRUE(c->Overlaps(sphere));
    probe.GetTransform().SetPosition({0.45f, -0.45f, 0.15f});
    EXPECT_FALSE(c->Overlaps(sphere)) << "the quad has no depth";

    platform::Destroy(Ref<Object>(c));
    // Destruction waits for a frame. After it `c` must not be used, so the quad is asked again, by
    // the base type Collider.
    world.Step(0.01f);
    EXPECT_EQ(quad.GetComponent<Collider>(), nullptr);
    EXPECT_NE(quad.GetComponent<Renderer>(), nullptr);
}

TEST_F(Rendering, ARendererIsVisibleWhenEnabledActiveAndNotForcedOff) {
    SceneObject& o = world.CreateObject("Hand");
    SkinnedMesh& mesh = o.AddComponent<SkinnedMesh>();
    EXPECT_TRUE(mesh.IsVisible());
    mesh.forceRenderingOff = true;
    EXPECT_FALSE(mesh.IsVisible());
    mesh.forceRenderingOff = false;
    mesh.SetEnabled(false);
    EXPECT_FALSE(mesh.IsVisible());
    // Each condition is put back before the next is tried, so that the inactive object alone
    // explains the last result.
    mesh.SetEnabled(true);
    o.SetActive(false);
    EXPECT_FALSE(mesh.IsVisible());
}

TEST_F(Rendering, RawByteAssetLoadsAFileAndFailsCleanlyOnAMissingOne) {
    std::string path = testing::TempDir() + "raw_byte_asset_test.bytes";
    {
        // The inner scope closes the stream, which flushes the bytes to disk before the file is
        // loaded.
        std::ofstream out(path, std::ios::binary);
        out.write("GIF\0\x01", 5);
    }
    Ref<RawByteAsset> a = RawByteAsset::LoadFromFile(path);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Name(), "raw_byte_asset_test");
    ASSERT_EQ(a->Size(), 5u);
    EXPECT_EQ(a->Bytes()[3], 0);
    EXPECT_EQ(a->Bytes()[4], 1);
    // Cleans up and also turns the same path into the missing file that the next check needs.
    std::remove(path.c_str());

    EXPECT_FALSE(RawByteAsset::LoadFromFile(path));
    EXPECT_FALSE(RawByteAsset::LoadFromFile(testing::TempDir())) << "a folder is no file";
    EXPECT_FALSE(RawByteAsset::LoadFromFile(""));
}

}  // namespace
