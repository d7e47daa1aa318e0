#pragma once
// "cuptoping": the baked cake gets its paper cup, its cream and its sprinkles, then goes to the
// table to be eaten.

#include <cstdint>
#include <string>

#include "platform/behaviour.hpp"
#include "interaction/step_hints.hpp"

namespace game {

class cuptuping : public sk::Behaviour, public StepHints {
public:
    void update() override;

    /// The paper-cup bar sweeps once, so the child sees every cup.
    void AutoScroll();
    void cup_cg(const std::string& c);
    void cup_bar(const std::string& cr);
    void crembtn();
    void iccream_cg(const std::string& b);
    void creff();
    void top();
    void sprinkle_cg(const std::string& s);
    void Sprinkless(int32_t selelct);
    void sf();
    void nof();
    void eat5();

    sk::Routine wait();
};

}  // namespace game
