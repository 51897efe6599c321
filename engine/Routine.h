// Routines: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   Routine Door::open() {
//       co_await Wait::seconds(0.5f);       // scaled time
//       co_await slide();                    // nested: runs now, resumes us in its last step
//       co_await Wait::until([&] { return done_; });
//   }
//   startRoutine(open());                   // first step runs at once
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

class Component;

// Anything that finishes later (a load, a download): a routine can wait on it.
class PendingOperation {
public:
    virtual ~PendingOperation() = default;
    virtual bool isDone() const = 0;
};

enum class WaitKind : uint8_t { None, NextFrame, Seconds, RealSeconds, Until, Operation, EndOfFrame, Child };

struct WaitSpec {
    WaitKind kind = WaitKind::None;
    int frame = 0;                  // frame the wait began in; resumption is never in that same frame
    bool duringEndOfFrame = false;  // began inside the end-of-frame phase: waits for the next one
    double target = 0.0;            // for timed waits
    std::function<bool()> until;
    const PendingOperation* op = nullptr;
    std::shared_ptr<const PendingOperation> keep;
};

class Routine {
public:
    struct promise_type {
        WaitSpec wait;
        std::coroutine_handle<promise_type> parent;
        std::coroutine_handle<promise_type> child;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // Frames come from a per-thread pool of freed frames, so routines started every frame
        // (a list measuring its rows) allocate nothing once the pool holds their sizes.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }

    // Awaiting a routine runs it as a child; the parent continues when the child ends.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    Handle h_;
};

struct Routine::ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.h_ || child.h_.done(); }
    bool await_suspend(Handle parent);
    void await_resume() {
        if (child.h_ && child.h_.promise().error) std::rethrow_exception(child.h_.promise().error);
    }
};

inline Routine::ChildAwaiter Routine::operator co_await() && {
    return ChildAwaiter{std::move(*this)};
}

// What a routine can wait for.
struct WaitAwaiter {
    WaitSpec spec;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

struct Wait {
    static WaitAwaiter nextFrame();
    static WaitAwaiter seconds(float s);      // scaled time
    static WaitAwaiter realSeconds(float s);  // real time, whatever the time scale
    static WaitAwaiter until(std::function<bool()> condition);
    static WaitAwaiter endOfFrame();
    // The caller keeps op alive until it is done.
    static WaitAwaiter operation(const PendingOperation& op);
    static WaitAwaiter operation(std::shared_ptr<const PendingOperation> op);
};

// A started routine. Copyable; stopping a finished or stopped routine does nothing.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    bool isRunning() const;
    explicit operator bool() const { return id_ != 0; }

private:
    uint64_t id_ = 0;
};

// The scheduler of all routines.
class Routines {
public:
    // Starts r owned by owner: its first step runs now. Refused (error logged, empty handle) when
    // the owner is missing or not active in the hierarchy.
    static RoutineHandle start(Component* owner, Routine r);
    static void stop(RoutineHandle h);
    static void stopAll(const Component* owner);
    static size_t runningCount();
    static size_t runningCount(const Component* owner);

    // Frame loop phases.
    static void resumeFrame();
    static void resumeEndOfFrame();
    static void clearAll();
};
