/*
 * Plays a declared state machine layer by layer, records what happens and calls state behaviours.
 * Play, CrossFade and fired transitions become queued requests, which RunPending hands to DoPlay
 * or DoCrossFade; those change the layer's playback and report enters and exits through Notify.
 * While a callback runs, callbackDepth_ holds the queue back, so a Play made there cannot alter a
 * switch that is half done. Update enters default states once, then for each layer advances time,
 * ends a finished blend and checks transitions, in that order.
 */
#include "platform/services/Animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {
using S = AnimatorSettings;
constexpr auto kSettings =
    SettingsTable<S>(Setting<&S::machine_>("machine"), Setting<&S::speed_>("speed"));
}  // namespace

std::span<const SettingInfo> Animator::EditorSettings() {
    return kSettings;
}

Animator::Animator() = default;

Animator::~Animator() = default;

// ---- playback of the declarations ------------------------------------------------------------

Animator::LayerPlayback& Animator::Playing(int layer) {
    // Layers can be declared at any time, so the list catches up on use. Growing may move the
    // elements: a reference taken here must not be used after a callback that could have declared
    // a layer. The index itself is not checked.
    if (layers_.size() < static_cast<std::size_t>(LayerCount())) layers_.resize(LayerCount());
    return layers_[layer];
}

const Animator::LayerPlayback& Animator::Playing(int layer) const {
    // A const reader cannot grow the list, so a layer without playback yet reads as this shared
    // one, whose current and next are both -1.
    static const LayerPlayback notStarted;
    return static_cast<std::size_t>(layer) < layers_.size() ? layers_[layer] : notStarted;
}

AnimatorValue& Animator::ValueAt(int parameter) {
    // Starting values are appended in declaration order, which keeps values_[i] paired with
    // Parameters()[i]. With three parameters declared and one value stored, asking for any of them
    // adds entries 1 and 2.
    const auto& declared = machine_.Parameters();
    while (values_.size() < declared.size()) values_.push_back(declared[values_.size()].start);
    return values_[parameter];
}

const AnimatorValue& Animator::ValueAt(int parameter) const {
    // Falls back to the declared start, the same answer the growing overload would give.
    return static_cast<std::size_t>(parameter) < values_.size()
               ? values_[parameter]
               : machine_.Parameters()[parameter].start;
}

// Null stands for both an undeclared name and one declared with another type; the setters and
// getters rely on this single test.
AnimatorValue* Animator::Value(std::string_view name, AnimatorParameterType type) {
    const int i = machine_.FindParameter(name, type);
    return i >= 0 ? &ValueAt(i) : nullptr;
}

const AnimatorValue* Animator::Value(std::string_view name, AnimatorParameterType type) const {
    const int i = machine_.FindParameter(name, type);
    return i >= 0 ? &ValueAt(i) : nullptr;
}

void Animator::AddParameter(std::string name, AnimatorParameterType type) {
    const int i = machine_.AddParameter(std::move(name), type);
    // Resets only a value that already has a slot. Otherwise ValueAt creates it later from the
    // same start, and writing here would be out of range.
    if (static_cast<std::size_t>(i) < values_.size()) values_[i] = machine_.Parameters()[i].start;
}

// ---- parameters ------------------------------------------------------------------------------

bool Animator::HasParameter(std::string_view name, AnimatorParameterType type) const {
    return machine_.FindParameter(name, type) >= 0;
}

// Callers fill in the fields that belong to their kind through the returned reference, which is
// valid only until the next Append. Dropping half the record at once keeps the front erase rare:
// at 65536 events the oldest 32768 go, and the next drop comes 32768 appends later.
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
    AnimatorValue* p = Value(name, AnimatorParameterType::Float);
    if (p) p->f = value;
    AnimatorEvent& e = Append(AnimatorEvent::Kind::SetFloat, name);
    e.value = value;
    e.known = p != nullptr;
}

float Animator::GetFloat(std::string_view name) const {
    const AnimatorValue* p = Value(name, AnimatorParameterType::Float);
    return p ? p->f : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    AnimatorValue* p = Value(name, AnimatorParameterType::Int);
    if (p) p->i = value;
    AnimatorEvent& e = Append(AnimatorEvent::Kind::SetInt, name);
    e.intValue = value;
    e.known = p != nullptr;
}

int Animator::GetInteger(std::string_view name) const {
    const AnimatorValue* p = Value(name, AnimatorParameterType::Int);
    return p ? p->i : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    AnimatorValue* p = Value(name, AnimatorParameterType::Bool);
    if (p) p->b = value;
    AnimatorEvent& e = Append(AnimatorEvent::Kind::SetBool, name);
    e.boolValue = value;
    e.known = p != nullptr;
}

bool Animator::GetBool(std::string_view name) const {
    const AnimatorValue* p = Value(name, AnimatorParameterType::Bool);
    return p && p->b;
}

// Triggers and bools share the field b; the type passed to Value keeps SetBool from touching a
// trigger and SetTrigger from touching a bool.
void Animator::SetTrigger(std::string_view name) {
    AnimatorValue* p = Value(name, AnimatorParameterType::Trigger);
    if (p) p->b = true;
    Append(AnimatorEvent::Kind::SetTrigger, name).known = p != nullptr;
}

void Animator::ResetTrigger(std::string_view name) {
    AnimatorValue* p = Value(name, AnimatorParameterType::Trigger);
    if (p) p->b = false;
    Append(AnimatorEvent::Kind::ResetTrigger, name).known = p != nullptr;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const AnimatorValue* p = Value(name, AnimatorParameterType::Trigger);
    return p && p->b;
}

// Any value is stored as given, even NaN; Update turns a step that is not finite into 0.
void Animator::SetSpeed(float speed) {
    speed_ = speed;
    Append(AnimatorEvent::Kind::SetSpeed, {}).value = speed;
}

// ---- states ----------------------------------------------------------------------------------

AnimatorStateInfo Animator::Info(int layer, int state, double time) const {
    AnimatorStateInfo info;
    info.layer = layer;
    // The early result carries no state name, which is how callers recognise a layer that has not
    // started or is not blending.
    if (layer < 0 || layer >= LayerCount() || state < 0) return info;
    const AnimatorMachine::State& s = machine_.GetLayer(layer).states[state];
    info.name = s.name;
    info.length = s.length;
    info.loop = s.loop;
    // Not wrapped for looping states: 6 s into a 4 s state gives 1.5. A state of zero length
    // counts as finished, which also avoids the division.
    info.normalizedTime = s.length > 0.0f ? static_cast<float>(time / s.length) : 1.0f;
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    const LayerPlayback& l = Playing(layer);
    return Info(layer, l.current, l.currentTime);
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    const LayerPlayback& l = Playing(layer);
    return Info(layer, l.next, l.nextTime);
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < LayerCount() && Playing(layer).next >= 0;
}

void Animator::Enter(int layer, int state, double time) {
    Notify(layer, state, time, true);
}

void Animator::Exit(int layer, int state, double time) {
    Notify(layer, state, time, false);
}

// Records the event before calling the behaviours, so anything they record follows it. The state's
// time is passed in because on an exit the layer's playback has already moved on.
void Animator::Notify(int layer, int state, double time, bool enter) {
    AnimatorStateInfo info = Info(layer, state, time);
    Append(enter ? AnimatorEvent::Kind::StateEnter : AnimatorEvent::Kind::StateExit, info.name)
        .layer = layer;
    // A callback may declare more states or behaviours; the behaviours themselves never move.
    std::vector<StateBehaviour*> behaviours;
    for (const AttachedStateBehaviour& a : machine_.GetLayer(layer).states[state].behaviours)
        if (StateBehaviour* b = a.Get()) behaviours.push_back(b);
    // A counter rather than a flag, so a Notify nested inside a callback does not release the
    // queue when it ends.
    ++callbackDepth_;
    for (StateBehaviour* b : behaviours) {
        if (enter)
            b->OnStateEnter(*this, info, layer);
        else
            b->OnStateExit(*this, info, layer);
    }
    --callbackDepth_;
}

// Makes the blend target current, then exits the old source. The target gets no enter here, having
// had it when the blend began. The switch is complete before Exit, so the callback sees the new
// current state; the source's time is saved first for its exit.
void Animator::FinishBlend(int layer) {
    LayerPlayback& l = Playing(layer);
    if (l.next < 0) return;
    int from = l.current;
    double fromTime = l.currentTime;
    l.current = l.next;
    l.currentTime = l.nextTime;
    l.next = -1;
    l.fadeElapsed = l.fadeDuration = 0.0;
    if (from >= 0) Exit(layer, from, fromTime);
}

// Converts a normalised start to seconds: 0.25 of a 4 s state is 1 s. The unspecified value is
// negative infinity, so it yields 0, as do NaN and negative numbers.
static double StartTime(float normalizedTime, float length) {
    if (!std::isfinite(normalizedTime) || normalizedTime < 0.0f) return 0.0;
    return static_cast<double>(normalizedTime) * length;
}

void Animator::DoPlay(int layer, int state, float normalizedTime) {
    LayerPlayback& l = Playing(layer);
    bool unspecified = !std::isfinite(normalizedTime);
    if (unspecified && l.current == state && l.next < 0) return;
    float length = machine_.GetLayer(layer).states[state].length;
    int from = l.current, fading = l.next;
    double fromTime = l.currentTime, fadingTime = l.nextTime;
    // A state that already plays gets no second enter, and without a start time its clock carries
    // on. With A at 2 s blending to B at 0.5 s, Play(B) exits A and leaves B at 0.5 s, while
    // Play(A) exits B and leaves A at 2 s.
    bool keep = from == state || fading == state;
    double keptTime = from == state ? fromTime : fadingTime;
    l.current = state;
    l.currentTime = unspecified && keep ? keptTime : StartTime(normalizedTime, length);
    l.next = -1;
    l.fadeElapsed = l.fadeDuration = 0.0;
    // Copied because an exit callback may declare a layer and move the storage behind l.
    double startTime = l.currentTime;
    if (from >= 0 && from != state) Exit(layer, from, fromTime);
    if (fading >= 0 && fading != state) Exit(layer, fading, fadingTime);
    if (!keep) Enter(layer, state, startTime);
}

void Animator::DoCrossFade(int layer, int state, float duration, float offset) {
    // Has to come before FinishBlend, which would cut short the very blend that should run on.
    if (Playing(layer).next == state && !std::isfinite(offset)) return;  // already on its way
    FinishBlend(layer);
    // Looked up only now, since the exit callback in FinishBlend may have moved the layer list.
    LayerPlayback& l = Playing(layer);
    if (l.current == state && !std::isfinite(offset)) return;
    const std::vector<AnimatorMachine::State>& states = machine_.GetLayer(layer).states;
    float sourceLength = l.current >= 0 ? states[l.current].length : 0.0f;
    // The duration is a share of the source's length, not the target's: 0.5 from a 3 s state is
    // 1.5 s. A duration that is not finite or not positive, or a source of zero length, gives 0
    // and so an immediate switch below.
    double seconds = std::isfinite(duration) && duration > 0.0f
                         ? static_cast<double>(duration) * sourceLength
                         : 0.0;
    // Without a source, without blend time, or when the current state is restarted at a given
    // offset, there is nothing to blend.
    if (l.current < 0 || l.current == state || !(seconds > 0.0)) {
        DoPlay(layer, state, std::isfinite(offset) ? offset : 0.0f);
        return;
    }
    l.next = state;
    l.nextTime = StartTime(offset, states[state].length);
    l.fadeElapsed = 0.0;
    l.fadeDuration = seconds;
    // Comes last because callbacks may declare states or layers and so invalidate l and states.
    Enter(layer, state, l.nextTime);
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    int l = machine_.FindLayerWith(state, layer);
    // The event is completed before RunPending, since the switches made there append events of
    // their own and may move this one.
    AnimatorEvent& e = Append(AnimatorEvent::Kind::Play, state);
    e.layer = l;
    e.known = l >= 0;
    if (l < 0) return;
    pending_.push_back(Request{
        .crossFade = false, .state = std::string(state), .layer = l, .offset = normalizedTime});
    RunPending();
}

void Animator::CrossFade(std::string_view state, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset, float /*normalizedTransitionTime*/) {
    int l = machine_.FindLayerWith(state, layer);
    AnimatorEvent& e = Append(AnimatorEvent::Kind::CrossFade, state);
    e.value = normalizedTransitionDuration;
    e.layer = l;
    e.known = l >= 0;
    if (l < 0) return;
    pending_.push_back(Request{.crossFade = true,
                               .state = std::string(state),
                               .duration = normalizedTransitionDuration,
                               .layer = l,
                               .offset = normalizedTimeOffset});
    RunPending();
}

void Animator::RunPending() {
    // Requests run in the order queued, including those that callbacks add meanwhile.
    if (callbackDepth_ > 0) return;  // the outer call runs it once the callback returns
    while (!pending_.empty()) {
        // Moved out and erased before it runs, because a callback may push to pending_ and
        // relocate its elements.
        Request r = std::move(pending_.front());
        pending_.erase(pending_.begin());
        int s = machine_.FindState(r.layer, r.state);
        if (s < 0) continue;
        if (r.crossFade)
            DoCrossFade(r.layer, s, r.duration, r.offset);
        else
            DoPlay(r.layer, s, r.offset);
    }
}

// ---- transitions and time --------------------------------------------------------------------

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    // An empty condition list holds, which lets a transition with only an exit time fire.
    for (const AnimatorCondition& c : t.conditions) {
        const int i = machine_.FindParameter(c.parameter);
        if (i < 0) return false;
        const AnimatorParameterType type = machine_.Parameters()[i].type;
        const AnimatorValue& v = ValueAt(i);
        // Modes must suit the parameter's type, or the condition fails: If and IfNot take bools
        // and triggers, Greater and Less take floats and ints, Equals and NotEqual take ints only.
        // An int of 3 passes Greater with threshold 2.5.
        bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        float number = type == AnimatorParameterType::Float ? v.f : static_cast<float>(v.i);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = flag && v.b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = flag && !v.b;
                break;
            case AnimatorConditionMode::Greater:
                ok = !flag && number > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = !flag && number < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = type == AnimatorParameterType::Int && number == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = type == AnimatorParameterType::Int && number != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Conditions on other parameter types are left alone, as Value returns null for them; a bool keeps
// its value after the transition fires.
void Animator::ConsumeTriggers(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions)
        if (AnimatorValue* v = Value(c.parameter, AnimatorParameterType::Trigger)) v->b = false;
}

void Animator::CheckTransitions(int layer) {
    const LayerPlayback& l = Playing(layer);
    if (l.current < 0 || l.next >= 0) return;
    const AnimatorMachine::State& current = machine_.GetLayer(layer).states[l.current];
    // Time keeps growing past the length, so an exit time once reached stays reached while time
    // runs forward: 0.9 of a 2 s state holds from 1.8 s on, and 2.5 waits for two and a half
    // passes.
    float normalized =
        current.length > 0.0f ? static_cast<float>(l.currentTime / current.length) : 1.0f;
    // Pass 0 takes the transitions with an empty `from`, which apply in any state; pass 1 takes
    // those naming the current state.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : machine_.Transitions()) {
            if (t.layer != layer) continue;
            if (pass == 0 ? !t.from.empty() : t.from != current.name) continue;
            int target = machine_.FindState(layer, t.to);
            if (target < 0 || (pass == 0 && target == l.current)) continue;
            if (t.hasExitTime && normalized < t.exitTime) continue;
            if (!t.hasExitTime && t.conditions.empty()) continue;  // would fire every frame
            if (!ConditionsHold(t)) continue;
            // Cleared before the switch, so callbacks already see the trigger unset, and so does a
            // later layer checked in the same update.
            ConsumeTriggers(t);
            pending_.push_back(
                Request{.crossFade = true, .state = t.to, .duration = t.duration, .layer = layer});
            // Callbacks run in here may grow the machine or the layer list and invalidate t,
            // current and l, so the function returns without touching them again.
            RunPending();
            return;
        }
    }
}

void Animator::Update(float deltaTime) {
    // Happens once, and only for layers still without a state, so an earlier Play or CrossFade
    // wins over the default.
    if (!updated_) {
        updated_ = true;
        for (int i = 0; i < LayerCount(); ++i) {
            LayerPlayback& l = Playing(i);
            const int defaultState = machine_.GetLayer(i).defaultState;
            if (l.current < 0 && defaultState >= 0) {
                l.current = defaultState;
                l.currentTime = 0.0;
                Enter(i, l.current, 0.0);
            }
        }
        // Requests made by the enter callbacks wait until every layer has been given its default
        // state.
        RunPending();
    }
    // A speed of 0.5 turns a 0.02 s frame into a 0.01 s step.
    double dt = static_cast<double>(deltaTime) * speed_;
    if (!std::isfinite(dt)) dt = 0.0;
    for (int i = 0; i < LayerCount(); ++i) {
        LayerPlayback& l = Playing(i);
        // Clamped at the start only; there is no upper limit. During a blend the source keeps
        // advancing along with the target.
        if (l.current >= 0) l.currentTime = std::max(0.0, l.currentTime + dt);
        if (l.next >= 0) {
            l.nextTime = std::max(0.0, l.nextTime + dt);
            if (dt > 0.0) l.fadeElapsed += dt;
            // The margin absorbs rounding in the running sum: ten additions of 0.1 in double give
            // 0.9999999999999999, which would otherwise cost a 1 s blend an extra frame. Steps
            // that are not positive leave the blend's progress where it was.
            if (l.fadeElapsed >= l.fadeDuration - 1e-9) FinishBlend(i);
            // Runs what the exit callback asked for before transitions are checked, so the check
            // sees the resulting state.
            RunPending();
        }
        CheckTransitions(i);
    }
}

// Runs on every enable, which is why Register ignores an animator it already holds. Disabling does
// not unregister; FrameUpdate skips inactive animators instead.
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
    // Drops references whose animator has been destroyed.
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
    // Iterates over a copy because an update may enable another animator and so grow animators_;
    // that one first advances next frame. Each reference is tested again in the loop, as an
    // earlier update may have destroyed or disabled its animator.
    std::vector<Ref<Animator>> animators = animators_;
    for (const Ref<Animator>& r : animators)
        if (Animator* a = r.Get(); a && a->IsActiveAndEnabled()) a->Update(deltaTime);
}

}  // namespace platform
