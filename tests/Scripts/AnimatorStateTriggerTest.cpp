/*
 * Runs a small three-state machine and compares the animator's record with the expected sequence
 * of state changes and trigger writes. The fixture's animator keeps that record itself, and
 * Story() boils it down to text lines in recorded order, so one comparison covers both which
 * triggers were set and when. The machine moves on from Attack only if the behaviour under test
 * sets the triggers that the transitions wait for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimatorStateTrigger.h"
#include "support/WorldFixture.h"

namespace {

using platform::AnimatorEvent;
using Kind = platform::AnimatorEvent::Kind;

class AnimatorStateTrigger : public testing_support::WorldTest {
  protected:
    platform::Animator& animator =
        world.CreateObject("Character").AddComponent<platform::Animator>();

    // The record as "kind name" lines, for the kinds these tests look at.
    std::vector<std::string> Story() const {
        std::vector<std::string> out;
        for (const AnimatorEvent& e : animator.Record()) {
            if (e.kind == Kind::StateEnter) out.push_back("enter " + e.name);
            if (e.kind == Kind::StateExit) out.push_back("exit " + e.name);
            if (e.kind == Kind::SetTrigger) out.push_back("trigger " + e.name);
        }
        return out;
    }
};

TEST_F(AnimatorStateTrigger, SetsItsTriggersAsItsStateIsEnteredAndLeft) {
    using platform::AnimatorParameterType;
    for (const char* p : {"Swing", "Recover"})
        animator.AddParameter(p, AnimatorParameterType::Trigger);
    animator.AddState("Idle", 1.0f);
    animator.AddState("Attack", 1.0f);
    animator.AddState("Rest", 1.0f);
    // The enter trigger carries the machine on from Attack to Rest, the exit trigger back to Idle.
    animator.AddTransition({"Attack", "Rest", {{platform::AnimatorConditionMode::If, "Swing"}}});
    animator.AddTransition({"Rest", "Idle", {{platform::AnimatorConditionMode::If, "Recover"}}});
    animator.AddStateBehaviour<Murl::AnimatorStateTrigger>("Attack",
                                                           [](Murl::AnimatorStateTrigger& t) {
                                                               t.triggerOnEnter = "Swing";
                                                               t.triggerOnExit = "Recover";
                                                           });
    // With no names given, entering and leaving Rest must set nothing, so no trigger line may
    // follow "enter Rest" or "exit Rest" in the story.
    animator.AddStateBehaviour<Murl::AnimatorStateTrigger>("Rest");  // both names empty
    // This frame lets the machine enter Idle before Play; the story therefore opens with "enter
    // Idle" and "exit Idle".
    StepFrames(1, 0.05f);
    animator.Play("Attack");
    StepFrames(20, 0.05f);

    // "trigger Recover" stands before "enter Rest": the exit trigger is already set when Rest
    // begins, and its transition to Idle can use it.
    EXPECT_EQ(Story(), (std::vector<std::string>{"enter Idle", "exit Idle", "enter Attack",
                                                 "trigger Swing", "exit Attack", "trigger Recover",
                                                 "enter Rest", "exit Rest", "enter Idle"}));
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
}

}  // namespace
