#pragma once
// The slice mixing scene's ingredient packs, poured into the bowl by dragging them into it.

#include "interaction/drag_pattern.hpp"

namespace game {

class Dragebowl : public DragPattern {
public:
    /// Completion of every layer that a pour grows: sparkles "sp" and the sound "mg".
    void f() { pour_done(); }
    /// The same, for tween completions that outlive the pack's class.
    static void pour_done();

protected:
    void drop_rules(sk::Vec3 point) override;
};

}  // namespace game
