/*
 * Checks the skeleton that HandSkeleton::Build puts on a scene object, in both bone naming styles.
 * The first test runs a table of cases and walks the result through Bones() and FindBone(), so
 * names, order and a few positions are compared against plain strings. The second builds an open
 * hand, notes where the index tip is, then curls it and compares. The tests use the fixture's
 * world to create objects and never step it, so what they read is in place as soon as Build or
 * Curl returns.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/headset/HandSkeleton.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

using HandSkeletonTest = testing_support::WorldTest;

std::string NameOf(const Transform* t) {
    return t->GetSceneObject().Name();
}

TEST_F(HandSkeletonTest, BuildsBothNamingStylesWithUniqueNamesAndMetacarpals) {
    struct Case {
        BoneNaming naming;
        HandSide side;
        const char* root;
        const char* firstBone;
        const char* metacarpal;
        const char* tip;
        std::size_t metacarpals;
    };
    const Case cases[] = {
        {BoneNaming::Bone, HandSide::Right, "b_r_hand", "b_r_wrist", "b_r_index_metacarpal",
         "b_r_index_tip", 5},
        {BoneNaming::Bone, HandSide::Left, "b_l_hand", "b_l_wrist", "b_l_thumb_metacarpal",
         "b_l_thumb_tip", 5},
        {BoneNaming::XRHand, HandSide::Right, "XRHand_Root", "XRHand_Wrist",
         "XRHand_LittleMetacarpal", "XRHand_LittleTip", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        // Hands from earlier cases stay in the world, so every lookup below goes through this
        // case's own skeleton.
        SceneObject& hand = world.CreateObject("Hand");
        HandSkeleton& skeleton = HandSkeleton::Build(hand, c.side, c.naming);
        ASSERT_TRUE(skeleton.rootBone);
        EXPECT_EQ(hand.GetComponent<HandSkeleton>(), &skeleton);
        EXPECT_EQ(skeleton.rootBone->Parent(), &hand.GetTransform());
        EXPECT_EQ(NameOf(skeleton.rootBone.Get()), c.root);

        const auto bones = skeleton.Bones();
        ASSERT_FALSE(bones.empty());
        EXPECT_EQ(NameOf(bones.front()), c.firstBone);  // pre-order, root left out
        std::set<std::string> names;
        std::size_t metacarpals = 0;
        for (const Transform* b : bones) {
            names.insert(NameOf(b));
            const std::string n = NameOf(b);
            // Leaving off the first letter matches both "b_r_index_metacarpal" and
            // "XRHand_LittleMetacarpal". The comparison adds 0 or 1.
            metacarpals += n.find("etacarpal") != std::string::npos;
        }
        // The set drops duplicates, so equal sizes mean that no two bones share a name.
        EXPECT_EQ(names.size(), bones.size());
        EXPECT_EQ(metacarpals, c.metacarpals);
        EXPECT_FALSE(names.count(c.root));
        ASSERT_NE(skeleton.FindBone(c.metacarpal), nullptr);
        const Transform* tip = skeleton.FindBone(c.tip);
        ASSERT_NE(tip, nullptr);
        // Fingers reach forward; the thumb sits toward the body's centre.
        EXPECT_GT(tip->Position().z, 0.05f);
        // The sideways check covers the left hand, whose thumb tip must lie on the +x side.
        if (c.naming == BoneNaming::Bone && c.side == HandSide::Left) {
            EXPECT_GT(tip->Position().x, 0.0f);
        }
        EXPECT_EQ(skeleton.FindBone("missing"), nullptr);
    }
}

TEST_F(HandSkeletonTest, CurlBendsFingerJointsOnly) {
    SceneObject& hand = world.CreateObject("Hand");
    HandSkeleton& skeleton = HandSkeleton::Build(hand, HandSide::Right, BoneNaming::XRHand);
    // Position is copied before Curl, because the same bone is read again afterwards for
    // comparison.
    const Vector3 openTip = skeleton.FindBone("XRHand_IndexTip")->Position();
    skeleton.Curl(40.0f);
    for (const char* still : {"XRHand_Wrist", "XRHand_Palm", "XRHand_IndexMetacarpal"})
        EXPECT_EQ(skeleton.FindBone(still)->LocalRotation(), Quaternion::Identity()) << still;
    const Quaternion bent = skeleton.FindBone("XRHand_IndexProximal")->LocalRotation();
    // The angle is measured on the joint's local rotation, so bends of other joints in the chain
    // do not add to the 40 degrees.
    EXPECT_NEAR(Quaternion::Angle(bent, Quaternion::Identity()), 40.0f, 1e-3f);
    const Vector3 curledTip = skeleton.FindBone("XRHand_IndexTip")->Position();
    EXPECT_LT(curledTip.y, openTip.y - 0.01f);  // toward the palm (palm down)
    EXPECT_LT(curledTip.z, openTip.z);
}

}  // namespace
