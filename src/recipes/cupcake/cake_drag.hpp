#pragma once
// The batter scene's ingredient bars, each carried onto its pack, and the blender "blender1",
// held in the bowl until the batter is smooth.

#include "interaction/drag_pattern.hpp"

namespace game {

class cakeDrag : public DragPattern {
public:
    /// The rolling pin "R" gives up its Drag and rolls away, and tween "15" plays.
    void rollercomp();

protected:
    void on_grab() override;
    sk::Vec3 step_position(sk::Vec3 n) override;
    void drop_rules(sk::Vec3 point) override;
    void on_release() override;
};

}  // namespace game
