#include "recipes/candy/candy_freezn.hpp"

#include "game_state/game_manager.hpp"
#include "game_state/level_table.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"
#include "recipes/candy/candy_look.hpp"

namespace game {

namespace {

constexpr sk::Vec3 kFull{1, 1, 1};
// The stick "3" sits where the heart puts every stick in this scene.
constexpr sk::Vec3 kStickThree{5.631f, -2.614f, -1.370216f};
constexpr sk::Vec3 kStickOther{-0.08f, -1.63f, 0};

}  // namespace

void candy_freezn::start() {
    sk::log_debug(GameManager::Instance().candy);
    show_chosen_candy(true);
    if (sk::find("sh").sprite().name() == "6-Heart")
        place_layers({{"swhite", {5.361034f, -2.486656f, -0.3934065f}},
                      {"sgreen", {5.420033f, -2.495912f, -0.7100726f}},
                      {"s", kStickThree}});
}

void candy_freezn::update() {
    if (sk::input().back_held) sk::load_scene("candy_stick");
}

// A child quick enough presses the button before its hand shows: the hand then stays away.
void candy_freezn::frd() {
    show_hint("f3");
}

// A second press finds the hint gone already.
void candy_freezn::down() {
    take_hint_away("f3");
    sk::tw::play("1");
    sk::tw::play("3");
}

void candy_freezn::cdf() {
    show_hint("f4");
}

void candy_freezn::next() {
    start_routine(wait());
}

sk::Routine candy_freezn::wait() {
    return leave_for(8);
}

void candy_freezn::stick_cg(const std::string& s) {
    const sk::Obj stick = sk::find("s");
    sk::tw::scale(stick, kFull, 0);
    stick.sprite().set(s);
    sk::tw::move(stick, stick.sprite().name() == "3" ? kStickThree : kStickOther, 0);
    sk::tw::move_x(sk::find("next"), 2.22f, 0.3f).delay(2.5f);
    GameManager::Instance().stick = stick.sprite().name();
}

static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<candy_freezn>("candy_freezn")
        .op("frd", &candy_freezn::frd)
        .op("down", &candy_freezn::down)
        .op("cdf", &candy_freezn::cdf)
        .op("next", &candy_freezn::next)
        .op("stick_cg", &candy_freezn::stick_cg);
});

}  // namespace game
