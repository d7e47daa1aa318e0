#pragma once
// "candy_freezn": the candy on its stick is carried into the freezer, frozen behind the glass
// door and let out again for painting.

#include <string>

#include "interaction/step_hints.hpp"
#include "platform/behaviour.hpp"

namespace game {

class candy_freezn : public sk::Behaviour, public StepHints {
public:
    void start() override;
    void update() override;

    void frd();
    void down();
    void cdf();
    void next();
    void stick_cg(const std::string& s);

    sk::Routine wait();
};

}  // namespace game
