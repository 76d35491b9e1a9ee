#include "platform/services/Animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {
using S = AnimatorSettings;
constexpr auto kSettings =
    SettingsTable<S>(Setting<&S::parameters_>("parameters"), Setting<&S::layers_>("layers"),
                     Setting<&S::transitions_>("transitions"), Setting<&S::speed_>("speed"));
}  // namespace

std::span<const SettingInfo> Animator::EditorSettings() {
    return kSettings;
}

Animator::Animator() = default;

Animator::~Animator() = default;

// ---- declaration -----------------------------------------------------------------------------

void Animator::AddParameter(std::string name, AnimatorParameterType type) {
    for (Parameter& p : parameters_)
        if (p.name == name) {
            p = Parameter{std::move(name), type};
            return;
        }
    parameters_.push_back(Parameter{std::move(name), type});
}

int Animator::AddLayer(std::string name) {
    layers_.push_back(Layer(std::move(name)));
    return static_cast<int>(layers_.size()) - 1;
}

void Animator::AddState(std::string name, float length, int layer, bool loop) {
    if (layer < 0 || layer >= LayerCount()) return;
    Layer& l = layers_[layer];
    if (FindState(l, name) >= 0) return;
    if (!(length > 0.0f) || !std::isfinite(length)) length = 0.0f;
    l.states.push_back(State{std::move(name), length, loop, {}});
    if (l.defaultState < 0) l.defaultState = 0;
}

void Animator::SetDefaultState(std::string_view name, int layer) {
    if (layer < 0 || layer >= LayerCount()) return;
    int s = FindState(layers_[layer], name);
    if (s >= 0) layers_[layer].defaultState = s;
}

void Animator::AddTransition(AnimatorTransition transition) {
    transitions_.push_back(std::move(transition));
}

void Animator::AttachBehaviour(std::string_view state, int layer, std::unique_ptr<StateBehaviour> b,
                               BehaviourCloner cloner, bool& attached) {
    attached = false;
    if (layer < 0 || layer >= LayerCount()) return;
    int s = FindState(layers_[layer], state);
    if (s < 0) return;
    layers_[layer].states[s].behaviours.push_back({std::move(b), cloner});
    attached = true;
}

// ---- parameters ------------------------------------------------------------------------------

Animator::Parameter* Animator::FindParameter(std::string_view name, AnimatorParameterType type) {
    for (Parameter& p : parameters_)
        if (p.name == name && p.type == type) return &p;
    return nullptr;
}

const Animator::Parameter* Animator::FindParameter(std::string_view name,
                                                   AnimatorParameterType type) const {
    for (const Parameter& p : parameters_)
        if (p.name == name && p.type == type) return &p;
    return nullptr;
}

bool Animator::HasParameter(std::string_view name, AnimatorParameterType type) const {
    return FindParameter(name, type) != nullptr;
}

AnimatorEvent& Animator::Append(AnimatorEvent::Kind kind, std::string_view name) {
    AnimatorEvent e;
    e.kind = kind;
    e.name = std::string(name);
    e.time = GetWorld().GameTimeAsDouble();
    if (record_.size() >= kMaxRecord)
        record_.erase(record_.begin(), record_.begin() + static_cast<long>(kMaxRecord / 2));
    record_.push_back(std::move(e));
    return record_.back();
}

void Animator::SetFloat(std::string_view name, float value) {
    Parameter* p = FindParameter(name, AnimatorParameterType::Float);
    if (p) p->f = value;
    AnimatorEvent& e = Append(AnimatorEvent::Kind::SetFloat, name);
    e.value = value;
    e.known = p != nullptr;
}

float Animator::GetFloat(std::string_view name) const {
    const Parameter* p = FindParameter(name, AnimatorParameterType::Float);
    return p ? p->f : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    Parameter* p = FindParameter(name, AnimatorParameterType::Int);
    if (p) p->i = value;
    AnimatorEvent& e = Append(AnimatorEvent::Kind::SetInt, name);
    e.intValue = value;
    e.known = p != nullptr;
}

int Animator::GetInteger(std::string_view name) const {
    const Parameter* p = FindParameter(name, AnimatorParameterType::Int);
    return p ? p->i : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    Parameter* p = FindParameter(name, AnimatorParameterType::Bool);
    if (p) p->b = value;
    AnimatorEvent& e = Append(AnimatorEvent::Kind::SetBool, name);
    e.boolValue = value;
    e.known = p != nullptr;
}

bool Animator::GetBool(std::string_view name) const {
    const Parameter* p = FindParameter(name, AnimatorParameterType::Bool);
    return p && p->b;
}

void Animator::SetTrigger(std::string_view name) {
    Parameter* p = FindParameter(name, AnimatorParameterType::Trigger);
    if (p) p->b = true;
    Append(AnimatorEvent::Kind::SetTrigger, name).known = p != nullptr;
}

void Animator::ResetTrigger(std::string_view name) {
    Parameter* p = FindParameter(name, AnimatorParameterType::Trigger);
    if (p) p->b = false;
    Append(AnimatorEvent::Kind::ResetTrigger, name).known = p != nullptr;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const Parameter* p = FindParameter(name, AnimatorParameterType::Trigger);
    return p && p->b;
}

void Animator::SetSpeed(float speed) {
    speed_ = speed;
    Append(AnimatorEvent::Kind::SetSpeed, {}).value = speed;
}

// ---- states ----------------------------------------------------------------------------------

int Animator::FindState(const Layer& layer, std::string_view name) const {
    for (std::size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) return static_cast<int>(i);
    return -1;
}

int Animator::FindLayerWith(std::string_view state, int layer) const {
    if (layer >= 0)
        return layer < LayerCount() && FindState(layers_[layer], state) >= 0 ? layer : -1;
    for (int l = 0; l < LayerCount(); ++l)
        if (FindState(layers_[l], state) >= 0) return l;
    return -1;
}

bool Animator::HasState(std::string_view state, int layer) const {
    return layer >= 0 && layer < LayerCount() && FindState(layers_[layer], state) >= 0;
}

AnimatorStateInfo Animator::Info(int layer, int state, double time) const {
    AnimatorStateInfo info;
    info.layer = layer;
    if (layer < 0 || layer >= LayerCount() || state < 0) return info;
    const State& s = layers_[layer].states[state];
    info.name = s.name;
    info.length = s.length;
    info.loop = s.loop;
    info.normalizedTime = s.length > 0.0f ? static_cast<float>(time / s.length) : 1.0f;
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    const Layer& l = layers_[layer];
    return Info(layer, l.current, l.currentTime);
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    const Layer& l = layers_[layer];
    return Info(layer, l.next, l.nextTime);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < LayerCount() && layers_[layer].next >= 0;
}

void Animator::Enter(int layer, int state, double time) {
    Notify(layer, state, time, true);
}

void Animator::Exit(int layer, int state, double time) {
    Notify(layer, state, time, false);
}

void Animator::Notify(int layer, int state, double time, bool enter) {
    AnimatorStateInfo info = Info(layer, state, time);
    Append(enter ? AnimatorEvent::Kind::StateEnter : AnimatorEvent::Kind::StateExit, info.name)
        .layer = layer;
    // A callback may declare more states or behaviours; the behaviours themselves never move.
    std::vector<StateBehaviour*> behaviours;
    for (const AttachedBehaviour& a : layers_[layer].states[state].behaviours)
        behaviours.push_back(a.behaviour.get());
    ++callbackDepth_;
    for (StateBehaviour* b : behaviours) {
        if (enter)
            b->OnStateEnter(*this, info, layer);
        else
            b->OnStateExit(*this, info, layer);
    }
    --callbackDepth_;
}

void Animator::FinishBlend(int layer) {
    Layer& l = layers_[layer];
    if (l.next < 0) return;
    int from = l.current;
    double fromTime = l.currentTime;
    l.current = l.next;
    l.currentTime = l.nextTime;
    l.next = -1;
    l.fadeElapsed = l.fadeDuration = 0.0;
    if (from >= 0) Exit(layer, from, fromTime);
}

static double StartTime(float normalizedTime, float length) {
    if (!std::isfinite(normalizedTime) || normalizedTime < 0.0f) return 0.0;
    return static_cast<double>(normalizedTime) * length;
}

void Animator::DoPlay(int layer, int state, float normalizedTime) {
    Layer& l = layers_[layer];
    bool unspecified = !std::isfinite(normalizedTime);
    if (unspecified && l.current == state && l.next < 0) return;
    float length = l.states[state].length;
    int from = l.current, fading = l.next;
    double fromTime = l.currentTime, fadingTime = l.nextTime;
    bool keep = from == state || fading == state;
    double keptTime = from == state ? fromTime : fadingTime;
    l.current = state;
    l.currentTime = unspecified && keep ? keptTime : StartTime(normalizedTime, length);
    l.next = -1;
    l.fadeElapsed = l.fadeDuration = 0.0;
    double startTime = l.currentTime;
    if (from >= 0 && from != state) Exit(layer, from, fromTime);
    if (fading >= 0 && fading != state) Exit(layer, fading, fadingTime);
    if (!keep) Enter(layer, state, startTime);
}

void Animator::DoCrossFade(int layer, int state, float duration, float offset) {
    if (layers_[layer].next == state && !std::isfinite(offset)) return;  // already on its way
    FinishBlend(layer);
    Layer& l = layers_[layer];
    if (l.current == state && !std::isfinite(offset)) return;
    float sourceLength = l.current >= 0 ? l.states[l.current].length : 0.0f;
    double seconds = std::isfinite(duration) && duration > 0.0f
                         ? static_cast<double>(duration) * sourceLength
                         : 0.0;
    if (l.current < 0 || l.current == state || !(seconds > 0.0)) {
        DoPlay(layer, state, std::isfinite(offset) ? offset : 0.0f);
        return;
    }
    l.next = state;
    l.nextTime = StartTime(offset, l.states[state].length);
    l.fadeElapsed = 0.0;
    l.fadeDuration = seconds;
    Enter(layer, state, l.nextTime);
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    int l = FindLayerWith(state, layer);
    AnimatorEvent& e = Append(AnimatorEvent::Kind::Play, state);
    e.layer = l;
    e.known = l >= 0;
    if (l < 0) return;
    pending_.push_back({false, std::string(state), 0.0f, l, normalizedTime});
    RunPending();
}

void Animator::CrossFade(std::string_view state, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset, float /*normalizedTransitionTime*/) {
    int l = FindLayerWith(state, layer);
    AnimatorEvent& e = Append(AnimatorEvent::Kind::CrossFade, state);
    e.value = normalizedTransitionDuration;
    e.layer = l;
    e.known = l >= 0;
    if (l < 0) return;
    pending_.push_back(
        {true, std::string(state), normalizedTransitionDuration, l, normalizedTimeOffset});
    RunPending();
}

void Animator::RunPending() {
    if (callbackDepth_ > 0) return;  // the outer call runs it once the callback returns
    while (!pending_.empty()) {
        Request r = std::move(pending_.front());
        pending_.erase(pending_.begin());
        int s = FindState(layers_[r.layer], r.state);
        if (s < 0) continue;
        if (r.crossFade)
            DoCrossFade(r.layer, s, r.duration, r.offset);
        else
            DoPlay(r.layer, s, r.offset);
    }
}

// ---- transitions and time --------------------------------------------------------------------

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const Parameter* p = nullptr;
        for (const Parameter& q : parameters_)
            if (q.name == c.parameter) p = &q;
        if (!p) return false;
        bool flag =
            p->type == AnimatorParameterType::Bool || p->type == AnimatorParameterType::Trigger;
        float number = p->type == AnimatorParameterType::Float ? p->f : static_cast<float>(p->i);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = flag && p->b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = flag && !p->b;
                break;
            case AnimatorConditionMode::Greater:
                ok = !flag && number > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = !flag && number < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = p->type == AnimatorParameterType::Int && number == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = p->type == AnimatorParameterType::Int && number != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::ConsumeTriggers(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions)
        if (Parameter* p = FindParameter(c.parameter, AnimatorParameterType::Trigger)) p->b = false;
}

void Animator::CheckTransitions(int layer) {
    Layer& l = layers_[layer];
    if (l.current < 0 || l.next >= 0) return;
    const State& current = l.states[l.current];
    float normalized =
        current.length > 0.0f ? static_cast<float>(l.currentTime / current.length) : 1.0f;
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : transitions_) {
            if (t.layer != layer) continue;
            if (pass == 0 ? !t.from.empty() : t.from != current.name) continue;
            int target = FindState(l, t.to);
            if (target < 0 || (pass == 0 && target == l.current)) continue;
            if (t.hasExitTime && normalized < t.exitTime) continue;
            if (!t.hasExitTime && t.conditions.empty()) continue;  // would fire every frame
            if (!ConditionsHold(t)) continue;
            ConsumeTriggers(t);
            pending_.push_back({true, t.to, t.duration, layer, kUnspecified});
            RunPending();
            return;
        }
    }
}

void Animator::Update(float deltaTime) {
    if (!updated_) {
        updated_ = true;
        for (int i = 0; i < LayerCount(); ++i) {
            Layer& l = layers_[i];
            if (l.current < 0 && l.defaultState >= 0) {
                l.current = l.defaultState;
                l.currentTime = 0.0;
                Enter(i, l.current, 0.0);
            }
        }
        RunPending();
    }
    double dt = static_cast<double>(deltaTime) * speed_;
    if (!std::isfinite(dt)) dt = 0.0;
    for (int i = 0; i < LayerCount(); ++i) {
        Layer& l = layers_[i];
        if (l.current >= 0) l.currentTime = std::max(0.0, l.currentTime + dt);
        if (l.next >= 0) {
            l.nextTime = std::max(0.0, l.nextTime + dt);
            if (dt > 0.0) l.fadeElapsed += dt;
            if (l.fadeElapsed >= l.fadeDuration - 1e-9) FinishBlend(i);
            RunPending();
        }
        CheckTransitions(i);
    }
}

void Animator::OnEnable() {
    GetWorld().GetSystem<AnimatorSystem>().Register(*this);
}

// ---- system ----------------------------------------------------------------------------------

void AnimatorSystem::Register(Animator& animator) {
    Ref<Animator> r(animator);
    if (std::find(animators_.begin(), animators_.end(), r) == animators_.end())
        animators_.push_back(r);
}

void AnimatorSystem::FrameUpdate(float deltaTime) {
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
    std::vector<Ref<Animator>> animators = animators_;
    for (const Ref<Animator>& r : animators)
        if (Animator* a = r.Get(); a && a->IsActiveAndEnabled()) a->Update(deltaTime);
}

}  // namespace platform
