/*
 * Runs the closing scene of each treat: it lifts the treat's layer, answers the Back key and the
 * buttons, and leaves for another scene. The three classes only choose a rule table, and the
 * shared EndScene methods read it to decide what to destroy and where to go. The two ways on
 * differ in their wait, and one flag decides which button gets the celebration.
 */
#include "menus/end_scenes.hpp"

#include "game_state/game_manager.hpp"
#include "menus/links.hpp"
#include "menus/treats.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace game {

namespace {

// With next1_celebrates false, next() plays the particles and leaves after 1.5 s, while next1()
// leaves after 0.3 s.
const EndSceneRules kCupcake{
    .lifted = "cup",
    .lifted_order = 3,
    .back_scene = "cuptoping",
    .back_destroys = "cup",
    .home_destroys = "cup",
    .store_page_b = false,
    .next1_destroys = nullptr,
    .next1_celebrates = false,
    .has_next = true,
};

// Here the two exits are swapped: next() is the quick one, and next1() destroys "sh" and then
// celebrates.
const EndSceneRules kCandy{
    .lifted = "freez",
    .lifted_order = 7,
    .back_scene = "candypaint",
    .back_destroys = "sh",
    .home_destroys = "sh",
    .store_page_b = false,
    .next1_destroys = "sh",
    .next1_celebrates = true,
    .has_next = true,
};

// has_next false makes next() and next1() return at once, and with lifted null the order is never
// read.
const EndSceneRules kSlice{
    .lifted = nullptr,
    .lifted_order = 0,
    .back_scene = "slice",
    .back_destroys = nullptr,
    .home_destroys = "bred",
    .store_page_b = true,
    .next1_destroys = nullptr,
    .next1_celebrates = false,
    .has_next = false,
};

}  // namespace

LastScene::LastScene() : EndScene(kCupcake) {}
eatcup::eatcup() : EndScene(kCandy) {}
LastScene1::LastScene1() : EndScene(kSlice) {}

void EndScene::start() {
    // The lifted layer belongs to a treat that came along from the step before; a scene opened
    // on its own has none.
    if (rules_.lifted)
        if (sk::Obj treat = sk::engine().try_find(rules_.lifted))
            treat.sprite().order = rules_.lifted_order;
    GameManager::Instance().b_isRateCall = true;
}

void EndScene::update() {
    if (!sk::input().back_held) return;
    sk::load_scene(rules_.back_scene);
    if (rules_.back_destroys) destroy_treat(rules_.back_destroys);
}

void EndScene::hbtn() {
    // Unlike the other two destroy names, this one is used without a null test, so every table
    // must give it.
    destroy_treat(rules_.home_destroys);
    sk::load_scene("MainMenu");
}

void EndScene::ratebtn() {
    const auto& links = link_settings();
    open_link(rules_.store_page_b ? links.StorePageUrlB : links.StorePageUrlA);
}

void EndScene::replay() {
    sk::load_scene(sk::build_index());
}

void EndScene::next() {
    if (!rules_.has_next) return;
    if (rules_.next1_celebrates)
        start_routine(quick_exit());
    else
        start_routine(celebrate_exit());
}

void EndScene::next1() {
    if (!rules_.has_next) return;
    // The treat goes before the routine starts, so it is not there during the wait.
    if (rules_.next1_destroys) destroy_treat(rules_.next1_destroys);
    if (rules_.next1_celebrates)
        start_routine(celebrate_exit());
    else
        start_routine(quick_exit());
}

sk::Routine EndScene::quick_exit() {
    co_await sk::seconds(0.3);
    sk::load_scene("Scene1");
}

sk::Routine EndScene::celebrate_exit() {
    sk::find("sn").particles().play();
    // The scene change is held back to give the particles 1.5 s on screen.
    co_await sk::seconds(1.5);
    sk::load_scene("Scene1");
}

namespace {

template <class T>
void add_end_scene(sk::Registry& r, const char* name, bool with_next) {
    auto b = r.add<T>(name);
    b.op("hbtn", &T::hbtn).op("ratebtn", &T::ratebtn).op("replay", &T::replay);
    // with_next should agree with the table's has_next; otherwise a registered operation would do
    // nothing, or a working exit could not be reached by name.
    if (with_next) b.op("next", &T::next).op("next1", &T::next1);
}

}  // namespace

static sk::AutoRegister reg([](sk::Registry& r) {
    add_end_scene<LastScene>(r, "LastScene", true);
    add_end_scene<eatcup>(r, "eatcup", true);
    add_end_scene<LastScene1>(r, "LastScene1", false);
});

}  // namespace game
