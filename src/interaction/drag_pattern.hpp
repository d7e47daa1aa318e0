#pragma once
// The way every draggable thing in the kitchen is picked up, carried and let go, and the way
// the tap-only things (the treats that are eaten, the sprinkles) read a touch.
//
// A drag class derives from DragPattern and fills in its drop rules; the few classes that
// press, step or let go a little differently say so through the hooks below, so the pattern
// itself is written once.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/registry.hpp"

namespace game {

/// A parameterless callback list. Fired only when someone listens.
class DragNotification {
public:
    using Listener = std::function<void()>;

    /// Adds a listener; the id removes it again.
    int add(Listener l);
    void remove(int id);
    bool has_listeners() const { return !listeners_.empty(); }
    void fire() const;

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int next_id_ = 1;
};

/// The pointer's screen position turned into a world point at the depth of `depth_from`.z
/// (the classes pass their screenPoint, which stays at 0).
sk::Vec3 pointer_world(const sk::Vec3& depth_from);

/// The drop test: is (x, y) strictly inside the renderer bounds of the scene object named
/// target, read now? z plays no part; a point on an edge is outside.
bool drop_test(float x, float y, std::string_view target);
inline bool drop_test(sk::Vec3 p, std::string_view target) {
    return drop_test(p.x, p.y, target);
}

/// Plays the audio source on the named object.
void play_sound(std::string_view name);

/// Where an object pressed now goes back to when it is let go: its position, or, while a move
/// tween is carrying it (or its parent), the place that tween brings it to.
sk::Vec3 home_of(sk::Obj o);
/// Puts an object back home (a world position), allowing for a parent that is still moving.
void go_home(sk::Obj o, sk::Vec3 home);

class DragPattern : public sk::Behaviour {
public:
    sk::Vec3 screenPoint{};  // never written: its z is the conversion depth
    sk::Vec3 offset{};       // object minus pointer, taken at the press
    DragNotification ActionDownEvent;
    DragNotification ActionMoveEvent;
    DragNotification ActionUpEvent;
    sk::Vec3 pos{};  // where the object goes back to when it is let go
    int32_t i = 0;   // presses so far

    void press() final;
    void drag() final;
    void release() final;

    /// Whether a let-go puts the object back home.
    bool takes_home() const { return takes_home_; }

protected:
    /// takes_home false: the press takes no home position and the release leaves the object
    /// where it was let go.
    explicit DragPattern(bool takes_home = true) : takes_home_(takes_home) {}

    /// Runs right after the grab offset is taken, before the press is counted.
    virtual void on_grab() {}
    /// Runs after the whole press.
    virtual void on_pressed() {}
    /// The position the object is set to on a drag step, from the pointer plus the offset.
    virtual sk::Vec3 step_position(sk::Vec3 n) { return n; }
    /// The class's drop rules, with the position just set as the test point.
    virtual void drop_rules(sk::Vec3 point) = 0;
    /// The class's own stops, run after the let-go notification and before the way home.
    virtual void on_release() {}

    /// True the first time it is asked with this name during a press, false after: a rule
    /// that keeps completing while a finished tool is held plays its sound once per press.
    bool once_per_press(std::string_view effect);

private:
    bool takes_home_;
    std::vector<std::string> effects_this_press_;
};

/// A world rectangle with strict edges, tested x below the top, x above the bottom, then y.
struct TapRect {
    float min_x, max_x, min_y, max_y;
    bool contains(sk::Vec3 w) const {
        return w.x < max_x && w.x > min_x && w.y < max_y && w.y > min_y;
    }
};

/// Tap classes: only the press counts; it stores the world point of the touch in offset.
class TapPattern : public sk::Behaviour {
public:
    sk::Vec3 screenPoint{};
    sk::Vec3 offset{};  // the world point of the latest press
    DragNotification ActionDownEvent;
    DragNotification ActionMoveEvent;
    DragNotification ActionUpEvent;

    void press() final;

protected:
    /// Runs first on every press (a counter that counts every touch).
    virtual void before_tap() {}
    virtual void on_tap(sk::Vec3 world) = 0;
};

/// Registers a drag or tap class with its collider and its never-written depth field.
template <class T>
sk::ClassBuilder<T> add_touch_class(sk::Registry& r, const char* name) {
    return r.add<T>(name)
        .needs_collider()
        .touch(std::is_base_of_v<DragPattern, T> ? sk::Touch::Drag : sk::Touch::Tap)
        .field("screenPoint", static_cast<sk::Vec3 T::*>(&T::screenPoint));
}

}  // namespace game
