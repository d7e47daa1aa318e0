#pragma once
// Timed sequences as C++20 coroutines.
//
//   sk::Routine wait() { particles("sn").play(); co_await sk::seconds(1.5); load_scene(...); }
//   start_routine(wait());
//
// A started routine runs at once up to its first wait. It belongs to the behaviour that started
// it and is destroyed, never resumed, when that behaviour or its object goes away.
// g++ 12 mis-handles co_await of aggregates with destructors and co_await inside ?: — the
// awaiters below have constructors; write waits in if/else.

#include <coroutine>
#include <exception>

namespace sk {

class Behaviour;

class Routine {
public:
    struct promise_type {
        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    /// Hands the coroutine over to the scheduler.
    std::coroutine_handle<promise_type> release() {
        auto h = h_;
        h_ = {};
        return h;
    }

private:
    std::coroutine_handle<promise_type> h_;
};

/// Waits until the frame whose accumulated time reaches now + s (always at least one frame).
struct seconds {
    explicit seconds(double s) : duration(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
    double duration;
};

/// Waits for the next frame.
struct next_frame {
    next_frame() {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

}  // namespace sk
