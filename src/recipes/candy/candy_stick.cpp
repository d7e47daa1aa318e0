/*
 * Rebuilds the coloured candy, then changes the stick under it whenever one is picked. At the
 * start the candy is shown without a stick and the heart gets its own layer positions. A pick
 * changes the sprite on "s", places it and keeps its name in the game state, where
 * show_chosen_candy(true) finds it later. Picks can be repeated; the last one is kept.
 */
#include "recipes/candy/candy_stick.hpp"

#include "game_state/game_manager.hpp"
#include "game_state/level_table.hpp"
#include "interaction/auto_scroll.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"
#include "recipes/candy/candy_look.hpp"

namespace game {

namespace {

// The short stick "3" hangs lower than the long ones.
constexpr sk::Vec3 kShortStickAt{0.0570982f, -2.179063f, 0};
constexpr sk::Vec3 kStickAt{-0.06772147f, -1.33f, 0};

}  // namespace

void candy_stick::start() {
    start_routine(AutoScroll(sk::find("P"), 0, 1, 2));
    sk::log_debug(GameManager::Instance().candy);
    show_chosen_candy(false);
    if (sk::find("sh").sprite().name() == "6-Heart")
        place_layers({{"sh", {-0.07070241f, -1, 0}},
                      {"swhite", {-0.08068771f, -1.56f, 0}},
                      {"sgreen", {-0.07513632f, -1.67f, 0}}});
}

void candy_stick::update() {
    if (sk::input().back_held) sk::load_scene("candy_color");
}

void candy_stick::stick_cg(const std::string& s) {
    const sk::Obj stick = sk::find("s");
    sk::tw::scale(stick, {1, 1, 1}, 0);
    stick.sprite().set(s);
    // The name is read back after the set, so position and kept name follow the sprite really on
    // show: "3" goes to y -2.179, any other to -1.33.
    place_layers({{"s", stick.sprite().name() == "3" ? kShortStickAt : kStickAt}});
    sk::tw::move_x(sk::find("next"), 2.22f, 0.3f).delay(2);
    GameManager::Instance().stick = stick.sprite().name();
}

void candy_stick::next() {
    start_routine(wait());
}

sk::Routine candy_stick::wait() {
    return leave_for(7);
}

static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<candy_stick>("candy_stick")
        .op("stick_cg", &candy_stick::stick_cg)
        .op("next", &candy_stick::next);
});

}  // namespace game
