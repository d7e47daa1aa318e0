#pragma once
// "candy_stick": the coloured candy comes back, a panel of sticks sweeps by, and the stick the
// child picks goes under the candy and is kept for the freezer and the painting.

#include <string>

#include "platform/behaviour.hpp"

namespace game {

class candy_stick : public sk::Behaviour {
public:
    void start() override;
    void update() override;

    void stick_cg(const std::string& s);
    void next();

    /// Sparkle, then on through the loading scene to the freezer (level 7).
    sk::Routine wait();
};

}  // namespace game
