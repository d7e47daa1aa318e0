/*
 * Leads the decorating scene from start to exit. A leftover treat is dropped first, the panels are
 * sent aside by their ops, and next or eat starts a routine that plays "sn" for 1.5 s before
 * leaving. Those two ways out keep the treat; the back key in update does not.
 */
#include "recipes/slice/slice_scene.hpp"

#include "game_state/game_manager.hpp"
#include "platform/engine.hpp"
#include "recipes/decorating_panels.hpp"
#include "recipes/slice/slice_treat.hpp"

namespace game {

// Back from the end scene brings the eaten slice along; this scene's fresh one replaces it.
void slice::start() {
    drop_old_slice_treat();
}

void slice::update() {
    if (sk::input().back_held) sk::load_scene("watermelon_slice");
}

void slice::paint() {
    paint_panel_aside();
}

void slice::icon() {
    icon_panel_aside();
}

void slice::next() {
    start_routine(wait());
}
void slice::eat() {
    start_routine(e2());
}

sk::Routine slice::wait() {
    sk::find("sn").particles().play();
    co_await sk::seconds(1.5);
    GameManager::Instance().level = 15;
    // The treat must be marked before the load is asked for, or it would not be carried over.
    keep_slice_treat();
    sk::load_scene("LoadingScreen 1");
}

sk::Routine slice::e2() {
    sk::find("sn").particles().play();
    co_await sk::seconds(1.5);
    keep_slice_treat();
    sk::load_scene("LastScene");
}

static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<slice>("slice")
        .op("paint", &slice::paint)
        .op("icon", &slice::icon)
        .op("next", &slice::next)
        .op("eat", &slice::eat)
        .op("eb", &slice::eb);
});

}  // namespace game
