/*
 * Drives a hand model from a tracked hand by pairing the bones of two skeletons by name. OnStart
 * fills one map per skeleton through GetBones, and SetBones later walks the source map and looks
 * up each partner in the other. Scale and bone rotations are written in the frame update, while
 * the rotation of the whole hand goes through the rigid body in the physics step.
 */
#include "Interaction/VirtualHand.h"

#include <string_view>
#include <utility>

using namespace platform;

namespace {
using S = VirtualHandSettings;
constexpr auto kSettings =
    platform::SettingsTable<S>(platform::Setting<&S::sourceOculusHand>("sourceOculusHand"),
                               platform::Setting<&S::OculusHand>("OculusHand"),
                               platform::Setting<&S::rootSourceBone>("rootSourceBone"),
                               platform::Setting<&S::rootBone>("rootBone"),
                               platform::Setting<&S::adjustRotate>("adjustRotate"),
                               platform::Setting<&S::OculusHandRB>("OculusHandRB"),
                               platform::Setting<&S::skinnedMeshRenderers>("skinnedMeshRenderers"),
                               platform::Setting<&S::isSetBoans>("isSetBoans"));
}  // namespace

std::span<const platform::SettingInfo> VirtualHand::EditorSettings() {
    return kSettings;
}

void VirtualHand::OnStart() {
    // GetBones never replaces a name that is already mapped, so entries left in the maps would win
    // over the bones found now.
    _sourceBonesByName.clear();
    _bonesByName.clear();
    GetBones(rootSourceBone, _sourceBonesByName);
    GetBones(rootBone, _bonesByName);
    SetSkinnedMeshRenderersUpdateWhenOffscreen();
}

// Depth-first pre-order over the descendants of root, kept on an explicit stack so that a deep
// hierarchy cannot exhaust the call stack.
void VirtualHand::GetBones(const Ref<Transform>& root, BoneMap& boneDict) {
    const Transform* top = root.Get();
    if (!top) return;
    // (parent, index of the next child to visit)
    std::vector<std::pair<const Transform*, int>> stack{{top, 0}};
    while (!stack.empty()) {
        // Both names refer into the top stack element. The emplace_back at the end of the loop
        // body may reallocate the vector and leave them dangling, so neither may be used after it.
        auto& [parent, next] = stack.back();
        if (next >= parent->ChildCount()) {
            stack.pop_back();
            continue;
        }
        // The index advances inside the stack entry, so the walk resumes with the next sibling
        // once this child's subtree is done.
        Transform* child = parent->GetChild(next++);
        const std::string& name = child->GetSceneObject().Name();
        const std::string_view n = name;
        const bool prefixed = n.starts_with("b_") || n.starts_with("XRHand_");
        // "b_wrist" is mapped, for instance, while "B_wrist" and "XRHand_IndexMetacarpal" are not.
        if (prefixed && n.find("Metacarpal") == std::string_view::npos && !boneDict.contains(name))
            boneDict.emplace(name, Ref<Transform>(child));
        if (child->ChildCount() > 0) stack.emplace_back(child, 0);
    }
}

// Runs only at start-up, so a mesh put into the list later keeps its own flags.
void VirtualHand::SetSkinnedMeshRenderersUpdateWhenOffscreen() {
    for (const Ref<SkinnedMesh>& mesh : skinnedMeshRenderers) {
        if (SkinnedMesh* m = mesh.Get()) {
            m->updateWhenOffscreen = true;
            m->forceRenderingOff = false;
        }
    }
}

void VirtualHand::OnUpdate() {
    // Bone rotations depend on this check too: with either hand root missing, SetBones is not
    // reached.
    if (!sourceOculusHand || !OculusHand) return;
    OculusHand->SetLocalScale(sourceOculusHand->LocalScale());
    if (isSetBoans) SetBones();
}

void VirtualHand::SetBones() {
    // Map order does not matter, because each step writes the local rotation of a different bone.
    // A source bone without a partner is skipped, and both references are tested every frame since
    // a bone may go missing after start-up.
    for (const auto& [name, source] : _sourceBonesByName) {
        auto it = _bonesByName.find(name);
        if (it == _bonesByName.end()) continue;
        const Transform* from = source.Get();
        Transform* to = it->second.Get();
        if (from && to) to->SetLocalRotation(from->LocalRotation());
    }
}

void VirtualHand::OnPhysicsStep() {
    SetHand();
}

void VirtualHand::SetHand() {
    if (!sourceOculusHand || !OculusHandRB) return;
    // The correction stands on the right so that it acts in the hand's own frame; with the factors
    // swapped it would turn about the world axes.
    const Quaternion target = sourceOculusHand->Rotation() * Quaternion::Euler(adjustRotate);
    OculusHandRB->MoveRotation(target);
}
