#pragma once
// The main menu: play, more games, privacy, the access-mode switch, the consent button, and the
// exit dialog that the Back key slides in.

#include "platform/behaviour.hpp"

namespace game {

class MainMenu : public sk::Behaviour {
public:
    /// The consent-revocation button, shown while consent is given.
    sk::Obj revokeConsent;

    void start() override;
    void update() override;

    void play();
    void moregames();
    void privacy();
    /// The access-mode switch, behind the parental gate.
    void access_mode();
    void Remove_Cons();
};

class ExitDialog : public sk::Behaviour {
public:
    void update() override;

    void YesBtn();
    void NoBtn();
    void XBtn();

private:
    /// Slides the dialog to world x and switches the menu's buttons the other way.
    void slide(float x, bool menu_buttons_on);
};

}  // namespace game
