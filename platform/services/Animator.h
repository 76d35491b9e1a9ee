#pragma once
// The animation state machine of a character or prop (a behaviour), and the system that
// advances every animator once a frame (AnimatorSystem, after the routines resume).
//
// The scene declares the machine (an AnimatorMachine: parameters, layers, states, transitions,
// state behaviours), through the declaration calls below or on Machine() directly; the animator
// plays it. A layer's default state is entered in the animator's first update unless Play or
// CrossFade chose a state before. The playback (each layer's states and times, the parameters'
// values, the record) is the animator's own: a copied animator copies the machine and the speed
// and starts its playback afresh.
//
// Parameters: SetFloat / SetInteger / SetBool / SetTrigger / ResetTrigger write, the getters
// read; each parameter starts from its declared starting value. A name that is not declared, or
// is declared with another type, is left alone and reads as 0 / false; the write is still
// recorded, marked unknown. A trigger stays set until a
// transition that tests it fires (which consumes it) or ResetTrigger clears it.
//
// Time: each update advances the states of every layer by frame time x Speed(). Speed may be any
// value the caller gives; 0 freezes, a negative speed runs time back toward a state's start, and
// a speed that is not finite counts as 0.
//
// State changes:
//   - Play(state) switches at once, on the first layer that has that state (or the given layer):
//     the states being left get their exit, then the new state its enter, inside the call. With
//     the start time unspecified a new state starts from its beginning, while a state that
//     already plays (current, or the target of a blend) keeps its time and is not entered again.
//   - CrossFade(state, normalisedDuration) starts a blend at once: the target enters now, and the
//     state being left exits when the blend ends, after normalisedDuration x that state's length
//     in seconds of animator time (a quarter of a 4 s state is 1 s). A cross-fade to the state
//     that is already the blend's target (start time unspecified) lets that blend run on; one to
//     another state first finishes the blend under way. Zero or negative duration switches as
//     Play does.
//   - Transitions: in each update a layer that is not blending checks the transitions from any
//     state, then those from its current state, in the order declared; the first whose
//     conditions all hold (and whose exit time has been reached, when it has one) cross-fades to
//     its target over its duration. A transition from any state never targets the current state,
//     and one with neither conditions nor an exit time never fires.
//   - A disabled animator does not advance, but Play, CrossFade and parameter writes still apply;
//     it keeps its states and parameters across disable and enable.
//   - A Play or CrossFade called from a state behaviour's callback runs once that callback returns.
//   - An unknown state name changes nothing; it is recorded, marked unknown.
//
// Record(): every parameter write, Play, CrossFade, speed change, state enter and state exit, with
// the game time, for tests and the demo log. It keeps at most kMaxRecord events: when full, the
// older half is dropped, so an animator written every frame of a long run stays bounded.

#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"
#include "platform/services/AnimatorMachine.h"
#include "platform/services/StateBehaviour.h"

namespace platform {

struct AnimatorEvent {
    enum class Kind {
        SetFloat,
        SetInt,
        SetBool,
        SetTrigger,
        ResetTrigger,
        Play,
        CrossFade,
        SetSpeed,
        StateEnter,
        StateExit,
    };
    Kind kind = Kind::SetFloat;
    std::string name;        // parameter or state name; empty for SetSpeed
    float value = 0.0f;      // SetFloat value, CrossFade normalised duration, SetSpeed speed
    int intValue = 0;        // SetInt value
    bool boolValue = false;  // SetBool value
    int layer = -1;          // Play / CrossFade / StateEnter / StateExit: the layer
    double time = 0.0;       // game time, seconds
    bool known = true;       // the name was declared (with the operation's type)
};

// What a copy of an animator takes: the declared machine (state behaviours as fresh copies) and
// the speed. The copy starts from its default states, its parameters' starting values and an
// empty record.
struct AnimatorSettings {
    AnimatorMachine machine_;
    float speed_ = 1.0f;
};

class Animator : public Behaviour, private AnimatorSettings {
  public:
    // Start time "unspecified" for Play / CrossFade.
    static constexpr float kUnspecified = -std::numeric_limits<float>::infinity();
    static constexpr std::size_t kMaxRecord = std::size_t(1) << 16;

    using Settings = AnimatorSettings;
    static std::span<const SettingInfo> EditorSettings();

    Animator();
    ~Animator() override;

    // ---- declaration (the scene's controller) -------------------------------------------------
    // The declared machine. A layer declared after the animator's first update has no state
    // until Play or CrossFade gives it one; a parameter declared later starts at its starting
    // value.
    AnimatorMachine& Machine() { return machine_; }
    const AnimatorMachine& Machine() const { return machine_; }

    // The machine's declarations (see AnimatorMachine). Declaring a parameter again also sets
    // its value back to its starting value.
    void AddParameter(std::string name, AnimatorParameterType type);
    int AddLayer(std::string name) { return machine_.AddLayer(std::move(name)); }
    int LayerCount() const { return machine_.LayerCount(); }
    void AddState(std::string name, float length, int layer = 0, bool loop = true) {
        machine_.AddState(std::move(name), length, layer, loop);
    }
    void SetDefaultState(std::string_view name, int layer = 0) {
        machine_.SetDefaultState(name, layer);
    }
    void AddTransition(AnimatorTransition transition) {
        machine_.AddTransition(std::move(transition));
    }
    template <class T, class Init>
    T* AddStateBehaviour(std::string_view state, Init&& init, int layer = 0) {
        return machine_.AddStateBehaviour<T>(state, std::forward<Init>(init), layer);
    }
    template <class T>
    T* AddStateBehaviour(std::string_view state, int layer = 0) {
        return machine_.AddStateBehaviour<T>(
            state, [](T&) {}, layer);
    }
    template <class T>
    std::vector<T*> GetStateBehaviours(std::string_view state = {}) const {
        return machine_.GetStateBehaviours<T>(state);
    }

    // ---- parameters ---------------------------------------------------------------------------
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    bool HasParameter(std::string_view name, AnimatorParameterType type) const;

    // ---- states ---------------------------------------------------------------------------------
    // layer -1: the first layer that has the state.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kUnspecified);
    void CrossFade(std::string_view state, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = kUnspecified,
                   float normalizedTransitionTime = 0.0f);
    float Speed() const { return speed_; }
    void SetSpeed(float speed);

    bool HasState(std::string_view state, int layer = 0) const {
        return machine_.HasState(state, layer);
    }
    // The current state of a layer (the source while blending); empty name before the first.
    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    // The target of the blend under way; empty name when not blending.
    AnimatorStateInfo GetNextStateInfo(int layer = 0) const;
    std::string CurrentStateName(int layer = 0) const { return GetCurrentStateInfo(layer).name; }
    bool IsInTransition(int layer = 0) const;

    // Advances by `deltaTime` seconds of frame time (the AnimatorSystem calls it each frame).
    void Update(float deltaTime);

    const std::vector<AnimatorEvent>& Record() const { return record_; }
    void ClearRecord() { record_.clear(); }

  protected:
    void OnEnable() override;

  private:
    // Playback of one layer of the machine.
    struct LayerPlayback {
        int current = -1;          // state index, -1 before the first
        double currentTime = 0.0;  // seconds into the current state
        int next = -1;             // blend target, or -1
        double nextTime = 0.0;     // seconds into the blend target
        double fadeElapsed = 0.0;  // seconds of animator time into the blend
        double fadeDuration = 0.0;
    };
    struct Request {
        bool crossFade = false;
        std::string state;
        float duration = 0.0f;  // normalised, cross-fade only
        int layer = 0;
        float offset = kUnspecified;  // normalised start time
    };

    // Playback and values follow the machine's declarations, which only ever append: they grow
    // to it on use, a new layer not started, a new parameter at its starting value.
    LayerPlayback& Playing(int layer);
    const LayerPlayback& Playing(int layer) const;
    AnimatorValue* Value(std::string_view name, AnimatorParameterType type);
    const AnimatorValue* Value(std::string_view name, AnimatorParameterType type) const;
    AnimatorValue& ValueAt(int parameter);
    const AnimatorValue& ValueAt(int parameter) const;

    AnimatorStateInfo Info(int layer, int state, double time) const;
    AnimatorEvent& Append(AnimatorEvent::Kind kind, std::string_view name);
    void Enter(int layer, int state, double time);
    void Exit(int layer, int state, double time);
    void Notify(int layer, int state, double time, bool enter);
    void FinishBlend(int layer);
    void DoPlay(int layer, int state, float normalizedTime);
    void DoCrossFade(int layer, int state, float duration, float offset);
    void RunPending();
    bool ConditionsHold(const AnimatorTransition& t) const;
    void ConsumeTriggers(const AnimatorTransition& t);
    void CheckTransitions(int layer);

    friend struct SettingsAccess;

    std::vector<LayerPlayback> layers_;
    std::vector<AnimatorValue> values_;
    std::vector<AnimatorEvent> record_;
    std::vector<Request> pending_;
    int callbackDepth_ = 0;
    bool updated_ = false;
};

// Advances every enabled animator on an active object once a frame.
class AnimatorSystem : public WorldSystem {
  public:
    explicit AnimatorSystem(World&) {}
    void FrameUpdate(float deltaTime) override;
    void Register(Animator& animator);

  private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace platform
