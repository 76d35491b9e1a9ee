#pragma once
// The headset's hand skeleton: a hierarchy of named bone transforms under one root bone, as the
// headset's hand tracking delivers it and as hand models are rigged.
//
// A bone is a scene object whose name is the bone's name; its transform holds the bone's local
// pose relative to its parent bone. The root bone is the top of the hierarchy and not a bone of
// the hand itself.
//
// Build() makes a plausible skeleton for tests and the demo in one of two naming styles:
//   BoneNaming::Bone     "b_r_hand" (root) > "b_r_wrist" > "b_r_forearm_stub",
//                        "b_r_index_metacarpal" > "b_r_index1" > "b_r_index2" > "b_r_index3" >
//                        "b_r_index_tip", ... ("b_l_" for the left hand; the thumb has no 3)
//   BoneNaming::XRHand   "XRHand_Root" (root) > "XRHand_Wrist" > "XRHand_Palm",
//                        "XRHand_IndexMetacarpal" > "XRHand_IndexProximal" >
//                        "XRHand_IndexIntermediate" > "XRHand_IndexDistal" > "XRHand_IndexTip",
//                        ... (the thumb has no intermediate bone)
// Fingers in child order: thumb, index, middle, ring, then pinky ("Little" in the XRHand style).
// Bones are laid out palm down along +Z with the thumb toward the body's centre; lengths are
// metres, rest rotations the identity.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Settings.h"

namespace platform {

enum class HandSide { Left, Right };
enum class BoneNaming { Bone, XRHand };

struct HandSkeletonSettings {
    Ref<Transform> rootBone;  // top of the bone hierarchy
};

class HandSkeleton : public Component, public HandSkeletonSettings {
  public:
    using Settings = HandSkeletonSettings;
    static std::span<const SettingInfo> EditorSettings();

    // Every bone below the root, depth first in child order (pre-order); the root is not listed.
    std::vector<Transform*> Bones() const;
    // First bone below the root with that name, in pre-order, or nullptr.
    Transform* FindBone(std::string_view name) const;
    // Bends every finger joint (the bones after each metacarpal) about its local X axis by
    // `degrees`, which curls the fingers toward the palm; 0 is the open hand.
    void Curl(float degrees);

    // Builds the skeleton as a child of `hand` and adds a HandSkeleton to `hand` pointing at it.
    static HandSkeleton& Build(SceneObject& hand, HandSide side, BoneNaming naming);
};

}  // namespace platform
