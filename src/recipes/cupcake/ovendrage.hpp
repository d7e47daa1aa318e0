#pragma once
// The two things carried in the baking scene: the bowl onto the mould, the mould into the oven.

#include "interaction/drag_pattern.hpp"

namespace game {

class ovendrage : public DragPattern {
public:
    /// Puts the bowl upright and slides it back to the middle of the counter.
    void bol();
    /// Does nothing; kept for the scenes that bind it.
    void d() {}

protected:
    void drop_rules(sk::Vec3 point) override;
};

}  // namespace game
