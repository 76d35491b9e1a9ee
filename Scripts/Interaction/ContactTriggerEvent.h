#pragma once
// Turns the contacts of this object's trigger volume into event lists, for colliders that pass a
// tag and/or layer filter.
//
// - Contact begin of a passing collider, at least cooldownTime seconds of game time after the
//   last accepted one: it becomes the one current contact (replacing any other), and
//   onContactEnter then onContactEnterWithCollider fire. A rejected begin changes nothing.
// - Contact stay of any passing collider while a contact is on, when useStayEvent is set and at
//   least stayEventInterval seconds have passed since the last stay event (one interval shared
//   by all colliders): onContactStay then onContactStayWithCollider.
// - Contact end of any passing collider while a contact is on ends the contact:
//   onContactExit then onContactExitWithCollider.
// Both clocks start at -999 s, so the first begin and the first stay event pass at once. A
// collider that is missing (destroyed) never passes. Nothing is logged.

#include <cstdint>
#include <span>
#include <string>

#include "platform/core/Engine.h"

struct ContactTriggerEventSettings {
    enum class FilterMode : std::int32_t { Tag = 0, Layer = 1, TagOrLayer = 2, TagAndLayer = 3 };

    FilterMode filterMode = FilterMode::Tag;  // which tests a collider must pass
    std::string targetTag = "Player";         // tag for the tag test
    std::uint32_t targetLayer = 0;            // layer mask: bit n accepts layer n (0..31)
    float cooldownTime = 0.5f;       // seconds of game time between accepted contact begins
    bool useStayEvent = false;       // fire stay events while a contact lasts
    float stayEventInterval = 0.2f;  // seconds of game time between stay events
    platform::EventList onContactEnter;
    platform::EventList onContactStay;
    platform::EventList onContactExit;
    platform::ColliderEventList onContactEnterWithCollider;
    platform::ColliderEventList onContactStayWithCollider;
    platform::ColliderEventList onContactExitWithCollider;
};

class ContactTriggerEvent : public platform::Behaviour, public ContactTriggerEventSettings {
  public:
    using Settings = ContactTriggerEventSettings;

    static std::span<const platform::SettingInfo> EditorSettings();

    bool IsInContact() const { return isInContact; }
    platform::Ref<platform::Collider> CurrentContactCollider() const {
        return currentContactCollider;
    }

    // Fire the argument-less lists by hand: no filter, no cooldown, no state change, and the
    // collider lists stay silent.
    void TriggerEnterEvent();
    void TriggerStayEvent();
    void TriggerExitEvent();
    // Lets the next contact begin and stay event pass at once; the contact state is kept.
    void ResetCooldown();
    void SetTargetTag(std::string tag) { targetTag = std::move(tag); }
    void SetFilterMode(FilterMode mode) { filterMode = mode; }

  protected:
    void OnContactBegin(platform::Ref<platform::Collider> other) override;
    void OnContactStay(platform::Ref<platform::Collider> other) override;
    void OnContactEnd(platform::Ref<platform::Collider> other) override;

  private:
    static constexpr float kNever = -999.0f;  // seconds of game time
    bool IsValidTarget(const platform::Ref<platform::Collider>& other) const;

    float lastEnterTime = kNever;      // game time of the last accepted contact begin
    float lastStayEventTime = kNever;  // game time of the last stay event
    bool isInContact = false;
    platform::Ref<platform::Collider> currentContactCollider;
};
