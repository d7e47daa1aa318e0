#include "recipes/candy/scene_three.hpp"

#include "game_state/game_manager.hpp"
#include "game_state/level_table.hpp"
#include "interaction/auto_scroll.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"
#include "recipes/candy/candy_look.hpp"

namespace game {

namespace {

// The panel waits a little longer here than elsewhere: the candy shows first.
constexpr double kFirstWait = 1.1;

// A layer shows the look asked for when it has one of that name; the game state keeps what the
// layer really shows, so a look it lacks leaves the field with the look it kept.
void choose_layer(const char* layer, std::string GameManager::*field, const std::string& look) {
    sk::Sprite& sprite = sk::find(layer).sprite();
    sprite.set(look);
    GameManager::Instance().*field = sprite.name();
}

}  // namespace

void show_shape(const std::string& s) {
    const sk::Obj sh = sk::find("sh");
    sk::tw::scale(sh, {1, 1, 1}, 0);
    sh.sprite().set(s);
    sk::tw::move_x(sk::find("next"), 2.48f, 0.3f).delay(2);
}

void SceneThree::start() {
    GameManager& gm = GameManager::Instance();
    gm.candy.clear();
    gm.candyred.clear();
    gm.candygreen.clear();
    gm.candyfreez.clear();
    gm.candywhite.clear();
    start_routine(AutoScroll(sk::find("P"), 0, 1, 2, kFirstWait));
}

void SceneThree::update() {
    if (sk::input().back_held) sk::load_scene("Scene1");
}

void SceneThree::shap_cg(const std::string& s) {
    show_shape(s);
    GameManager& gm = GameManager::Instance();
    gm.candy = sk::find("sh").sprite().name();
    sk::log_debug(gm.candy);
    sk::find("sp2").particles().play();
    // The heart is narrow below: its white line and rind go higher up. Nothing takes them back
    // down when another shape follows.
    if (sk::find("sh").sprite().name() == "6-Heart")
        place_layers(
            {{"swhite", {-0.08292189f, -0.63f, 0}}, {"sgreen", {-0.08359721f, -0.77f, 0}}});
}

void SceneThree::Gcolor(const std::string& g) {
    choose_layer("sgreen", &GameManager::candygreen, g);
}
void SceneThree::redcolor(const std::string& r) {
    choose_layer("redcolor", &GameManager::candyred, r);
}
void SceneThree::whitecolor(const std::string& w) {
    choose_layer("swhite", &GameManager::candywhite, w);
}
void SceneThree::freez(const std::string& f) {
    choose_layer("freez", &GameManager::candyfreez, f);
}

void SceneThree::next() {
    start_routine(wait());
}

sk::Routine SceneThree::wait() {
    return leave_for(5);
}

static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<SceneThree>("SceneThree")
        .op("shap_cg", &SceneThree::shap_cg)
        .op("Gcolor", &SceneThree::Gcolor)
        .op("redcolor", &SceneThree::redcolor)
        .op("whitecolor", &SceneThree::whitecolor)
        .op("freez", &SceneThree::freez)
        .op("next", &SceneThree::next);
});

}  // namespace game
