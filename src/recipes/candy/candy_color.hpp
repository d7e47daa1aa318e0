#pragma once
// "candy_color": the candy the child built comes back, and is coloured in three fixed steps,
// green, white, red. Each step's bottle unlocks its push button; a push fades the colour in,
// and a little later the next bottle unlocks. Which buttons are enabled is the whole progress.

#include <string>

#include "interaction/step_hints.hpp"
#include "platform/behaviour.hpp"

namespace game {

class candy_color : public sk::Behaviour, public StepHints {
public:
    void start() override;
    void update() override;

    void g();
    void w();
    void m();
    void push1();
    void push2();
    void push3();
    void next();
    void shap_cg(const std::string& s);

    /// The end of each colour, 2.5 s after its push.
    sk::Routine ps1();
    sk::Routine ps2();
    sk::Routine ps3();
    /// On through the loading scene to the stick (level 6).
    sk::Routine wait();

private:
    void next_bottle(const char* push, const char* bottle, const char* done_bottle,
                     const char* hint);
};

}  // namespace game
