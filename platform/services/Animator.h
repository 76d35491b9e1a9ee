#pragma once
// The animation state machine of a character or prop (a behaviour), and the system that
// advances every animator once a frame (AnimatorSystem, after the routines resume).
//
// The scene declares the machine (what the editor's controller asset holds): parameters by name
// and type, layers, states with their lengths in seconds, transitions between states, and state
// behaviours on states. Layer 0 exists from the start; a layer's first state is its default,
// entered in the animator's first update unless Play or CrossFade chose a state before.
//
// Parameters: SetFloat / SetInteger / SetBool / SetTrigger / ResetTrigger write, the getters
// read. A name that is not declared, or is declared with another type, is left alone and reads
// as 0 / false; the write is still recorded, marked unknown. A trigger stays set until a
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

#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"
#include "platform/services/StateBehaviour.h"

namespace platform {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

enum class AnimatorConditionMode {
    If,        // bool true, or trigger set
    IfNot,     // bool false, or trigger not set
    Greater,   // float or int above threshold
    Less,      // float or int below threshold
    Equals,    // int equal to threshold
    NotEqual,  // int not equal to threshold
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    std::string from;  // source state; empty for any state
    std::string to;    // target state
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;  // wait until the source state reaches exitTime
    float exitTime = 1.0f;     // normalised time of the source state (1 = its end)
    float duration = 0.0f;     // normalised: a share of the source state's length
    int layer = 0;
};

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

namespace detail {

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type;
    float f = 0.0f;
    int i = 0;
    bool b = false;  // bool value, or trigger set
};

// A state behaviour on a state, owned. A copy holds a copy of the behaviour made by the engine's
// rule (Settings.h), so each animator's behaviours serve that animator alone.
struct AttachedStateBehaviour {
    using Copier = StateBehaviour* (*)(const StateBehaviour&);
    std::unique_ptr<StateBehaviour> behaviour;
    Copier copy = nullptr;

    AttachedStateBehaviour(std::unique_ptr<StateBehaviour> b, Copier c)
        : behaviour(std::move(b)), copy(c) {}
    AttachedStateBehaviour(const AttachedStateBehaviour& o)
        : behaviour(o.behaviour && o.copy ? o.copy(*o.behaviour) : nullptr), copy(o.copy) {}
    AttachedStateBehaviour& operator=(const AttachedStateBehaviour& o) {
        if (this != &o) *this = AttachedStateBehaviour(o);
        return *this;
    }
    AttachedStateBehaviour(AttachedStateBehaviour&&) noexcept = default;
    AttachedStateBehaviour& operator=(AttachedStateBehaviour&&) noexcept = default;
};

struct AnimatorState {
    std::string name;
    float length = 0.0f;
    bool loop = true;
    std::vector<AttachedStateBehaviour> behaviours;
};

// A layer: what the scene declares (name, states, default state) and where its playback stands.
// A copy takes the declaration and starts playback afresh.
struct AnimatorLayer {
    std::string name;
    std::vector<AnimatorState> states;
    int defaultState = -1;
    // Playback.
    int current = -1;
    double currentTime = 0.0;  // seconds into the current state
    int next = -1;             // blend target, or -1
    double nextTime = 0.0;
    double fadeElapsed = 0.0;
    double fadeDuration = 0.0;

    explicit AnimatorLayer(std::string n) : name(std::move(n)) {}
    AnimatorLayer(const AnimatorLayer& o)
        : name(o.name), states(o.states), defaultState(o.defaultState) {}
    AnimatorLayer& operator=(const AnimatorLayer& o) {
        if (this != &o) *this = AnimatorLayer(o);
        return *this;
    }
    AnimatorLayer(AnimatorLayer&&) noexcept = default;
    AnimatorLayer& operator=(AnimatorLayer&&) noexcept = default;
};

}  // namespace detail

template <>
inline constexpr bool kHoldsNoReferences<detail::AnimatorParameter> = true;
template <>
inline constexpr bool kHoldsNoReferences<detail::AnimatorLayer> = true;
template <>
inline constexpr bool kHoldsNoReferences<AnimatorTransition> = true;

// The declared machine (parameters with their values, layers, states, transitions, state
// behaviours) and the speed: what a copy of an animator takes. The copy starts from its default
// states and with an empty record.
struct AnimatorSettings {
    std::vector<detail::AnimatorParameter> parameters_;
    std::vector<detail::AnimatorLayer> layers_{detail::AnimatorLayer("Base Layer")};
    std::vector<AnimatorTransition> transitions_;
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
    void AddParameter(std::string name, AnimatorParameterType type);
    // A new layer; gives its index.
    int AddLayer(std::string name);
    int LayerCount() const { return static_cast<int>(layers_.size()); }
    // Adds a state to a layer (the layer's first state is its default). Length in seconds at
    // speed 1; negative counts as 0.
    void AddState(std::string name, float length, int layer = 0, bool loop = true);
    void SetDefaultState(std::string_view name, int layer = 0);
    void AddTransition(AnimatorTransition transition);
    // Attaches a new state behaviour of type T to a state; `init` sets it up. The animator owns
    // it. Gives nullptr (and adds nothing) when the layer has no such state.
    template <class T, class Init>
    T* AddStateBehaviour(std::string_view state, Init&& init, int layer = 0);
    template <class T>
    T* AddStateBehaviour(std::string_view state, int layer = 0) {
        return AddStateBehaviour<T>(
            state, [](T&) {}, layer);
    }
    // The state behaviours of type T on a state (all states when `state` is empty).
    template <class T>
    std::vector<T*> GetStateBehaviours(std::string_view state = {}) const;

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

    bool HasState(std::string_view state, int layer = 0) const;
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
    using Parameter = detail::AnimatorParameter;
    using BehaviourCloner = detail::AttachedStateBehaviour::Copier;
    using AttachedBehaviour = detail::AttachedStateBehaviour;
    using State = detail::AnimatorState;
    using Layer = detail::AnimatorLayer;
    struct Request {
        bool crossFade;
        std::string state;
        float duration;
        int layer;
        float offset;
    };

    Parameter* FindParameter(std::string_view name, AnimatorParameterType type);
    const Parameter* FindParameter(std::string_view name, AnimatorParameterType type) const;
    int FindState(const Layer& layer, std::string_view name) const;
    int FindLayerWith(std::string_view state, int layer) const;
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
    void AttachBehaviour(std::string_view state, int layer, std::unique_ptr<StateBehaviour> b,
                         BehaviourCloner cloner, bool& attached);

    friend struct SettingsAccess;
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

// ---- templates -------------------------------------------------------------------------------

template <class T, class Init>
T* Animator::AddStateBehaviour(std::string_view state, Init&& init, int layer) {
    static_assert(std::is_base_of_v<StateBehaviour, T>, "state behaviours derive StateBehaviour");
    auto b = std::make_unique<T>();
    T* raw = b.get();
    init(*raw);
    ValidateSettings(*raw, state);
    BehaviourCloner cloner = [](const StateBehaviour& s) -> StateBehaviour* {
        return CopyWithSettings(static_cast<const T&>(s)).release();
    };
    bool attached = false;
    AttachBehaviour(state, layer, std::move(b), cloner, attached);
    return attached ? raw : nullptr;
}

template <class T>
std::vector<T*> Animator::GetStateBehaviours(std::string_view state) const {
    std::vector<T*> out;
    for (const Layer& l : layers_)
        for (const State& s : l.states)
            if (state.empty() || s.name == state)
                for (const AttachedBehaviour& a : s.behaviours)
                    if (auto* t = dynamic_cast<T*>(a.behaviour.get())) out.push_back(t);
    return out;
}

}  // namespace platform
