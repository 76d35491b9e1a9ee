#pragma once
// Event lists: calls to public operations of other objects, set in the editor and invoked by a
// component. Each call names its target object, so a call whose target has been destroyed is
// passed over, and the copy of a template re-points calls at the copied objects (RemapTargets,
// a step of copying: Settings.h).
//
// A list can be absent (never created) as well as empty; IsSet() is its plain test. Invoking an
// absent list does nothing.

#include <functional>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

class Collider;

template <class... Args>
class BasicEventList {
  public:
    BasicEventList() = default;
    static BasicEventList Absent() {
        BasicEventList e;
        e.present_ = false;
        return e;
    }

    bool IsSet() const { return present_; }
    std::size_t Count() const { return calls_.size(); }

    // A call of a member operation on a target object.
    template <class T>
    void AddListener(T& target, void (T::*method)(Args...)) {
        present_ = true;
        calls_.push_back({Ref<Object>(static_cast<Object*>(&target)),
                          [method](Object* o, Args... a) { (static_cast<T*>(o)->*method)(a...); }});
    }
    // A call bound to a target object; runs only while the target lives.
    void AddListener(Ref<Object> target, std::function<void(Object&, Args...)> call) {
        present_ = true;
        calls_.push_back(
            {target, [call = std::move(call)](Object* o, Args... a) { call(*o, a...); }});
    }
    // A call without a target object (always runs).
    void AddListener(std::function<void(Args...)> call) {
        present_ = true;
        calls_.push_back(
            {Ref<Object>(), [call = std::move(call)](Object*, Args... a) { call(a...); }});
    }
    void RemoveAllListeners() { calls_.clear(); }
    // Calls whose target is an original of a copy call its copy instead.
    void RemapTargets(const ReferenceMap& map) {
        for (Call& c : calls_) RemapReferences(c.target, map);
    }

    void Invoke(Args... args) const {
        // A call may change this list; walk a copy.
        std::vector<Call> calls = calls_;
        for (const Call& c : calls) {
            if (!c.target.IsSet())
                c.fn(nullptr, args...);
            else if (Object* o = c.target.Get())
                c.fn(o, args...);
        }
    }

  private:
    struct Call {
        Ref<Object> target;
        std::function<void(Object*, Args...)> fn;  // gets the live target, or nullptr if none
    };
    std::vector<Call> calls_;
    bool present_ = true;
};

using EventList = BasicEventList<>;
using ColliderEventList = BasicEventList<Ref<Collider>>;

}  // namespace platform
