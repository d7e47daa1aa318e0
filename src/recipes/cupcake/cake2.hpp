#pragma once
// "cupcake1": the batter goes from the bowl into the mould's four cups, the mould goes into the
// oven, the timer knob bakes the cakes, and the mould comes out for the toppings.

#include "platform/behaviour.hpp"
#include "interaction/step_hints.hpp"

namespace game {

class cake2 : public sk::Behaviour, public StepHints {
public:
    void start() override;
    void update() override;

    void fin();
    void ovnin();
    void moddr();
    void modfun();
    void bowlmove();
    void dorbtn();
    /// The timer knob's button. (The controller has no collider, so no pointer press reaches
    /// this through the object itself.)
    void press() override;
    void s1();
    void next();

    /// The four pours from the bowl into the mould.
    sk::Routine w();
    /// The oven door opens and the mould may be carried.
    sk::Routine mov();
    /// The baking, from the knob to the mould coming out.
    sk::Routine c();
    sk::Routine wait();
};

}  // namespace game
