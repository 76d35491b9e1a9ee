#include <gtest/gtest.h>

#include <vector>

#include "RoomMeshMaterialSwitcher.h"
#include "platform/core/Asset.h"
#include "platform/services/Material.h"
#include "platform/services/Shader.h"
#include "support/WorldFixture.h"

using platform::AssetStore;
using platform::Color;
using platform::Material;
using platform::Shader;
using platform::ShaderProperty;
using platform::ShaderPropertyType;

namespace {

constexpr float kFrame = 0.25f;

// A room material with its own shader and values, and an alternate look with another shader.
class RoomMeshMaterialSwitcherTest : public testing_support::WorldTest {
  protected:
    Shader& roomShader = AssetStore::Create<Shader>(
        "Room/Surface",
        std::vector<ShaderProperty>{{"_Color", ShaderPropertyType::Color, Color::White()},
                                    {"_Glow", ShaderPropertyType::Float, 0.0f}});
    Shader& horrorShader = AssetStore::Create<Shader>(
        "Room/Flesh",
        std::vector<ShaderProperty>{{"_Color", ShaderPropertyType::Color, Color::White()},
                                    {"_Pulse", ShaderPropertyType::Float, 1.0f}});
    Material& room = MakeRoom();
    Material& flesh = MakeFlesh();

    Material& MakeRoom() {
        Material& m = AssetStore::Create<Material>(roomShader);
        m.SetColor("_Color", {0.8f, 0.8f, 0.7f, 1.0f});
        m.SetFloat("_Glow", 0.25f);
        m.EnableKeyword("ROOM_DETAIL");
        return m;
    }
    Material& MakeFlesh() {
        Material& m = AssetStore::Create<Material>(horrorShader);
        m.SetColor("_Color", {0.5f, 0.05f, 0.05f, 1.0f});
        m.SetFloat("_Pulse", 3.0f);
        return m;
    }

    RoomMeshMaterialSwitcher& AddSwitcher(bool withTarget = true, bool withAlternate = true) {
        return world.CreateObject("Room").AddComponent<RoomMeshMaterialSwitcher>(
            [&](RoomMeshMaterialSwitcher& s) {
                if (withTarget) s.targetMaterial = room;
                if (withAlternate) s.alternateMaterial = flesh;
            });
    }

    void ExpectOwnLook() const {
        EXPECT_EQ(room.GetShader().Get(), &roomShader);
        EXPECT_EQ(room.GetColor("_Color"), (Color{0.8f, 0.8f, 0.7f, 1.0f}));
        EXPECT_FLOAT_EQ(room.GetFloat("_Glow"), 0.25f);
        EXPECT_FLOAT_EQ(room.GetFloat("_Pulse"), 0.0f);  // nothing of the other look is left
        EXPECT_TRUE(room.IsKeywordEnabled("ROOM_DETAIL"));
    }
    void ExpectAlternateLook() const {
        EXPECT_EQ(room.GetShader().Get(), &horrorShader);
        EXPECT_EQ(room.GetColor("_Color"), (Color{0.5f, 0.05f, 0.05f, 1.0f}));
        EXPECT_FLOAT_EQ(room.GetFloat("_Pulse"), 3.0f);
        EXPECT_FALSE(room.IsKeywordEnabled("ROOM_DETAIL"));
    }
    void ExpectAlternateUnchanged() const {
        EXPECT_EQ(flesh.GetShader().Get(), &horrorShader);
        EXPECT_EQ(flesh.GetColor("_Color"), (Color{0.5f, 0.05f, 0.05f, 1.0f}));
        EXPECT_FLOAT_EQ(flesh.GetFloat("_Pulse"), 3.0f);
    }
};

TEST_F(RoomMeshMaterialSwitcherTest, ToggleSwitchesToTheAlternateLookAndBack) {
    auto& switcher = AddSwitcher();
    world.Step(kFrame);
    switcher.ToggleShader();
    ExpectAlternateLook();
    switcher.ToggleShader();
    ExpectOwnLook();
    switcher.ToggleShader();  // and again: the state followed
    ExpectAlternateLook();
    ExpectAlternateUnchanged();
}

TEST_F(RoomMeshMaterialSwitcherTest, SwitchWhileSwitchedAppliesTheAlternateAgain) {
    auto& switcher = AddSwitcher();
    switcher.SwitchShader();
    room.SetColor("_Color", Color::Black());
    switcher.SwitchShader();
    ExpectAlternateLook();
    switcher.ToggleShader();  // still switched, so the toggle restores
    ExpectOwnLook();
}

TEST_F(RoomMeshMaterialSwitcherTest, RestoreWithoutSwitchUndoesLaterChanges) {
    auto& switcher = AddSwitcher();
    room.SetColor("_Color", Color::Black());
    room.SetShader(horrorShader);
    switcher.RestoreShader();
    ExpectOwnLook();
}

TEST_F(RoomMeshMaterialSwitcherTest, EveryDisableRestoresAndEnablingDoesNotSwitchAgain) {
    auto& switcher = AddSwitcher();
    world.Step(kFrame);
    // Disabling the component, and deactivating its object.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        switcher.SwitchShader();
        if (round == 0)
            switcher.SetEnabled(false);
        else
            switcher.GetSceneObject().SetActive(false);
        ExpectOwnLook();
        switcher.SetEnabled(true);
        switcher.GetSceneObject().SetActive(true);
        world.Step(kFrame);
        ExpectOwnLook();
    }
    // A disable also restores changes made by others, switched or not.
    room.SetFloat("_Glow", 0.9f);
    switcher.SetEnabled(false);
    ExpectOwnLook();
}

TEST_F(RoomMeshMaterialSwitcherTest, QuitRestoresAndTheCopyGoesAtDestruction) {
    const std::size_t assetsBefore = AssetStore::Count();
    auto& switcher = AddSwitcher();
    EXPECT_EQ(AssetStore::Count(), assetsBefore + 1);  // the full copy of the room material
    world.Step(kFrame);
    switcher.SwitchShader();
    world.Quit();
    ExpectOwnLook();

    // The disable that comes before destruction restores once more; the copy is then destroyed.
    switcher.SwitchShader();
    world.Destroy(switcher.GetSceneObject());
    world.Step(kFrame);
    ExpectOwnLook();
    EXPECT_EQ(AssetStore::Count(), assetsBefore);
    ExpectAlternateUnchanged();
}

TEST_F(RoomMeshMaterialSwitcherTest, DestructionAloneDoesNotRestore) {
    const std::size_t assetsBefore = AssetStore::Count();
    auto& switcher = AddSwitcher();
    switcher.SetEnabled(false);
    switcher.SwitchShader();  // an entry point still works on a disabled component
    world.Destroy(switcher.GetSceneObject());
    world.Step(kFrame);
    ExpectAlternateLook();
    EXPECT_EQ(AssetStore::Count(), assetsBefore);
}

TEST_F(RoomMeshMaterialSwitcherTest, MissingAlternateLeavesTheMaterialAndStateAlone) {
    auto& switcher = AddSwitcher(true, false);
    switcher.ToggleShader();
    switcher.ToggleShader();
    ExpectOwnLook();
    // Had a toggle counted as a switch, this one would restore instead of switching.
    switcher.alternateMaterial = flesh;
    switcher.ToggleShader();
    ExpectAlternateLook();
}

TEST_F(RoomMeshMaterialSwitcherTest, MissingTargetAtCreationMakesNoCopyAndDoesNothing) {
    const std::size_t assetsBefore = AssetStore::Count();
    auto& switcher = AddSwitcher(false, true);
    EXPECT_EQ(AssetStore::Count(), assetsBefore);
    switcher.SwitchShader();
    switcher.ToggleShader();
    switcher.RestoreShader();
    switcher.SetEnabled(false);
    ExpectOwnLook();

    // Given a target later there is still no copy to restore from.
    switcher.targetMaterial = room;
    switcher.SwitchShader();
    switcher.RestoreShader();
    ExpectAlternateLook();
}

TEST_F(RoomMeshMaterialSwitcherTest, TargetDestroyedLaterEndsOperationsSilently) {
    auto& switcher = AddSwitcher();
    world.Step(kFrame);
    platform::Destroy(room);
    world.Step(kFrame);
    switcher.ToggleShader();
    switcher.RestoreShader();
    switcher.SetEnabled(false);
    EXPECT_TRUE(log.Entries().empty());
    ExpectAlternateUnchanged();
}

TEST_F(RoomMeshMaterialSwitcherTest, CopyKeepsItsOwnBackupAndStartsNormal) {
    auto& original = AddSwitcher();
    original.SwitchShader();
    room.SetFloat("_Pulse", 7.0f);
    // The copy notes the material as it is at the copy's creation: switched, pulse 7.
    auto& copy =
        *world.Instantiate(original.GetSceneObject()).GetComponent<RoomMeshMaterialSwitcher>();
    world.Destroy(original.GetSceneObject());  // restores the room's own look, drops its backup
    world.Step(kFrame);
    ExpectOwnLook();

    copy.ToggleShader();  // the copy is not switched: it switches
    ExpectAlternateLook();
    copy.ToggleShader();  // and restores from its own backup, which outlived the original's
    EXPECT_EQ(room.GetShader().Get(), &horrorShader);
    EXPECT_FLOAT_EQ(room.GetFloat("_Pulse"), 7.0f);
}

}  // namespace
