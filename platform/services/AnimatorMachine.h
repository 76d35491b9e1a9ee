#pragma once
// The declared animation state machine, what the editor's controller asset holds: parameters by
// name and type with the values an animator starts from, layers, states with their lengths in
// seconds, transitions between states, and state behaviours on states. It plays nothing: an
// Animator plays one, and keeps its own playback state (current states, times, parameter values).
//
// Layer 0, "Base Layer", exists from the start; a layer's first state is its default until
// SetDefaultState names another. A parameter declared again under its name replaces the earlier
// one (type and starting value); a state declared again on its layer is ignored. Declarations
// only ever append, so the index of a layer, a state or a parameter stays valid.
//
// Copying a machine copies every declaration and gives each state behaviour a fresh copy of its
// own, made by the engine's copy rule (Settings.h: the same settings, fresh run state), so the
// machine is a plain value: an animator that copies it shares nothing with the original.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Settings.h"
#include "platform/services/StateBehaviour.h"

namespace platform {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

// The value of one parameter, in the field of its type; bool and trigger (set or not) share `b`.
struct AnimatorValue {
    float f = 0.0f;
    int i = 0;
    bool b = false;
};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    AnimatorValue start{};  // the value an animator starts with
};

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

// Scenes write these with designated initialisers; every member has an initialiser ({} for the
// empty ones), so that those left out take their default without a warning.
struct AnimatorTransition {
    std::string from;  // source state; empty for any state
    std::string to;    // target state
    std::vector<AnimatorCondition> conditions{};
    bool hasExitTime = false;  // wait until the source state reaches exitTime
    float exitTime = 1.0f;     // normalised time of the source state (1 = its end)
    float duration = 0.0f;     // normalised: a share of the source state's length
    int layer = 0;
};

// A state behaviour owned by its state. Copying it makes a fresh behaviour of the same type with
// the same settings.
class AttachedStateBehaviour {
  public:
    using Cloner = StateBehaviour* (*)(const StateBehaviour&);
    using Remapper = void (*)(StateBehaviour&, const ReferenceMap&);

    AttachedStateBehaviour(std::unique_ptr<StateBehaviour> behaviour, Cloner cloner,
                           Remapper remapper)
        : behaviour_(std::move(behaviour)), cloner_(cloner), remapper_(remapper) {}
    AttachedStateBehaviour(const AttachedStateBehaviour& other)
        : behaviour_(other.behaviour_ && other.cloner_ ? other.cloner_(*other.behaviour_)
                                                       : nullptr),
          cloner_(other.cloner_),
          remapper_(other.remapper_) {}
    AttachedStateBehaviour(AttachedStateBehaviour&&) noexcept = default;
    AttachedStateBehaviour& operator=(const AttachedStateBehaviour& other) {
        if (this != &other) *this = AttachedStateBehaviour(other);
        return *this;
    }
    AttachedStateBehaviour& operator=(AttachedStateBehaviour&&) noexcept = default;

    StateBehaviour* Get() const { return behaviour_.get(); }
    // The references among the behaviour's settings, pointed into a copied hierarchy.
    void RemapReferences(const ReferenceMap& map) {
        if (behaviour_ && remapper_) remapper_(*behaviour_, map);
    }

  private:
    std::unique_ptr<StateBehaviour> behaviour_;
    Cloner cloner_ = nullptr;
    Remapper remapper_ = nullptr;
};

class AnimatorMachine {
  public:
    struct State {
        std::string name;
        float length = 0.0f;  // seconds at speed 1, never negative
        bool loop = true;
        std::vector<AttachedStateBehaviour> behaviours{};
    };
    struct Layer {
        std::string name;
        std::vector<State> states{};
        int defaultState = -1;  // index into states; -1 while the layer has none
    };

    AnimatorMachine();

    // ---- declaration --------------------------------------------------------------------------
    // Gives the parameter's index.
    int AddParameter(std::string name, AnimatorParameterType type);
    // A new layer; gives its index.
    int AddLayer(std::string name);
    // Length in seconds at speed 1; negative or not finite counts as 0. Nothing happens for a
    // layer out of range or a name the layer already has.
    void AddState(std::string name, float length, int layer = 0, bool loop = true);
    void SetDefaultState(std::string_view name, int layer = 0);
    void AddTransition(AnimatorTransition transition);
    // Attaches a new state behaviour of type T to a state; `init` sets it up. The machine owns
    // it. Gives nullptr (and adds nothing) when the layer has no such state.
    template <class T, class Init>
    T* AddStateBehaviour(std::string_view state, Init&& init, int layer = 0);

    // The references among the state behaviours' settings, pointed into a copied hierarchy (a
    // step of copying: Settings.h).
    void RemapReferences(const ReferenceMap& map);

    // ---- reading --------------------------------------------------------------------------------
    int LayerCount() const { return static_cast<int>(layers_.size()); }
    // The layer of that index, which must exist.
    const Layer& GetLayer(int layer) const { return layers_[layer]; }
    const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
    const std::vector<AnimatorTransition>& Transitions() const { return transitions_; }
    // The state behaviours of type T on a state (all states when `state` is empty).
    template <class T>
    std::vector<T*> GetStateBehaviours(std::string_view state = {}) const;

    // Index of the parameter of that name (and type); -1 when none is declared.
    int FindParameter(std::string_view name) const;
    int FindParameter(std::string_view name, AnimatorParameterType type) const;
    // Index of the state on a layer; -1 when the layer does not exist or has no such state.
    int FindState(int layer, std::string_view name) const;
    // The layer to play a state on: `layer` itself when it has the state, for layer -1 the first
    // layer that has it; -1 when there is none.
    int FindLayerWith(std::string_view state, int layer) const;
    bool HasState(std::string_view state, int layer = 0) const {
        return FindState(layer, state) >= 0;
    }

  private:
    bool Attach(std::string_view state, int layer, AttachedStateBehaviour behaviour);

    std::vector<AnimatorParameter> parameters_;
    std::vector<Layer> layers_;
    std::vector<AnimatorTransition> transitions_;
};

// ---- templates -------------------------------------------------------------------------------

template <class T, class Init>
T* AnimatorMachine::AddStateBehaviour(std::string_view state, Init&& init, int layer) {
    static_assert(std::is_base_of_v<StateBehaviour, T>, "state behaviours derive StateBehaviour");
    auto b = std::make_unique<T>();
    T* raw = b.get();
    init(*raw);
    ValidateSettings(*raw, state);
    // The engine's one copy rule (Settings.h): a new behaviour with the same settings.
    AttachedStateBehaviour attached(std::move(b), &CopyAs<T, StateBehaviour>,
                                    &RemapAs<T, StateBehaviour>);
    return Attach(state, layer, std::move(attached)) ? raw : nullptr;
}

template <class T>
std::vector<T*> AnimatorMachine::GetStateBehaviours(std::string_view state) const {
    std::vector<T*> out;
    for (const Layer& l : layers_)
        for (const State& s : l.states)
            if (state.empty() || s.name == state)
                for (const AttachedStateBehaviour& a : s.behaviours)
                    if (auto* t = dynamic_cast<T*>(a.Get())) out.push_back(t);
    return out;
}

}  // namespace platform
