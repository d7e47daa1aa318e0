#include "game_state/loading_screen1.hpp"

#include <string>

#include "ads/mediation.hpp"
#include "game_state/game_manager.hpp"
#include "game_state/level_table.hpp"
#include "game_state/loading_fx.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace game {

namespace {

/// The wrapper lives on the splash scene's object; a loading scene opened without it (straight
/// from the command line) goes on without ads.
Mediation* wrapper() {
    if (!Mediation::Instance) sk::log_error("LoadingScreen1: no ad wrapper in the game");
    return Mediation::Instance;
}

}  // namespace

void go_to_level(int32_t level) {
    GameManager::Instance().level = level;
    sk::load_scene(kLoadingScene);
}

sk::Routine leave_for(int32_t level) {
    sk::find("sn").particles().play();
    co_await sk::seconds(1.5);
    go_to_level(level);
}

void LoadingScreen1::awake() {
    if (Mediation* ads = wrapper()) {
        ads->LoadConsent();
        ads->RequestBanner();
    }
}

void LoadingScreen1::start() {
    if (Mediation* ads = wrapper()) {
        ads->RequestInterstitial();
        ads->ShowBanner();
    }
    fade_in_loading_art();
    // The step to open is known from here on: its art is made while this scene waits.
    sk::engine().next_scene = std::string(level_scene(GameManager::Instance().level));
    start_routine(waitToLoad());
    start_routine(Sound());
}

void LoadingScreen1::pace_interstitial() {
    sk::Prefs& prefs = sk::prefs();
    if (prefs.get_int("ads") == 0) {
        if (Mediation* ads = wrapper()) ads->ShowInterstitial();
        prefs.set_int("ads", 1);
    } else if (prefs.get_int("ads") == 1) {
        prefs.set_int("ads", 0);
    }
}

sk::Routine LoadingScreen1::waitToLoad() {
    co_await sk::seconds(3);
    pace_interstitial();
    co_await sk::seconds(1);
    std::string asked;
    for (int32_t k = 1; k <= static_cast<int32_t>(kLevelScenes.size()); ++k) {
        if (GameManager::Instance().level == k) {
            co_await sk::seconds(1);
            asked = std::string(level_scene(k));
            sk::load_scene(asked);
        }
    }
    if (asked.empty()) co_return;
    // A load that worked replaced this scene and ended the sequence with it. Still here a frame
    // later: the step's scene did not load, and the child goes back to the recipe choice
    // instead of waiting on the loading screen for ever.
    co_await sk::next_frame();
    // (Should the recipe choice itself be what failed, the main menu.)
    std::string back(kLevelScenes.front());
    if (asked == back) back = "MainMenu";
    sk::log_error("LoadingScreen1: the scene \"" + asked + "\" did not load; going back to \"" +
                  back + "\"");
    sk::load_scene(back);
}

sk::Routine LoadingScreen1::Sound() {
    return click_loop(*this);
}

static sk::AutoRegister reg([](sk::Registry& r) { r.add<LoadingScreen1>("LoadingScreen1"); });

}  // namespace game
