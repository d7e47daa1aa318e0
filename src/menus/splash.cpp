/*
 * Fades in the loading art and starts two routines side by side, one for the click sound and one
 * that leaves for the main menu.
 */
#include "menus/splash.hpp"

#include "game_state/loading_fx.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace game {

void LoadingScreen::start() {
    fade_in_loading_art();
    start_routine(waitToLoad());
    start_routine(Sound());
}

sk::Routine LoadingScreen::waitToLoad() {
    co_await sk::seconds(4);
    sk::load_scene("MainMenu");
}

sk::Routine LoadingScreen::Sound() {
    return click_loop(*this);
}

static sk::AutoRegister reg([](sk::Registry& r) { r.add<LoadingScreen>("LoadingScreen"); });

}  // namespace game
