/*
 * Drives VirtualHand, which makes a model hand copy a tracked one, and checks its three outputs:
 * bone rotations, root scale and the turn of a rigid body. At start-up the component maps bones by
 * name under each skeleton root; after that, each frame copies local rotations between bones whose
 * names are in both maps. The body follows the source's world rotation in the physics step
 * instead, so those checks need one step for start-up and one more. Most tests shape small bone
 * trees with Build and join the hands with AddVirtualHand.
 */
#include <gtest/gtest.h>

#include <string>

#include "Interaction/VirtualHand.h"
#include "platform/headset/HandSkeleton.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

Quaternion Bend(float degrees) {
    return Quaternion::Euler(degrees, 0.0f, 0.0f);
}

// A tracked hand and a model hand, each a root with a skeleton under it, and a VirtualHand that
// joins them. Bone trees are given as (name, parent name) rows in child order.
class VirtualHandTest : public testing_support::WorldTest {
  protected:
    // One bone to create. A parent must be listed before its children, because it is looked up
    // among the bones already made.
    struct Row {
        const char* name;
        const char* parent;  // nullptr: directly under the skeleton root
    };

    SceneObject& sourceHand = world.CreateObject("SourceHand");
    SceneObject& modelHand = world.CreateObject("ModelHand");
    // Both roots carry the "b_" prefix that the mapping looks for, which lets a test show that the
    // root itself is still left out.
    Transform& sourceRoot = world.CreateObject("b_root", &sourceHand.GetTransform()).GetTransform();
    Transform& modelRoot = world.CreateObject("b_root", &modelHand.GetTransform()).GetTransform();
    RigidBody& body = modelHand.AddComponent<RigidBody>();

    // Builds rows under root; returns the bones in row order.
    std::vector<Transform*> Build(Transform& root, std::initializer_list<Row> rows) {
        std::vector<Transform*> made;
        for (const Row& r : rows) {
            Transform* parent = &root;
            if (r.parent) {
                // Has no break, so among equal names the latest bone made becomes the parent; a
                // name that is not found leaves the skeleton root as parent.
                for (Transform* m : made)
                    if (m->GetSceneObject().Name() == r.parent) parent = m;
            }
            made.push_back(&world.CreateObject(r.name, parent).GetTransform());
        }
        return made;
    }
    VirtualHand& AddVirtualHand(std::function<void(VirtualHand&)> more = {}) {
        return world.CreateObject("VirtualHand").AddComponent<VirtualHand>([&](VirtualHand& v) {
            v.sourceOculusHand = &sourceHand.GetTransform();
            v.OculusHand = &modelHand.GetTransform();
            v.rootSourceBone = &sourceRoot;
            v.rootBone = &modelRoot;
            v.OculusHandRB = &body;
            // Comes last so that a test can clear a reference set above and see what the component
            // does without it.
            if (more) more(v);
        });
    }
};

TEST_F(VirtualHandTest, MapsBonesByPrefixSkippingMetacarpalsFirstNameWinning) {
    // The same tree is built on both sides, so a row index means the same bone in source and
    // model, and a bone that stays at identity was left out by the mapping.
    const std::initializer_list<Row> tricky = {
        {"XRHand_IndexMetacarpal", nullptr},
        {"XRHand_IndexProximal", "XRHand_IndexMetacarpal"},
        {"Armature", nullptr},
        {"b_deep", "Armature"},
        {"b_dup", "b_deep"},
        {"B_upper", nullptr},
        {"b_thumb_metacarpal", nullptr},
        {"xrhand_lower", nullptr},
        {"b_dup", nullptr},  // directly under the root, after the first "b_dup" in pre-order
    };
    const auto source = Build(sourceRoot, tricky);
    const auto model = Build(modelRoot, tricky);
    for (std::size_t i = 0; i < source.size(); ++i) {
        // Gives each row its own angle, from 5 to 45 degrees, so a wrong pairing shows. The first
        // "b_dup" (row 4) has 25 degrees and the second (row 8) has 45: the model's row 4 must end
        // at 25, and its row 8 must not turn.
        source[i]->SetLocalRotation(Bend(5.0f * float(i + 1)));
        source[i]->SetLocalPosition({0.0f, 0.0f, 0.1f});
        source[i]->SetLocalScale({2.0f, 2.0f, 2.0f});
    }
    // Turns the source root as well, so that the identity check on the model root at the end means
    // something.
    sourceRoot.SetLocalRotation(Bend(80.0f));
    AddVirtualHand();
    world.Step(0.02f);

    struct Expect {
        std::size_t row;
        Quaternion rotation;
    };
    const Quaternion none = Quaternion::Identity();
    const Expect expected[] = {
        {0, none},                        // "Metacarpal": left out
        {1, source[1]->LocalRotation()},  // below a left-out bone: still visited
        {2, none},                        // no prefix
        {3, source[3]->LocalRotation()},
        {4, source[4]->LocalRotation()},  // first "b_dup" in pre-order
        {5, none},                        // capital B
        {6, source[6]->LocalRotation()},  // lower-case metacarpal is not left out
        {7, none},                        // prefix test is case-sensitive
        {8, none},                        // model's second "b_dup" is not in its map
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(tricky.begin()[e.row].name);
        EXPECT_EQ(model[e.row]->LocalRotation(), e.rotation);
        EXPECT_EQ(model[e.row]->LocalPosition(), Vector3());  // rotations only
        EXPECT_EQ(model[e.row]->LocalScale(), Vector3::One());
    }
    EXPECT_EQ(modelRoot.LocalRotation(), none);  // the root is never mapped
}

TEST_F(VirtualHandTest, MirrorsABuiltSkeletonEveryFrameWithTheRootScale) {
    struct Case {
        BoneNaming naming;
        const char* joint;       // a finger joint: always mirrored
        const char* metacarpal;  // mirrored only when its name lacks "Metacarpal"
        bool metacarpalMirrored;
    };
    const Case cases[] = {
        {BoneNaming::XRHand, "XRHand_IndexDistal", "XRHand_IndexMetacarpal", false},
        {BoneNaming::Bone, "b_r_index3", "b_r_index_metacarpal", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joint);
        World w(kSeed);
        SceneObject& src = w.CreateObject("TrackedHand");
        SceneObject& dst = w.CreateObject("ModelHand");
        HandSkeleton& tracked = HandSkeleton::Build(src, HandSide::Right, c.naming);
        HandSkeleton& rig = HandSkeleton::Build(dst, HandSide::Right, c.naming);
        // No rigid body is assigned here; bones and scale must follow without one.
        w.CreateObject("VirtualHand").AddComponent<VirtualHand>([&](VirtualHand& v) {
            v.sourceOculusHand = &src.GetTransform();
            v.OculusHand = &dst.GetTransform();
            v.rootSourceBone = tracked.rootBone;
            v.rootBone = rig.rootBone;
        });
        // Set once before the loop, since curling leaves this bone alone: with the "b_" naming the
        // model must show 12 degrees after both curls.
        tracked.FindBone(c.metacarpal)->SetLocalRotation(Bend(12.0f));
        // Two different curls show that the copy is repeated each frame and not made once at
        // start-up.
        for (float curl : {30.0f, 60.0f}) {
            tracked.Curl(curl);
            src.GetTransform().SetLocalScale({0.9f, 0.9f, 0.9f});
            w.Step(0.02f);
            EXPECT_EQ(rig.FindBone(c.joint)->LocalRotation(), Bend(curl));
            EXPECT_EQ(rig.FindBone(c.metacarpal)->LocalRotation(),
                      c.metacarpalMirrored ? Bend(12.0f) : Quaternion::Identity());
            EXPECT_EQ(dst.GetTransform().LocalScale(), Vector3(0.9f, 0.9f, 0.9f));
        }
    }
}

TEST_F(VirtualHandTest, WithBoneCopyOffOnlyTheRootScaleFollows) {
    const auto source = Build(sourceRoot, {{"b_wrist", nullptr}});
    const auto model = Build(modelRoot, {{"b_wrist", nullptr}});
    VirtualHand& hand = AddVirtualHand();
    source[0]->SetLocalRotation(Bend(10.0f));
    world.Step(0.02f);
    // From here the model bone must keep its last 10 degrees while the source moves on to 20. The
    // scale is copied regardless of the flag, and setting the flag again brings the bone up to
    // date in the next step.
    hand.isSetBoans = false;
    source[0]->SetLocalRotation(Bend(20.0f));
    sourceHand.GetTransform().SetLocalScale({1.5f, 1.5f, 1.5f});
    world.Step(0.02f);
    EXPECT_EQ(model[0]->LocalRotation(), Bend(10.0f));
    EXPECT_EQ(modelHand.GetTransform().LocalScale(), Vector3(1.5f, 1.5f, 1.5f));
    hand.isSetBoans = true;
    world.Step(0.02f);
    EXPECT_EQ(model[0]->LocalRotation(), Bend(20.0f));
}

TEST_F(VirtualHandTest, RigidBodyTurnsToSourceWorldRotationTimesCorrectionEachPhysicsStep) {
    SceneObject& arm = world.CreateObject("Arm");
    arm.GetTransform().SetEulerAngles({0.0f, 0.0f, 30.0f});
    // With false the hand keeps its local pose and takes on the arm's 30 degree roll, so its world
    // rotation differs from its local one. Copying the local rotation to the body would fail here.
    sourceHand.GetTransform().SetParent(&arm.GetTransform(), false);
    sourceHand.GetTransform().SetLocalEulerAngles({20.0f, 0.0f, 0.0f});
    for (Vector3 adjust : {Vector3{0, 0, 0}, Vector3{0, 90, 0}, Vector3{10, 20, 30}}) {
        SCOPED_TRACE(adjust.y);
        VirtualHand& hand = AddVirtualHand([&](VirtualHand& v) { v.adjustRotate = adjust; });
        world.Step(0.02f);  // start-up
        world.Step(0.02f);  // one physics step
        const Quaternion source = sourceHand.GetTransform().Rotation();
        // The correction is multiplied on the right, so it turns about the hand's own axes. With
        // {10, 20, 30} on top of a tilted hand, the swapped order would give another rotation.
        const Quaternion expected = source * Quaternion::Euler(adjust);
        EXPECT_LT(Quaternion::Angle(body.Rotation(), expected), 1e-3f);
        // A zero correction is the identity, which leaves the source rotation unchanged apart from
        // normalizing, so an exact comparison is possible.
        if (adjust == Vector3{}) {
            EXPECT_EQ(body.Rotation(), source.Normalized());  // the body keeps unit rotations
        }
        // Position is never moved by the hand.
        EXPECT_EQ(modelHand.GetTransform().Position(), Vector3());
        // The old hand has to go before the next one is added, or two components with different
        // corrections would turn the same body.
        world.Destroy(&hand);
        world.Step(0.02f);
    }
}

TEST_F(VirtualHandTest, MissingPartsMakeOnlyTheirStepDoNothing) {
    const auto source = Build(sourceRoot, {{"b_a", nullptr}, {"b_b", nullptr}});
    const auto model = Build(modelRoot, {{"b_a", nullptr}, {"b_b", nullptr}});
    source[0]->SetLocalRotation(Bend(10.0f));
    source[1]->SetLocalRotation(Bend(20.0f));
    sourceHand.GetTransform().SetLocalScale({2.0f, 2.0f, 2.0f});
    sourceHand.GetTransform().SetEulerAngles({0.0f, 45.0f, 0.0f});

    // No model root: no scale and no bones, but the body still turns.
    AddVirtualHand([](VirtualHand& v) { v.OculusHand = {}; });
    world.Step(0.02f);
    world.Step(0.02f);
    EXPECT_EQ(model[0]->LocalRotation(), Quaternion::Identity());
    EXPECT_EQ(modelHand.GetTransform().LocalScale(), Vector3::One());
    EXPECT_LT(Quaternion::Angle(body.Rotation(), Quaternion::Euler(0, 45, 0)), 1e-3f);
    world.Destroy(world.FindObjectOfType<VirtualHand>());
    world.Step(0.02f);

    // No model skeleton root: the scale follows, no bone does; a bone destroyed after start-up
    // is skipped.
    body.SetRotation(Quaternion::Identity());
    AddVirtualHand([](VirtualHand& v) {
        v.rootBone = {};
        v.OculusHandRB = {};
    });
    world.Step(0.02f);
    EXPECT_EQ(modelHand.GetTransform().LocalScale(), Vector3(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(model[0]->LocalRotation(), Quaternion::Identity());
    EXPECT_EQ(body.Rotation(), Quaternion::Identity());
    world.Destroy(world.FindObjectOfType<VirtualHand>());
    world.Step(0.02f);

    // The complete setup maps both bones and copies 10 and 20 degrees before anything is
    // destroyed.
    AddVirtualHand();
    world.Step(0.02f);
    // Breaks each pair on a different side: "b_a" loses its source and "b_b" its model bone. The
    // maps still hold both entries, so later frames meet the dead references.
    world.Destroy(&source[0]->GetSceneObject());
    world.Destroy(&model[1]->GetSceneObject());
    world.Step(0.02f);
    source[1]->SetLocalRotation(Bend(40.0f));
    world.Step(0.02f);
    // With its source gone, the model's "b_a" keeps the last rotation it was given.
    EXPECT_EQ(model[0]->LocalRotation(), Bend(10.0f));
}

TEST_F(VirtualHandTest, MapsAreBuiltOnceAtStartUp) {
    const auto source = Build(sourceRoot, {{"b_a", nullptr}});
    const auto model = Build(modelRoot, {{"b_a", nullptr}});
    AddVirtualHand();
    world.Step(0.02f);
    // Added under both roots with matching names, so this pair would be mirrored if the maps were
    // ever rebuilt.
    Transform& late = world.CreateObject("b_late", &sourceRoot).GetTransform();
    Transform& lateModel = world.CreateObject("b_late", &modelRoot).GetTransform();
    late.SetLocalRotation(Bend(30.0f));
    // Later frames use the bone stored in the map and not its current name, so the pair still
    // holds although the names no longer match.
    source[0]->GetSceneObject().SetName("b_renamed");
    source[0]->SetLocalRotation(Bend(15.0f));
    world.Step(0.02f);
    EXPECT_EQ(lateModel.LocalRotation(), Quaternion::Identity());
    EXPECT_EQ(model[0]->LocalRotation(), Bend(15.0f));  // still mapped under its old name
}

TEST_F(VirtualHandTest, SkinnedMeshesKeepUpdatingOffScreenFromStartUp) {
    SkinnedMesh& a =
        world.CreateObject("MeshA", &modelHand.GetTransform()).AddComponent<SkinnedMesh>();
    SkinnedMesh& b =
        world.CreateObject("MeshB", &modelHand.GetTransform()).AddComponent<SkinnedMesh>();
    a.forceRenderingOff = true;
    // The empty entry sits between the two meshes, so b is reached only if the loop skips it and
    // goes on.
    AddVirtualHand([&](VirtualHand& v) { v.skinnedMeshRenderers = {&a, Ref<SkinnedMesh>(), &b}; });
    // Adding the component changes nothing yet; the flags are written in its first step.
    EXPECT_FALSE(a.updateWhenOffscreen);
    world.Step(0.02f);
    for (SkinnedMesh* m : {&a, &b}) {
        EXPECT_TRUE(m->updateWhenOffscreen);
        EXPECT_FALSE(m->forceRenderingOff);
    }
}

}  // namespace
