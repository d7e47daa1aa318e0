#pragma once
// Tapping the creamed cupcake scatters the chosen sprinkles on it, one bit per tap.

#include <cstdint>
#include <vector>

#include "interaction/drag_pattern.hpp"

namespace game {

class sprinkle_scrip : public TapPattern {
public:
    /// Where a tap lands on the cream.
    static const TapRect kCream;

    std::vector<sk::Obj> Items;  // one template per kind of sprinkles
    int32_t i = 0;               // taps so far, on the cream or not

protected:
    void before_tap() override { ++i; }
    void on_tap(sk::Vec3 world) override;
};

}  // namespace game
