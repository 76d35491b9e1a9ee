/*
 * Stores declarations in vectors and finds them again by name, with linear searches that give an
 * index or -1 when nothing matches. AddParameter and AddState search first, which keeps parameter
 * names unique, and state names unique within a layer. Setting a default state and attaching a
 * behaviour look the state up the same way, so the state must be declared before either has an
 * effect.
 */
#include "platform/services/AnimatorMachine.h"

#include <cmath>

namespace platform {

AnimatorMachine::AnimatorMachine() {
    layers_.push_back(Layer{.name = "Base Layer"});
}

int AnimatorMachine::AddParameter(std::string name, AnimatorParameterType type) {
    if (const int i = FindParameter(name); i >= 0) {
        // The slot is reused, so its index stays good; the starting value goes back to zero or
        // false, as only name and type are given here.
        parameters_[i] = AnimatorParameter{.name = std::move(name), .type = type};
        return i;
    }
    parameters_.push_back(AnimatorParameter{.name = std::move(name), .type = type});
    return static_cast<int>(parameters_.size()) - 1;
}

int AnimatorMachine::AddLayer(std::string name) {
    layers_.push_back(Layer{.name = std::move(name)});
    return LayerCount() - 1;
}

void AnimatorMachine::AddState(std::string name, float length, int layer, bool loop) {
    if (layer < 0 || layer >= LayerCount() || FindState(layer, name) >= 0) return;
    // The negated comparison also catches NaN, for which > is false.
    if (!(length > 0.0f) || !std::isfinite(length)) length = 0.0f;
    Layer& l = layers_[layer];
    l.states.push_back(State{.name = std::move(name), .length = length, .loop = loop});
    if (l.defaultState < 0) l.defaultState = 0;
}

void AnimatorMachine::SetDefaultState(std::string_view name, int layer) {
    const int s = FindState(layer, name);
    if (s >= 0) layers_[layer].defaultState = s;
}

void AnimatorMachine::AddTransition(AnimatorTransition transition) {
    // Names and layer are stored unchecked, so a transition may be declared before its states.
    transitions_.push_back(std::move(transition));
}

bool AnimatorMachine::Attach(std::string_view state, int layer, AttachedStateBehaviour behaviour) {
    const int s = FindState(layer, state);
    if (s < 0) return false;
    layers_[layer].states[s].behaviours.push_back(std::move(behaviour));
    return true;
}

int AnimatorMachine::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorMachine::FindParameter(std::string_view name, AnimatorParameterType type) const {
    const int i = FindParameter(name);
    return i >= 0 && parameters_[i].type == type ? i : -1;
}

int AnimatorMachine::FindState(int layer, std::string_view name) const {
    if (layer < 0 || layer >= LayerCount()) return -1;
    const std::vector<State>& states = layers_[layer].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorMachine::FindLayerWith(std::string_view state, int layer) const {
    // A given layer is never swapped for another: a state missing there gives -1 even when another
    // layer has it.
    if (layer >= 0) return FindState(layer, state) >= 0 ? layer : -1;
    for (int l = 0; l < LayerCount(); ++l)
        if (FindState(l, state) >= 0) return l;
    return -1;
}

void AnimatorMachine::RemapReferences(const ReferenceMap& map) {
    for (Layer& l : layers_)
        for (State& s : l.states)
            for (AttachedStateBehaviour& a : s.behaviours) a.RemapReferences(map);
}

}  // namespace platform
