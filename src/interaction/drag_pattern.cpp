#include "interaction/drag_pattern.hpp"

#include <algorithm>

#include "platform/engine.hpp"

namespace game {

int DragNotification::add(Listener l) {
    int id = next_id_++;
    listeners_.emplace_back(id, std::move(l));
    return id;
}

void DragNotification::remove(int id) {
    std::erase_if(listeners_, [id](const auto& p) { return p.first == id; });
}

void DragNotification::fire() const {
    if (listeners_.empty()) return;
    // A listener may add or remove listeners: call the ones there were when the fire began.
    auto now = listeners_;
    for (auto& [id, fn] : now)
        if (fn) fn();
}

sk::Vec3 pointer_world(const sk::Vec3& depth_from) {
    const sk::Vec2 px = sk::input().pointer;
    return sk::camera().screen_to_world({px.x, px.y, depth_from.z});
}

bool drop_test(float x, float y, std::string_view target) {
    sk::engine().access.asked(target);  // access mode carries a piece to what it asks about
    const sk::Rect b = sk::find(target).bounds();
    return b.contains_strict(x, y);
}

void play_sound(std::string_view name) {
    sk::find(name).audio().play();
}

void DragPattern::press() {
    effects_this_press_.clear();
    const sk::Obj self = object();
    const sk::Vec3 p = self.position();
    const sk::Vec3 w = pointer_world(screenPoint);
    offset = p - w;
    on_grab();
    ++i;
    sk::input().cursor_visible = true;
    ActionDownEvent.fire();
    if (takes_home_) pos = home_of(self);
    on_pressed();
}

void DragPattern::drag() {
    const sk::Obj self = object();
    const sk::Vec3 n = step_position(pointer_world(screenPoint) + offset);
    self.set_position(n);
    drop_rules(n);
    ActionMoveEvent.fire();
}

void DragPattern::release() {
    sk::input().cursor_visible = true;
    ActionUpEvent.fire();
    on_release();
    if (takes_home_) go_home(object(), pos);
}

bool DragPattern::once_per_press(std::string_view effect) {
    if (std::find(effects_this_press_.begin(), effects_this_press_.end(), effect) !=
        effects_this_press_.end())
        return false;
    effects_this_press_.emplace_back(effect);
    return true;
}

// A tool caught while it slides in calls its resting place home, not the spot the slide had
// reached: let go, it goes where the slide was taking it, never back to half-way.
sk::Vec3 home_of(sk::Obj o) {
    auto& tweens = sk::engine().tweens;
    return tweens.moving(o.id()) ? tweens.resting_position(o.id()) : o.position();
}

void go_home(sk::Obj o, sk::Vec3 home) {
    auto& tweens = sk::engine().tweens;
    const sk::Obj parent = o.parent();
    if (parent && tweens.moving(parent.id()))
        // Its parent is still on its way: set it so that it is home once the parent has come.
        o.set_local_position(tweens.resting_matrix(parent.id()).inverse().apply(home));
    else
        o.set_position(home);
}

void TapPattern::press() {
    before_tap();
    offset = pointer_world(screenPoint);
    on_tap(offset);
}

}  // namespace game
