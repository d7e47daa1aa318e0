/*
 * Runs two separate pause menus. In the fan-out menu, pause() spreads the buttons and close()
 * gathers them again, while Pause_Menu_Get_Name turns a press into a menu call by the name of the
 * pressed object. In the panel menu, switch_panel() scales one background and swaps which of two
 * buttons works. Scene changes and most links go through routines that wait first and then act.
 */
#include "menus/pause_menu.hpp"

#include "menus/links.hpp"
#include "menus/small_effects.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/tween.hpp"

namespace game {

// --- the fan-out menu ---------------------------------------------------------------------

void Pause_Menu_New::pause() {
    const bool right = Right;
    // These are local offsets, in steps of 0.92: rate rests at -3 * 0.92 = -2.76 and close at
    // -3.68. Only home moves sideways, to 0.92, or to -0.92 when Right is set.
    sk::tw::local_move_y(sk::find("rate"), kRateY, 0.5f);
    sk::tw::local_move_y(sk::find("back"), kBackY, 0.5f);
    sk::tw::local_move_x(sk::find("home"), right ? -kHomeX : kHomeX, 0.5f);
    sk::tw::local_move_y(sk::find("restart"), kRestartY, 0.5f);
    sk::tw::local_move_y(sk::find("close"), kCloseY, 0.5f);
    sk::Obj button = sk::find("PauseBtn");
    // The children take presses at once, while the buttons are still moving for 0.5 s.
    for (int i = 0; i < button.child_count(); ++i) button.child(i).collider().enabled = true;
}

void Pause_Menu_New::close() {
    sk::Obj button = sk::find("PauseBtn");
    for (int i = 0; i < button.child_count(); ++i) button.child(i).collider().enabled = false;
    // This is the position of the pause button, not of the home button: all five buttons gather
    // there.
    const sk::Vec3 home_pos = button.position();
    for (const char* name : {"rate", "back", "home", "restart", "close"})
        sk::tw::move(sk::find(name), home_pos, 0.5f);
}

void Pause_Menu_New::home() {
    start_routine(w_home());
}
void Pause_Menu_New::restart() {
    start_routine(w_restart());
}
void Pause_Menu_New::back() {
    start_routine(w_back());
}
void Pause_Menu_New::rate() {
    start_routine(w_rate());
}

void Pause_Menu_New::facebook() {
    // The Links_Fun object only supplies the text for the log. The address opened comes from the
    // link settings, whether or not the object is found.
    if (auto* links = sk::find_first<Links_Fun>())
        sk::log_debug(links->facebook);
    else
        sk::log_error("Pause_Menu_New: no Links_Fun in the scene");
    open_link(link_settings().MakerPageUrl);
}

sk::Routine Pause_Menu_New::w_home() {
    co_await sk::seconds(kDelay);
    // Home passes through the splash scene, which loads MainMenu itself after another 4 s.
    sk::load_scene("LoadingScreen");
}

sk::Routine Pause_Menu_New::w_restart() {
    co_await sk::seconds(kDelay);
    sk::load_scene(sk::build_index());
}

sk::Routine Pause_Menu_New::w_back() {
    co_await sk::seconds(kDelay);
    // A fixed build index, unlike Paused_Menu::Back_Fun(), which goes one below the current scene.
    sk::load_scene(1);
}

sk::Routine Pause_Menu_New::w_rate() {
    co_await sk::seconds(kDelay);
    open_link(link_settings().StorePageUrlB);
}

void Pause_Menu_Get_Name::press() {
    // The object names in the scene are the commands, so renaming a button there disconnects it. A
    // name that matches none of the tests below does nothing.
    name = object().name();
    auto* menu = sk::find_first<Pause_Menu_New>();
    if (!menu) {
        sk::log_error("Pause_Menu_Get_Name: no Pause_Menu_New in the scene");
        return;
    }
    if (name == "PauseBtn") menu->pause();
    if (name == "close") menu->close();
    // The routine is started on the menu, not on the pressed button, just as
    // Pause_Menu_New::home() does it.
    if (name == "home") menu->start_routine(menu->w_home());
    if (name == "restart") menu->start_routine(menu->w_restart());
    if (name == "back") menu->start_routine(menu->w_back());
    if (name == "rate") menu->start_routine(menu->w_rate());
    if (name == "fb") menu->facebook();
}

// --- the panel menu -----------------------------------------------------------------------

void Paused_Menu::switch_panel(float scale, const char* ease, bool open) {
    // The scaling starts after 0.5 s and takes 0.5 s, so the panel reaches its size about 1 s
    // after the call.
    sk::tw::scale_to(sk::find("P_Bg"), {{"scale", sk::Vec3{scale, scale, scale}},
                                        {"time", 0.5f},
                                        {"easeType", std::string(ease)},
                                        {"delay", 0.5f}});
    // The buttons swap at once, ahead of the delayed scaling. One is on exactly when the other is
    // off, so a second press cannot start the same move again.
    sk::find("Paused_Menu").button().enabled = !open;
    sk::find("P_Resume_X").button().enabled = open;
}

void Paused_Menu::Paused_Fun() {
    sk::log_debug("Paused Fun Activate");
    switch_panel(1.0f, "easeOutBack", true);
}

void Paused_Menu::Resume_Fun() {
    sk::log_debug("Resume Fun Activate");
    switch_panel(0.0f, "easeInBack", false);
}

// The name is taken by value because the routine uses it after the wait, when a reference to the
// caller's temporary would dangle.
sk::Routine Paused_Menu::load_later(std::string scene) {
    co_await sk::seconds(kDelay);
    sk::load_scene(scene);
}

sk::Routine Paused_Menu::load_later(int build_index) {
    co_await sk::seconds(kDelay);
    sk::load_scene(build_index);
}

sk::Routine Paused_Menu::open_later(std::string url) {
    co_await sk::seconds(kLinkDelay);
    open_link(url);
}

void Paused_Menu::Home_Fun() {
    sk::log_debug("Go to the Home Screen (MainMenu)");
    start_routine(load_later(std::string("MainMenu")));
}

void Paused_Menu::Back_Fun() {
    sk::log_debug("Go to the Previous Page ");
    // The first scene of the build has nothing below it: back stays put there.
    const int below = sk::build_index() - 1;
    // From build index 3 this loads 2; from index 0, below is -1 and no routine starts.
    if (below >= 0) start_routine(load_later(below));
}

void Paused_Menu::Restart_Fun() {
    sk::log_debug("Reload the Current Scene ");
    start_routine(load_later(sk::build_index()));
}

void Paused_Menu::Social_Buttons(int32_t button) {
    // Numbers other than 1 to 3 are ignored.
    switch (button) {
        case 1:
            sk::log_debug("Go To The Facebook Page");
            start_routine(Facebook_Page());
            break;
        case 2:
            sk::log_debug("Go To The G+ Page");
            start_routine(G_Plus_Page());
            break;
        case 3:
            sk::log_debug("Go To The More Games Link");
            start_routine(More_Page());
            break;
        default:
            break;
    }
}

// Not a coroutine itself: it returns the one made by open_later(), so the address is read now and
// used 0.5 s later.
sk::Routine Paused_Menu::Facebook_Page() {
    return open_later(link_settings().SocialPageUrl);
}
sk::Routine Paused_Menu::G_Plus_Page() {
    return open_later(link_settings().SocialPage2Url);
}
sk::Routine Paused_Menu::More_Page() {
    return open_later(link_settings().MoreGamesUrl);
}

static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<Pause_Menu_New>("Pause_Menu_New")
        .field("Right", &Pause_Menu_New::Right)
        .op("pause", &Pause_Menu_New::pause)
        .op("close", &Pause_Menu_New::close)
        .op("home", &Pause_Menu_New::home)
        .op("restart", &Pause_Menu_New::restart)
        .op("back", &Pause_Menu_New::back)
        .op("rate", &Pause_Menu_New::rate)
        .op("facebook", &Pause_Menu_New::facebook);
    // Presses arrive as taps on a collider, which is why pause() and close() switch the colliders
    // of the button's children.
    r.add<Pause_Menu_Get_Name>("Pause_Menu_Get_Name").needs_collider().touch(sk::Touch::Tap);
    r.add<Paused_Menu>("Paused_Menu")
        .op("Paused_Fun", &Paused_Menu::Paused_Fun)
        .op("Resume_Fun", &Paused_Menu::Resume_Fun)
        .op("Home_Fun", &Paused_Menu::Home_Fun)
        .op("Back_Fun", &Paused_Menu::Back_Fun)
        .op("Restart_Fun", &Paused_Menu::Restart_Fun)
        .op("Social_Buttons", &Paused_Menu::Social_Buttons);
});

}  // namespace game
