#pragma once
// The batter scene's ingredient packs, poured into the bowl by dragging them into it. A pack
// let go outside the bowl stays where it was let go.

#include "interaction/drag_pattern.hpp"

namespace game {

class Dragebowl1 : public DragPattern {
public:
    Dragebowl1() : DragPattern(false) {}

    /// Completion of every layer a pour grows: sparkles "sp" and the sound "t".
    void s() { layer_done(); }
    /// The same, for tween completions that outlive the pack's class.
    static void layer_done();

protected:
    void on_grab() override;
    void drop_rules(sk::Vec3 point) override;
};

}  // namespace game
