/*
 * Clears what the last play-through left in the GameManager, slides the card strip in, and then
 * pages it by arrow. No current card is stored: the arrows work it out from the strip's x
 * position. Each card goes to its own level.
 */
#include "menus/recipe_choice.hpp"

#include "game_state/game_manager.hpp"
#include "game_state/level_table.hpp"
#include "menus/treats.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/tween.hpp"

namespace game {

namespace {

bool within(float x, float lo, float hi) {
    return lo <= x && x <= hi;
}

void page_to(sk::Obj strip, float x) {
    sk::tw::move_x(strip, x, 0.2f);
}

}  // namespace

void SceneOne::start() {
    start_routine(enter());
}

sk::Routine SceneOne::enter() {
    GameManager& gm = GameManager::Instance();
    gm.bowl_color.clear();
    gm.bowl_front.clear();
    gm.candy.clear();
    gm.candygreen.clear();
    gm.candyred.clear();
    gm.candywhite.clear();
    gm.candyfreez.clear();
    gm.stick.clear();
    // Removed by name, since treats can outlive the scene that made them.
    destroy_treat("sh");
    destroy_treat("cup");
    co_await sk::seconds(0.5);
    // The slide ends at the third card, x = -11.6, so at first only the left arrow has an effect.
    sk::tw::move_to(sk::find("move"),
                    {{"x", kThirdCard}, {"time", 2.0f}, {"easetype", std::string("easeOutBack")}});
}

void SceneOne::update() {
    if (!sk::input().back_held) return;
    sk::load_scene("MainMenu");
    destroy_treat("sh");
}

void SceneOne::leftarrow() {
    sk::Obj strip = sk::find("move");
    const float x = strip.position().x;
    // Each band surrounds one rest position: -5.5 lies in -6 to -5 and pages to 0.5. Between
    // bands, say at -8 in mid-slide, a press does nothing. As x is read once, a press moves one
    // card at most.
    if (within(x, -6.0f, -5.0f)) page_to(strip, kFirstCard);
    if (within(x, -12.0f, -11.0f)) page_to(strip, kSecondCard);
}

void SceneOne::rightarrow() {
    sk::Obj strip = sk::find("move");
    const float x = strip.position().x;
    if (within(x, 0.0f, 1.0f)) page_to(strip, kSecondCard);
    if (within(x, -6.0f, -5.0f)) page_to(strip, kThirdCard);
}

void SceneOne::meloncake() {
    go_to_level(2);
}
void SceneOne::meloncandy() {
    go_to_level(3);
}
void SceneOne::melonslice() {
    go_to_level(4);
}

void SceneTwo::update() {
    // The first scene of the build has nothing below it: Back stays put there.
    if (sk::input().back_held && sk::build_index() > 0) sk::load_scene(sk::build_index() - 1);
}

static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<SceneOne>("SceneOne")
        .op("leftarrow", &SceneOne::leftarrow)
        .op("rightarrow", &SceneOne::rightarrow)
        .op("meloncake", &SceneOne::meloncake)
        .op("meloncandy", &SceneOne::meloncandy)
        .op("melonslice", &SceneOne::melonslice);
    r.add<SceneTwo>("SceneTwo");
});

}  // namespace game
