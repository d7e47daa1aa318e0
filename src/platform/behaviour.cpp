/*
 * Passes a behaviour's routine calls to the engine that attached it, doing nothing before that,
 * and lets the two awaitable waits schedule the suspended coroutine with whichever engine is
 * current.
 */
#include "platform/behaviour.hpp"

#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace sk {

const std::string& Behaviour::class_name() const {
    static const std::string none;
    return desc_ ? desc_->name : none;
}

void Behaviour::start_routine(Routine r) {
    if (engine_) engine_->start_routine(this, std::move(r));
}

void Behaviour::stop_routines() {
    if (engine_) engine_->stop_routines(this);
}

void seconds::await_suspend(std::coroutine_handle<> h) const {
    Engine::current()->schedule_wait(h, duration);
}

void next_frame::await_suspend(std::coroutine_handle<> h) const {
    Engine::current()->schedule_next_frame(h);
}

}  // namespace sk
