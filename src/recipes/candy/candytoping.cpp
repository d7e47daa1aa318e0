#include "recipes/candy/candytoping.hpp"

#include "menus/treats.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"
#include "recipes/candy/candy_look.hpp"
#include "recipes/decorating_panels.hpp"

namespace game {

void candytoping::start() {
    show_chosen_candy(true);
    if (sk::find("sh").sprite().name() == "6-Heart")
        place_layers({{"swhite", {0.02511122f, -0.3615323f, 0}},
                      {"sgreen", {0.02067731f, -0.5515324f, 0}},
                      {"s", {0.01146992f, -1.358198f, 0}}});
    // Started later in the same frame, this move of the short stick wins over the heart's.
    if (sk::find("s").sprite().name() == "3") place_layers({{"s", {0.1649338f, -1.979736f, 0}}});
}

void candytoping::update() {
    if (!sk::input().back_held) return;
    sk::load_scene("candy_freezn");
    destroy_treat("sh");
}

void candytoping::pin() {
    sk::tw::scale(sk::find("p1"), {1, 1, 1}, 0);
}

void candytoping::paint() {
    paint_panel_aside();
}

void candytoping::icon() {
    icon_panel_aside();
}

void candytoping::eat() {
    start_routine(ei());
}

void candytoping::next() {
    start_routine(wait());
}

sk::Routine candytoping::ei() {
    sk::find("sn").particles().play();
    co_await sk::seconds(1.5);
    // The painted candy is carried on to be eaten; only this way out takes it along.
    keep_treat("sh");
    sk::load_scene("candyeat");
}

sk::Routine candytoping::wait() {
    sk::find("sn").particles().play();
    co_await sk::seconds(1.5);
    sk::load_scene("watermelon_slice");
}

static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<candytoping>("candytoping")
        .op("pin", &candytoping::pin)
        .op("paint", &candytoping::paint)
        .op("icon", &candytoping::icon)
        .op("eat", &candytoping::eat)
        .op("next", &candytoping::next);
});

}  // namespace game
