#pragma once
// The base of every game class. Hooks are called by the engine in the order of the frame:
// awake (object created), start (before the first update), update, press / drag / release
// (pointer on the object's collider), on_destroy.

#include <string>

#include "platform/object.hpp"
#include "platform/routine.hpp"

namespace sk {

struct ClassDesc;

class Behaviour {
public:
    virtual ~Behaviour() = default;

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void press() {}
    virtual void drag() {}
    virtual void release() {}
    virtual void on_destroy() {}

    /// The object this behaviour is attached to.
    Obj object() const { return Obj(engine_, owner_); }
    const std::string& class_name() const;
    /// True once removed (it gets no more callbacks).
    bool removed() const { return removed_; }
    bool enabled = true;

    /// Starts a routine owned by this behaviour; it runs at once to its first wait.
    void start_routine(Routine r);
    /// Ends every routine this behaviour started.
    void stop_routines();

    // Set by the engine when the behaviour is attached.
    Engine* engine_ = nullptr;
    ObjectId owner_;
    const ClassDesc* desc_ = nullptr;
    bool started_ = false;
    bool removed_ = false;
};

}  // namespace sk
