#pragma once
// Time-sliced routines on C++20 coroutines.
//
// A routine is a member function returning Routine that co_awaits WaitSeconds{s} (seconds of game
// time) or WaitFrame{}. Behaviour::StartRoutine runs its first step at once, up to its first wait,
// and returns a RoutineHandle. Timing:
//   - a frame wait resumes in the next frame;
//   - a timed wait of s seconds begun at game time T resumes in the first later frame whose game
//     time has reached T + s, so it lasts at least one frame even for s <= 0;
//   - due routines resume after the frame updates and before the late frame updates, in the
//     order in which they suspended.
// A stopped routine runs no further step; stopping an ended one does nothing. A routine ends with
// its behaviour and never resumes into a destroyed one. The scheduler owns the coroutine frame.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace platform {

class RoutineScheduler;

class Routine {
  public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        std::uint64_t id = 0;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    // A routine never started is destroyed with its Routine object.
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Identifies one started routine. Unset until a start; the plain test is IsSet().
struct RoutineHandle {
    std::uint64_t id = 0;
    bool IsSet() const { return id != 0; }
    void Reset() { id = 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// Suspends the routine for `seconds` of game time.
struct WaitSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Suspends the routine until the next frame.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace platform
