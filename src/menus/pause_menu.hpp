#pragma once
// The two pause menus a step scene can carry: the fan-out menu (Pause_Menu_New, with the press
// dispatcher Pause_Menu_Get_Name on each of its buttons) and the panel menu (Paused_Menu).
// Neither stops the scene; both leave it only after a short delay.

#include <string>

#include "platform/behaviour.hpp"

namespace game {

class Pause_Menu_New : public sk::Behaviour {
public:
    /// The pause button sits on the right: home opens to its left.
    bool Right = false;

    void pause();
    void close();
    void home();
    void restart();
    void back();
    void rate();
    void facebook();

    sk::Routine w_home();
    sk::Routine w_restart();
    sk::Routine w_back();
    sk::Routine w_rate();

    static constexpr float kDelay = 0.5f;
    /// Where the fanned-out buttons rest: home one step beside the pause button, then restart,
    /// back, rate and close a step apart below it. A step leaves 0.12 between 0.8-unit buttons.
    static constexpr float kFanStep = 0.92f;
    static constexpr float kHomeX = kFanStep, kRestartY = -kFanStep, kBackY = -2 * kFanStep,
                           kRateY = -3 * kFanStep, kCloseY = -4 * kFanStep;
};

class Pause_Menu_Get_Name : public sk::Behaviour {
public:
    std::string name;

    void press() override;
};

class Paused_Menu : public sk::Behaviour {
public:
    void Paused_Fun();
    void Resume_Fun();
    void Home_Fun();
    void Back_Fun();
    void Restart_Fun();
    void Social_Buttons(int32_t button);

    sk::Routine Facebook_Page();
    sk::Routine G_Plus_Page();
    sk::Routine More_Page();

    static constexpr float kDelay = 1.0f;
    static constexpr float kLinkDelay = 0.5f;

private:
    sk::Routine load_later(std::string scene);
    sk::Routine load_later(int build_index);
    sk::Routine open_later(std::string url);
    void switch_panel(float scale, const char* ease, bool open);
};

}  // namespace game
