// The declared machine on its own: what a declaration does to it, and that a copy shares
// nothing with the original.
#include <gtest/gtest.h>

#include <span>

#include "platform/core/Settings.h"
#include "platform/services/AnimatorMachine.h"

using namespace platform;
using Type = AnimatorParameterType;

namespace {

struct NoteSettings {
    int value = 0;
};
// A behaviour with a setting and run state of its own.
struct Note : StateBehaviour, NoteSettings {
    using Settings = NoteSettings;
    // Names the settings that a copied machine carries over to its copy of the behaviour; heard is
    // not in the table.
    static std::span<const SettingInfo> EditorSettings() {
        static constexpr auto kTable =
            SettingsTable<NoteSettings>(Setting<&NoteSettings::value>("value"));
        return kTable;
    }
    // Run state: a copy starts with 0 whatever the original has counted.
    int heard = 0;
};

TEST(AnimatorMachine, DeclarationsAppendAndNamesStayUnique) {
    AnimatorMachine m;
    ASSERT_EQ(m.LayerCount(), 1);
    EXPECT_EQ(m.GetLayer(0).name, "Base Layer");
    EXPECT_EQ(m.GetLayer(0).defaultState, -1);

    EXPECT_EQ(m.AddParameter("speed", Type::Float), 0);
    EXPECT_EQ(m.AddParameter("sit", Type::Bool), 1);
    EXPECT_EQ(m.AddParameter("speed", Type::Int), 0) << "declared again: replaced in place";
    // The redeclaration changed the type, so a lookup that asks for the old one fails though the
    // name exists.
    EXPECT_EQ(m.FindParameter("speed", Type::Float), -1);
    EXPECT_EQ(m.FindParameter("speed", Type::Int), 0);
    EXPECT_EQ(m.FindParameter("missing"), -1);

    m.AddState("Idle", 2.0f);
    // A negative length is stored as 0, as checked below.
    m.AddState("Fall", -1.0f, 0, false);
    m.AddState("Idle", 9.0f);  // ignored: the layer has it
    // Layer 3 does not exist, so nothing is added; layer 0 still ends up with two states.
    m.AddState("Nowhere", 1.0f, 3);
    const int upper = m.AddLayer("Upper");
    m.AddState("Wave", 1.0f, upper);
    m.AddState("Fall", 1.0f, upper);
    ASSERT_EQ(m.GetLayer(0).states.size(), 2u);
    EXPECT_EQ(m.GetLayer(0).states[0].length, 2.0f);
    EXPECT_EQ(m.GetLayer(0).states[1].length, 0.0f);
    EXPECT_EQ(m.GetLayer(0).defaultState, 0) << "the first state";
    // "Fall" has index 1 in layer 0. The unknown name that follows leaves this choice in place.
    m.SetDefaultState("Fall");
    m.SetDefaultState("Missing");
    EXPECT_EQ(m.GetLayer(0).defaultState, 1);
    // Layer -1 searches through the layers in order, while a given layer is the sole one searched.
    // "Wave" is in the upper layer alone, so asking layer 0 for it gives -1.
    EXPECT_EQ(m.FindLayerWith("Fall", -1), 0) << "the first layer that has it";
    EXPECT_EQ(m.FindLayerWith("Fall", upper), upper);
    EXPECT_EQ(m.FindLayerWith("Wave", 0), -1);
    // A layer index out of range gives -1, like an unknown state.
    EXPECT_EQ(m.FindState(7, "Idle"), -1);
    // No state, no behaviour: the null result tells the caller that nothing was attached.
    EXPECT_EQ(m.AddStateBehaviour<Note>("Missing", [](Note&) {}), nullptr);
}

TEST(AnimatorMachine, ACopyHasItsOwnStateBehavioursWithTheirSettingsAndFreshRunState) {
    AnimatorMachine m;
    m.AddState("Idle", 1.0f);
    m.AddTransition({.from = "Idle", .to = "Idle", .hasExitTime = true});
    Note* original = m.AddStateBehaviour<Note>("Idle", [](Note& n) { n.value = 7; });
    ASSERT_NE(original, nullptr);
    original->heard = 3;

    AnimatorMachine copy = m;
    // Changed after the copy was made, so a copy that shared the behaviour would read 8 instead of
    // 7 below.
    original->value = 8;
    ASSERT_EQ(copy.GetStateBehaviours<Note>("Idle").size(), 1u);
    Note* copied = copy.GetStateBehaviours<Note>("Idle")[0];
    EXPECT_NE(copied, original);
    EXPECT_EQ(copied->value, 7);
    EXPECT_EQ(copied->heard, 0);
    EXPECT_EQ(copy.Transitions().size(), 1u);

    // The pointer held in copied refers to a behaviour that this assignment replaces, so it must
    // not be used from here on.
    copy = m;  // assigned over: fresh copies again, the earlier ones gone
    // The new copy takes the value the original has now, 8, not the 7 of the first copy.
    EXPECT_EQ(copy.GetStateBehaviours<Note>()[0]->value, 8);
}

}  // namespace
