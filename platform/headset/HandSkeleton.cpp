/*
 * Builds a hand as a hierarchy of bone objects under a given scene object, and finds and bends
 * those bones. Build lays them out from a table of lengths and stores the top one in rootBone;
 * Bones, FindBone and Curl walk down from there afresh on each call, so without a root they find
 * and change nothing. Curl tells finger joints by the metacarpal names that Build gives, so the
 * two must stay in step.
 */
#include "platform/headset/HandSkeleton.h"

#include <array>

#include "platform/core/SceneObject.h"
#include "platform/core/Settings.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace platform {
namespace {
using S = HandSkeletonSettings;
constexpr auto kSettings = SettingsTable<S>(Setting<&S::rootBone>("rootBone"));
}  // namespace

std::span<const SettingInfo> HandSkeleton::EditorSettings() {
    return kSettings;
}

namespace {

struct FingerLayout {
    std::string_view boneName;     // as in "b_r_index1"
    std::string_view xrName;       // as in "XRHand_IndexProximal"
    float x;                       // metres across the palm, right hand (thumb at -x)
    float metacarpalLength;        // metres from the wrist to the first knuckle
    std::array<float, 3> phalanx;  // metres; the thumb uses two
    bool thumb;
};

constexpr std::array<FingerLayout, 5> kFingers{{
    {"thumb", "Thumb", -0.025f, 0.035f, {0.032f, 0.025f, 0.0f}, true},
    {"index", "Index", -0.012f, 0.065f, {0.040f, 0.024f, 0.020f}, false},
    {"middle", "Middle", 0.0f, 0.064f, {0.044f, 0.028f, 0.021f}, false},
    {"ring", "Ring", 0.012f, 0.060f, {0.041f, 0.027f, 0.021f}, false},
    {"pinky", "Little", 0.023f, 0.056f, {0.033f, 0.019f, 0.018f}, false},
}};

// The world holds objects and their components through unique_ptr, so the returned reference stays
// valid while further bones are created.
Transform& AddBone(World& world, Transform& parent, std::string name, Vector3 localPosition) {
    Transform& t = world.CreateObject(std::move(name), &parent).GetTransform();
    t.SetLocalPosition(localPosition);
    t.SetLocalRotation(Quaternion::Identity());
    return t;
}

// The search is case-sensitive, hence one spelling for each naming: "b_r_index_metacarpal" and
// "XRHand_IndexMetacarpal".
bool IsMetacarpal(std::string_view name) {
    return name.find("metacarpal") != std::string_view::npos ||
           name.find("Metacarpal") != std::string_view::npos;
}

// Pre-order: a bone comes before those below it, and t itself is left out.
void Collect(const Transform& t, std::vector<Transform*>& out) {
    for (Transform* child : t.Children()) {
        out.push_back(child);
        Collect(*child, out);
    }
}

}  // namespace

std::vector<Transform*> HandSkeleton::Bones() const {
    std::vector<Transform*> out;
    if (Transform* root = rootBone.Get()) Collect(*root, out);
    return out;
}

// The first match in pre-order wins. The root bone is not searched, so its own name gives nullptr.
Transform* HandSkeleton::FindBone(std::string_view name) const {
    for (Transform* bone : Bones())
        if (bone->GetSceneObject().Name() == name) return bone;
    return nullptr;
}

void HandSkeleton::Curl(float degrees) {
    for (Transform* bone : Bones()) {
        const Transform* parent = bone->Parent();
        // A finger joint hangs below a metacarpal or below another finger joint.
        bool joint = false;
        // The walk starts at the parent, so a metacarpal does not match itself and stays still, as
        // do the wrist and palm.
        for (const Transform* p = parent; p && p != rootBone.Get(); p = p->Parent()) {
            if (IsMetacarpal(p->GetSceneObject().Name())) {
                joint = true;
                break;
            }
        }
        // The angle replaces the joint's rotation and adds up along the chain: Curl(30) turns
        // index joints 1, 2 and 3 by 30, 60 and 90 degrees relative to the metacarpal, and Curl(0)
        // straightens them.
        if (joint) bone->SetLocalRotation(Quaternion::Euler(degrees, 0.0f, 0.0f));
    }
}

HandSkeleton& HandSkeleton::Build(SceneObject& hand, HandSide side, BoneNaming naming) {
    World& world = hand.GetWorld();
    // Only x changes sign: the thumb is at -0.025 on a right hand and 0.025 on a left one.
    const float mirror = side == HandSide::Right ? 1.0f : -1.0f;
    const bool xr = naming == BoneNaming::XRHand;
    const std::string b = side == HandSide::Right ? "b_r_" : "b_l_";

    Transform& root = AddBone(world, hand.GetTransform(), xr ? "XRHand_Root" : b + "hand", {});
    Transform& wrist = AddBone(world, root, xr ? "XRHand_Wrist" : b + "wrist", {});
    AddBone(world, wrist, xr ? "XRHand_Palm" : b + "forearm_stub",
            xr ? Vector3{0.0f, 0.0f, 0.045f} : Vector3{0.0f, 0.0f, -0.04f});

    for (const FingerLayout& f : kFingers) {
        const std::string base =
            xr ? "XRHand_" + std::string(f.xrName) : b + std::string(f.boneName);
        Transform* bone = &AddBone(world, wrist, xr ? base + "Metacarpal" : base + "_metacarpal",
                                   {f.x * mirror, 0.0f, 0.0f});
        // Each bone sits at the end of the segment before it, so length lags one step. Right
        // index: joints at z 0.065, 0.040 and 0.024, each from its parent, then the tip at 0.020,
        // 0.149 m from the wrist in all.
        float length = f.metacarpalLength;
        const int phalanges = f.thumb ? 2 : 3;
        static constexpr std::array<std::string_view, 3> kXrFinger{"Proximal", "Intermediate",
                                                                   "Distal"};
        static constexpr std::array<std::string_view, 2> kXrThumb{"Proximal", "Distal"};
        for (int i = 0; i < phalanges; ++i) {
            const std::string name = xr ? base + std::string(f.thumb ? kXrThumb[std::size_t(i)]
                                                                     : kXrFinger[std::size_t(i)])
                                        : base + std::to_string(i + 1);
            bone = &AddBone(world, *bone, name, {0.0f, 0.0f, length});
            length = f.phalanx[static_cast<std::size_t>(i)];
        }
        AddBone(world, *bone, xr ? base + "Tip" : base + "_tip", {0.0f, 0.0f, length});
    }

    // A skeleton already on the hand is reused and pointed at the new root.
    HandSkeleton* existing = hand.GetComponent<HandSkeleton>();
    HandSkeleton& skeleton = existing ? *existing : hand.AddComponent<HandSkeleton>();
    skeleton.rootBone = &root;
    return skeleton;
}

}  // namespace platform
