#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/World.h"

namespace platform {

void WaitSeconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->SuspendForSeconds(h.promise().id, seconds);
}

void WaitFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->SuspendForFrame(h.promise().id);
}

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineHandle RoutineScheduler::Add(Routine routine, Handle owner) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    std::uint64_t id = nextId_++;
    h.promise().scheduler = this;
    h.promise().id = id;
    entries_.emplace(id, Entry{h, owner, State::Waiting});
    return {id};
}

void RoutineScheduler::Begin(RoutineHandle handle) {
    auto it = entries_.find(handle.id);
    if (it != entries_.end() && it->second.waitSeq == 0) Resume(handle.id);
}

std::uint64_t RoutineScheduler::nextId_ = 1;

void RoutineScheduler::Stop(RoutineHandle handle, Handle owner) {
    auto it = entries_.find(handle.id);
    if (it != entries_.end() && it->second.owner == owner) Stop(handle);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    auto it = entries_.find(handle.id);
    if (it == entries_.end()) return;
    if (it->second.state == State::Running) {
        // Stopped from inside its own step: it ends when that step suspends.
        it->second.stopRequested = true;
        return;
    }
    Finish(handle.id);
}

void RoutineScheduler::Clear() {
    for (auto& [id, e] : entries_) e.coroutine.destroy();
    entries_.clear();
    frameWaits_.clear();
    timedWaits_ = {};
}

void RoutineScheduler::SuspendForSeconds(std::uint64_t id, float seconds) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    // A wait of NaN seconds would never come due and, on top of the heap, would hold back every
    // later timed wait: it counts as a wait of 0, which lasts one frame.
    const double s = std::isnan(seconds) ? 0.0 : static_cast<double>(seconds);
    Wait w{world_.GameTimeAsDouble() + s, nextSeq_++, id, world_.FrameCount()};
    it->second.waitSeq = w.seq;
    timedWaits_.push(w);
}

void RoutineScheduler::SuspendForFrame(std::uint64_t id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    Wait w{0.0, nextSeq_++, id, world_.FrameCount()};
    it->second.waitSeq = w.seq;
    frameWaits_.push_back(w);
}

void RoutineScheduler::Resume(std::uint64_t id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    Object* owner = detail::Resolve(it->second.owner);
    if (!owner) {
        Finish(id);
        return;
    }
    it->second.state = State::Running;
    Routine::Handle h = it->second.coroutine;
    // The step runs as a callback of its behaviour: the world will not destroy that behaviour
    // immediately while it runs.
    World::Deliver(*static_cast<Component*>(owner), [h](Component&) { h.resume(); });
    // The step may have started or stopped other routines: look the entry up again.
    it = entries_.find(id);
    if (it == entries_.end()) return;
    if (h.done() || it->second.stopRequested) {
        Finish(id);
        return;
    }
    it->second.state = State::Waiting;
}

void RoutineScheduler::Finish(std::uint64_t id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    Routine::Handle h = it->second.coroutine;
    entries_.erase(it);
    h.destroy();
}

void RoutineScheduler::ResumeDue() {
    const std::uint64_t frame = world_.FrameCount();
    const double now = world_.GameTimeAsDouble();
    due_.clear();
    // Frame waits begun in an earlier frame are due; those begun this frame wait on.
    std::size_t keep = 0;
    for (const Wait& w : frameWaits_) {
        if (w.frame < frame)
            due_.push_back(w);
        else
            frameWaits_[keep++] = w;
    }
    frameWaits_.resize(keep);
    heldBack_.clear();
    while (!timedWaits_.empty() && timedWaits_.top().due <= now) {
        Wait w = timedWaits_.top();
        timedWaits_.pop();
        if (w.frame < frame)
            due_.push_back(w);
        else
            heldBack_.push_back(w);
    }
    for (const Wait& w : heldBack_) timedWaits_.push(w);
    std::sort(due_.begin(), due_.end(), [](const Wait& a, const Wait& b) { return a.seq < b.seq; });
    // Routines resumed here suspend into frameWaits_ and timedWaits_, never into due_.
    for (const Wait& w : due_) {
        auto it = entries_.find(w.id);
        if (it == entries_.end() || it->second.waitSeq != w.seq ||
            it->second.state != State::Waiting)
            continue;  // stopped, or waiting on a later wait
        Resume(w.id);
    }
}

}  // namespace platform
