/*
 * Filters the contact callbacks of a trigger volume and passes the accepted ones on to event
 * lists. The three callbacks share isInContact: a begin sets it, a stay needs it and an end clears
 * it. Begin and stay each have a clock of their own that limits how often they fire. State is
 * updated before a list is invoked, so listeners that query the component see the new state.
 */
#include "Interaction/ContactTriggerEvent.h"

#include "platform/services/Collider.h"

using namespace platform;

namespace {
using S = ContactTriggerEventSettings;
constexpr auto kSettings = platform::SettingsTable<S>(
    platform::Setting<&S::filterMode>("filterMode", "Filter Settings"),
    platform::Setting<&S::targetTag>("targetTag"),
    platform::Setting<&S::targetLayer>("targetLayer"),
    platform::Setting<&S::cooldownTime>("cooldownTime", "Trigger Settings",
                                        "接触判定のクールダウン時間（秒）", platform::AtLeast(0)),
    platform::Setting<&S::useStayEvent>("useStayEvent", "",
                                        "trueの場合、接触中（Stay）のコールバックも使用する"),
    platform::Setting<&S::stayEventInterval>(
        "stayEventInterval", "", "Stay中のイベント発火間隔（秒）", platform::AtLeast(0)),
    platform::Setting<&S::onContactEnter>("onContactEnter", "Events"),
    platform::Setting<&S::onContactStay>("onContactStay"),
    platform::Setting<&S::onContactExit>("onContactExit"),
    platform::Setting<&S::onContactEnterWithCollider>("onContactEnterWithCollider",
                                                      "Events with Collider Info"),
    platform::Setting<&S::onContactStayWithCollider>("onContactStayWithCollider"),
    platform::Setting<&S::onContactExitWithCollider>("onContactExitWithCollider"));
}  // namespace

std::span<const platform::SettingInfo> ContactTriggerEvent::EditorSettings() {
    return kSettings;
}

// The filter settings are read at each callback, so a change through SetFilterMode or SetTargetTag
// also decides which stay and end callbacks count for a contact already on.
bool ContactTriggerEvent::IsValidTarget(const Ref<Collider>& other) const {
    const Collider* c = other.Get();
    if (!c) return false;
    const SceneObject& o = c->GetSceneObject();
    // The layer test reads one bit of the mask: with targetLayer 80 (bits 4 and 6), layer 6 gives
    // 80 >> 6 = 1 and passes, while layer 5 gives 80 >> 5 = 2, whose lowest bit is 0. A mask of 0
    // passes no layer.
    const bool tag = o.CompareTag(targetTag);
    // SceneObject keeps layers in 0..31, so the shift stays inside the mask.
    const bool layer = (targetLayer >> static_cast<unsigned>(o.Layer())) & 1u;
    switch (filterMode) {
        case FilterMode::Tag:
            return tag;
        case FilterMode::Layer:
            return layer;
        case FilterMode::TagOrLayer:
            return tag || layer;
        case FilterMode::TagAndLayer:
            return tag && layer;
    }
    // Reached only when filterMode holds a number outside the four modes; no collider passes then.
    return false;
}

void ContactTriggerEvent::OnContactBegin(Ref<Collider> other) {
    if (!IsValidTarget(other)) return;
    const float now = GameTime();
    // With a cooldown of 0.5 and the last accepted begin at 10.0, a begin at 10.4 is dropped and
    // one at 10.5 is accepted. Dropped begins do not prolong the wait.
    if (now - lastEnterTime < cooldownTime) return;
    currentContactCollider = other;
    lastEnterTime = now;
    isInContact = true;
    if (onContactEnter.IsSet()) onContactEnter.Invoke();
    if (onContactEnterWithCollider.IsSet()) onContactEnterWithCollider.Invoke(other);
}

void ContactTriggerEvent::OnContactStay(Ref<Collider> other) {
    // A collider whose begin fell within the cooldown gets no stay events unless some contact is
    // on.
    if (!useStayEvent || !IsValidTarget(other) || !isInContact) return;
    const float now = GameTime();
    // A new contact does not reset this clock: with an interval of 0.2 and the last stay event at
    // 5.0, a contact begun at 5.1 has its first stay event no earlier than 5.2.
    if (now - lastStayEventTime < stayEventInterval) return;
    lastStayEventTime = now;
    if (onContactStay.IsSet()) onContactStay.Invoke();
    if (onContactStayWithCollider.IsSet()) onContactStayWithCollider.Invoke(other);
}

void ContactTriggerEvent::OnContactEnd(Ref<Collider> other) {
    if (!IsValidTarget(other) || !isInContact) return;
    // Cleared before the lists fire, so an exit listener that needs the collider must take it from
    // the argument of onContactExitWithCollider.
    currentContactCollider = Ref<Collider>();
    isInContact = false;
    if (onContactExit.IsSet()) onContactExit.Invoke();
    if (onContactExitWithCollider.IsSet()) onContactExitWithCollider.Invoke(other);
}

void ContactTriggerEvent::TriggerEnterEvent() {
    if (onContactEnter.IsSet()) onContactEnter.Invoke();
}

void ContactTriggerEvent::TriggerStayEvent() {
    if (onContactStay.IsSet()) onContactStay.Invoke();
}

void ContactTriggerEvent::TriggerExitEvent() {
    if (onContactExit.IsSet()) onContactExit.Invoke();
}

// At game time 0 the elapsed time comes out as 999, so cooldowns and intervals of up to 999
// seconds are passed.
void ContactTriggerEvent::ResetCooldown() {
    lastEnterTime = kNever;
    lastStayEventTime = kNever;
}
