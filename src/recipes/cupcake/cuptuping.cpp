/*
 * Dresses the baked cake: each pick scales the chosen part to full size, hides what it replaces
 * and sets its sprite, and some picks then play a named tween. No method checks that an earlier
 * pick was made, so the order rests with the callers of the registered operations. The looks live
 * on the scene objects; only the sprinkle number goes to the game state.
 */
#include "recipes/cupcake/cuptuping.hpp"

#include "game_state/game_manager.hpp"
#include "interaction/auto_scroll.hpp"
#include "menus/treats.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"

namespace game {

namespace {

constexpr sk::Vec3 kShown{1, 1, 1};
constexpr sk::Vec3 kGone{0, 0, 0};

// A tween of duration 0 serves as a plain set, so parts appear and vanish without growing or
// shrinking.
void at_once(const char* name, sk::Vec3 scale) {
    sk::tw::scale(sk::find(name), scale, 0);
}

}  // namespace

void cuptuping::update() {
    if (!sk::input().back_held) return;
    sk::load_scene("cupcake1");
    // Going back gives up the decorated cup, while the way out through eat5 keeps it.
    destroy_treat("cup");
}

void cuptuping::AutoScroll() {
    // The game:: prefix is needed: inside the class the plain name finds this method, not the free
    // routine.
    start_routine(game::AutoScroll(sk::find("P"), 0, 1, 2));
}

void cuptuping::cup_cg(const std::string& c) {
    at_once("cup", kShown);
    at_once("cake1", kShown);
    at_once("c1", kGone);
    at_once("cake", kGone);
    sk::find("cup").sprite().set(c);
    sk::tw::play("2");
}

void cuptuping::cup_bar(const std::string& cr) {
    at_once("cup1", kShown);
    at_once("c2", kGone);
    sk::find("cup1").sprite().set(cr);
}

void cuptuping::crembtn() {
    sk::tw::play("4");
}

void cuptuping::iccream_cg(const std::string& b) {
    at_once("cream", kShown);
    sk::find("cream").sprite().set(b);
    sk::tw::play("8");
}

void cuptuping::creff() {
    sk::tw::shake_scale(sk::find("cream"), 0.5f, {0.1f, 0.1f, 0.1f}, 3, 50);
}

void cuptuping::top() {
    sk::tw::play("5");
}

void cuptuping::sprinkle_cg(const std::string& s) {
    at_once("sp", kShown);
    sk::find("sp").sprite().set(s);
}

// Keeps just the number; the sprinkles' look is set separately by sprinkle_cg.
void cuptuping::Sprinkless(int32_t selelct) {
    GameManager::Instance().Spr = selelct;
}

void cuptuping::sf() {
    show_hint("f2");
}

void cuptuping::nof() {
    hide_hint("f2");
}

void cuptuping::eat5() {
    start_routine(wait());
}

sk::Routine cuptuping::wait() {
    sk::find("sn").particles().play();
    // Leaves the sparkle 1.5 s on screen, since loading the next scene at once would cut it off.
    co_await sk::seconds(1.5);
    // The decorated cupcake goes to the table; only this way out takes it along.
    keep_treat("cup");
    sk::load_scene("cupeat");
}

static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<cuptuping>("cuptuping")
        .op("AutoScroll", &cuptuping::AutoScroll)
        .op("cup_cg", &cuptuping::cup_cg)
        .op("cup_bar", &cuptuping::cup_bar)
        .op("crembtn", &cuptuping::crembtn)
        .op("iccream_cg", &cuptuping::iccream_cg)
        .op("creff", &cuptuping::creff)
        .op("top", &cuptuping::top)
        .op("sprinkle_cg", &cuptuping::sprinkle_cg)
        .op("Sprinkless", &cuptuping::Sprinkless)
        .op("sf", &cuptuping::sf)
        .op("nof", &cuptuping::nof)
        .op("eat5", &cuptuping::eat5);
});

}  // namespace game
