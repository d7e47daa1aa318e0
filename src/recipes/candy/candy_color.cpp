#include "recipes/candy/candy_color.hpp"

#include <string_view>

#include "game_state/game_manager.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"
#include "recipes/candy/candy_look.hpp"
#include "recipes/candy/scene_three.hpp"

namespace game {

namespace {

// Shapes whose white line and rind sit elsewhere in this scene's layout.
struct ShapeBands {
    std::string_view shape;
    sk::Vec3 swhite, sgreen;
};

constexpr ShapeBands kShapeBands[] = {
    {"6-Heart", {-0.08484205f, -1.369403f, 0}, {-0.05880925f, -1.496403f, 0}},
    {"7-Star", {-0.08484205f, -1.7f, 0}, {-0.05880925f, -1.95f, 0}},
    {"8-Creamy Shape", {-0.08484205f, -1.8f, 0}, {-0.05880925f, -1.95f, 0}},
};

void enable(const char* button, bool on) {
    sk::find(button).button().enabled = on;
}

// A push: the pour plays and the colour layer fades in under it.
void pour(const char* particles, const char* layer) {
    sk::find(particles).particles().play();
    sk::tw::fade(sk::find(layer), 1, 2).delay(0.7f);
}

// Every colour ends with the same sparkle and chime.
void colour_done() {
    sk::find("sp2").particles().play();
    sk::find("cd").audio().play();
}

}  // namespace

// Hands the step on to the next bottle: this push and bottle go quiet, the next bottle wakes
// and its hand shows, unless the child has already pressed that bottle and the hand is gone.
void candy_color::next_bottle(const char* push, const char* bottle, const char* done_bottle,
                              const char* hint) {
    enable(push, false);
    enable(bottle, true);
    enable(done_bottle, false);
    show_hint(hint);
}

void candy_color::start() {
    enable("w", false);
    enable("m", false);
    enable("push1", false);
    enable("push2", false);
    sk::log_debug(GameManager::Instance().candy);
    show_chosen_candy(false);
    const std::string& shape = sk::find("sh").sprite().name();
    for (const ShapeBands& b : kShapeBands)
        if (shape == b.shape) place_layers({{"swhite", b.swhite}, {"sgreen", b.sgreen}});
}

void candy_color::update() {
    if (sk::input().back_held) {
        sk::load_scene("candy_selection");
        sk::destroy(sk::find("sh"));
    }
}

void candy_color::g() {
    take_hint_away("fg");
    sk::tw::play("7");
    enable("push1", true);
    enable("push3", false);
    sk::tw::play("3");
    sk::tw::play("4");
}

void candy_color::w() {
    take_hint_away("fg2");
    enable("push2", true);
    sk::tw::play("1");
    sk::tw::play("2");
    sk::tw::play("8");
    sk::tw::scale(sk::find("g"), {1, 1, 1}, 0);
}

void candy_color::m() {
    take_hint_away("fg3");
    sk::tw::play("5");
    sk::tw::play("6");
    sk::tw::play("9");
    sk::tw::scale(sk::find("w"), {1, 1, 1}, 0);
    enable("push3", true);
}

void candy_color::push1() {
    pour("gp", "sgreen");
    start_routine(ps1());
}
void candy_color::push2() {
    pour("wp", "swhite");
    start_routine(ps2());
}
void candy_color::push3() {
    pour("rp", "redcolor");
    start_routine(ps3());
}

sk::Routine candy_color::ps1() {
    co_await sk::seconds(2.5);
    sk::find("gp").particles().stop();
    colour_done();
    next_bottle("push1", "w", "g", "fg2");
}

sk::Routine candy_color::ps2() {
    co_await sk::seconds(2.5);
    sk::find("wp").particles().stop();
    colour_done();
    next_bottle("push2", "m", "w", "fg3");
}

// The red pour runs on: its drops keep falling while "next" comes in.
sk::Routine candy_color::ps3() {
    co_await sk::seconds(2.5);
    colour_done();
    sk::tw::move_x(sk::find("next"), 2.37f, 0).delay(1);
    enable("push3", false);
    enable("m", false);
}

void candy_color::next() {
    start_routine(wait());
}

sk::Routine candy_color::wait() {
    GameManager::Instance().level = 6;
    sk::find("sn").particles().play();
    co_await sk::seconds(1.5);
    sk::load_scene("LoadingScreen 1");
}

void candy_color::shap_cg(const std::string& s) {
    show_shape(s);
}

static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<candy_color>("candy_color")
        .op("g", &candy_color::g)
        .op("w", &candy_color::w)
        .op("m", &candy_color::m)
        .op("push1", &candy_color::push1)
        .op("push2", &candy_color::push2)
        .op("push3", &candy_color::push3)
        .op("next", &candy_color::next)
        .op("shap_cg", &candy_color::shap_cg);
});

}  // namespace game
