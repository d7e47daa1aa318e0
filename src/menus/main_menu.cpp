#include "menus/main_menu.hpp"

#include "ads/ad_sdk.hpp"
#include "ads/mediation.hpp"
#include "game_state/level_table.hpp"
#include "menus/links.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/services/parental_gate.hpp"
#include "platform/services/settings.hpp"
#include "platform/tween.hpp"

namespace game {

namespace {

/// The switch shows whether access mode is on.
void show_access(sk::Obj button) {
    if (button) button.sprite().set(sk::engine().access.on() ? "access_on" : "access_off");
}

}  // namespace

void MainMenu::start() {
    sk::find("sound").audio().play();
    show_access(sk::engine().try_find("access"));
}

void MainMenu::update() {
    // The consent button is there while consent is given and gone while it is unknown or
    // refused; the in-between states leave it as it is.
    const sk::ConsentStatus status = ad_sdk().current_consent_status();
    if (status == sk::ConsentStatus::Consented)
        revokeConsent.set_active(true);
    else if (status == sk::ConsentStatus::Unknown || status == sk::ConsentStatus::Denied)
        revokeConsent.set_active(false);
}

void MainMenu::play() {
    go_to_level(1);
}

void MainMenu::moregames() {
    open_link(link_settings().MakerPageUrl);
}

void MainMenu::privacy() {
    open_link(link_settings().PrivacyPolicyUrl);
}

void MainMenu::access_mode() {
    // How the game is played is a grown-up's choice; it is kept for the next start.
    after_grown_up(sk::ParentalGate::kAccessMode, [] {
        sk::Access& access = sk::engine().access;
        access.set_on(!access.on());
        sk::prefs().set_int(sk::kAccessModePref, access.on() ? 1 : 0);
        show_access(sk::engine().try_find("access"));
    });
}

void MainMenu::Remove_Cons() {
    if (!Mediation::Instance) {
        sk::log_error("MainMenu: no ad wrapper to revoke consent with");
        return;
    }
    // Consent is a grown-up's choice, and so is taking it back.
    after_grown_up(sk::ParentalGate::kAdSettings, [] {
        if (Mediation::Instance) Mediation::Instance->RevokeConsent();
    });
}

void ExitDialog::slide(float x, bool menu_buttons_on) {
    sk::tw::move_to(sk::find("ExitDialog"),
                    {{"x", x}, {"time", 0.5f}, {"easetype", std::string("easeOutBack")}});
    for (const char* name : {"play", "more_games", "privacy", "access"})
        sk::find(name).button().enabled = menu_buttons_on;
}

void ExitDialog::update() {
    // Each press slides it in again, toward the same end (a held key is one press).
    if (sk::input().back_held) slide(0.0f, false);
}

void ExitDialog::YesBtn() {
    open_link(link_settings().StorePageUrlB);
    slide(-10.0f, true);
}

void ExitDialog::NoBtn() {
    sk::quit(0);
}

void ExitDialog::XBtn() {
    slide(-10.0f, true);
}

static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<MainMenu>("MainMenu")
        .field("revokeConsent", &MainMenu::revokeConsent)
        .op("play", &MainMenu::play)
        .op("moregames", &MainMenu::moregames)
        .op("privacy", &MainMenu::privacy)
        .op("access_mode", &MainMenu::access_mode)
        .op("Remove_Cons", &MainMenu::Remove_Cons);
    r.add<ExitDialog>("ExitDialog")
        .op("YesBtn", &ExitDialog::YesBtn)
        .op("NoBtn", &ExitDialog::NoBtn)
        .op("XBtn", &ExitDialog::XBtn);
});

}  // namespace game
