#pragma once
// The world's routine scheduler: owns every started coroutine frame until it ends or is stopped.
// Resume cost per frame is proportional to the routines that are due (a frame-wait list and a
// min-heap of timed waits), not to all waiting routines.

#include <cstdint>
#include <queue>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

class World;

class RoutineScheduler {
  public:
    explicit RoutineScheduler(World& world) : world_(world) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Takes the routine for the behaviour `owner` and gives its handle; Begin runs its first
    // step. The two are apart so that the owner can record the handle before that step, which
    // may stop the routine.
    RoutineHandle Add(Routine routine, Handle owner);
    void Begin(RoutineHandle handle);
    void Stop(RoutineHandle handle);
    // Stops it only if it is a routine of the behaviour `owner`.
    void Stop(RoutineHandle handle, Handle owner);
    bool IsRunning(RoutineHandle handle) const { return entries_.count(handle.id) != 0; }
    std::size_t RunningCount() const { return entries_.size(); }

    // Frame step 5: resumes the routines whose waits are over.
    void ResumeDue();
    // Ends every routine (world tear-down).
    void Clear();

    // Called by the awaiters from inside the suspending routine.
    void SuspendForSeconds(std::uint64_t id, float seconds);
    void SuspendForFrame(std::uint64_t id);

  private:
    enum class State { Running, Waiting };
    struct Entry {
        Routine::Handle coroutine;
        Handle owner;
        State state = State::Running;
        bool stopRequested = false;
        std::uint64_t waitSeq = 0;  // sequence number of the current wait
    };
    struct Wait {
        double due;  // game time at which a timed wait ends
        std::uint64_t seq;
        std::uint64_t id;
        std::uint64_t frame;  // frame in which the routine suspended
        bool operator>(const Wait& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };

    void Resume(std::uint64_t id);
    void Finish(std::uint64_t id);

    World& world_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::vector<Wait> frameWaits_;
    std::priority_queue<Wait, std::vector<Wait>, std::greater<Wait>> timedWaits_;
    std::vector<Wait> due_;       // reused each frame
    std::vector<Wait> heldBack_;  // reused each frame: timed waits begun in this frame
    // Routine ids are unique in the process, so a handle never names a routine of another world.
    static std::uint64_t nextId_;
    std::uint64_t nextSeq_ = 1;
};

}  // namespace platform
