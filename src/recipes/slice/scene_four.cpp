/*
 * Runs the mixing scene through short ops, with routines for the moves that need waiting. bowl_bar
 * and bowl_cg store the chosen looks, then bowlinout changes the bowl while it is aside and lets
 * the packs jump in; blender_cg and blender_wait treat the blender in a like way. The ops that go
 * through arm put Dragebowl on a pack, which is what lets it be poured. At the end, next starts
 * the routine that sets the level and loads the loading screen.
 */
#include "recipes/slice/scene_four.hpp"

#include <algorithm>
#include <set>

#include "game_state/game_manager.hpp"
#include "interaction/auto_scroll.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"
#include "recipes/slice/dough_tools.hpp"
#include "recipes/slice/dragebowl.hpp"

namespace game {

namespace {

// Where each pack lands on the table when the bowl is in, and when it jumps.
struct PackJump {
    const char* pack;
    sk::Vec3 place;
    // seconds from the moment bowlinout sets off the jumps
    float delay;
};

constexpr PackJump kPackJumps[] = {
    {"baking_rect", {1.94f, -0.68f, 1}, 0.5f}, {"flour_rect", {1.57f, -2.73f, 1}, 1},
    {"egg_rect", {2.4f, -1.82f, 1}, 1.5f},     {"butter_rect", {-2.14f, -3.01f, 1}, 1.7f},
    {"suger_rect", {-2.4f, -1.2f, 1}, 1.9f},   {"salt_rect", {-2.47f, -1.95f, 1}, 1.1f},
};

}  // namespace

void SceneFour::start() {
    start_routine(AutoScroll(sk::find("P"), 0, 1, 2));
}

void SceneFour::update() {
    if (sk::input().back_held) sk::load_scene("Scene1");
}

void SceneFour::bowl_bar(const std::string& bol) {
    if (bowl_chosen_) return;
    bow = bol;
    sk::log_debug("bow_bar name " + bol);
}

void SceneFour::bowl_cg(const std::string& bo) {
    if (bowl_chosen_) return;
    // The flag closes bowl_bar too, so a second tap cannot change s or bow while bowlinout waits
    // to read them. The front's look therefore has to be chosen before the bowl's.
    bowl_chosen_ = true;
    s = bo;
    start_routine(bowlinout());
}

void SceneFour::blender_btn() {
    start_routine(AutoScroll(sk::find("P2"), 0, 1, 2));
    // Both bars brought up here are sent down again at the end of blender_wait.
    sk::tw::move_y(sk::find("bar2"), -3.970548f, 0.1f);
    sk::tw::move_y(sk::find("blenderbar"), -4.1f, 0.1f);
    sk::tw::move_x(sk::find("bowl"), -1.02f, 0);
    sk::tw::move_x(sk::find("blender_btn"), 4.46f, 0.2f).delay(1);
}

void SceneFour::blender_cg(const std::string& b) {
    bl = b;
    start_routine(blender_wait());
}

void SceneFour::drage_blen() {
    const sk::Obj blender = sk::find("blender");
    blender.remove<Drag>();
    blender.add<Drag>();
}

void SceneFour::eg() {
    auto& egg = sk::find("egg0").animator();
    const std::string clip = egg.clip();  // empty before anything played: the default
    egg.play(clip);
    sk::tw::scale(sk::find("egg_layer"), {1, 1, 1}, 2).delay(2);
    sk::tw::play("6");
}

// A null hint plays no tween, as for food_drage. The packs are looked up with find, so they are
// expected to be in the scene.
void SceneFour::arm(const char* hint, std::initializer_list<const char*> packs) {
    if (hint) sk::tw::play(hint);
    for (const char* p : packs) sk::find(p).add<Dragebowl>();
}

void SceneFour::flour_drage() {
    arm("3", {"flour_rect"});
}
void SceneFour::food_drage() {
    arm(nullptr, {"food_rect"});
}
void SceneFour::egg_drage() {
    arm("7", {"egg_rect", "egg0"});
}
void SceneFour::suger_drage() {
    // The class goes on "spon", not on the pack "suger_rect".
    arm("8", {"spon"});
}
void SceneFour::salt_drage() {
    arm("10", {"salt_rect"});
}
void SceneFour::butter_drage() {
    arm("12", {"butter_rect"});
}

void SceneFour::next() {
    start_routine(wait());
}

sk::Routine SceneFour::bowlinout() {
    const sk::Obj bowl = sk::find("bowl");
    sk::tw::move_x(bowl, 7.91f, 0.5f);
    co_await sk::seconds(0.7);

    // The move out takes 0.5 s of the 0.7 s wait, so the bowl is standing at 7.91 when its look
    // changes.
    sk::tw::move_x(bowl, -0.18f, 0.8f);
    bowl.sprite().set(s);
    // With no front chosen, the front keeps the look it has.
    if (!bow.empty()) sk::find("bowl_front").sprite().set(bow);
    co_await sk::seconds(0.2);

    sk::find("bowl_bar").set_active(false);
    // These start 0.9 s into the routine. The hint shows at 1.7 s, while "suger_rect", the last to
    // jump, sets off only at 2.8 s.
    for (const PackJump& j : kPackJumps)
        sk::tw::jump(sk::find(j.pack), j.place, 1.5f, 1, 0.5f).delay(j.delay);
    for (const char* bar : {"baking_bar", "egg_bar", "flour_bar"})
        sk::tw::move_y(sk::find(bar), -3.9f, 0.2f);
    co_await sk::seconds(0.8);

    // The hint is gone already when the child took the first bar before choosing a bowl.
    if (const sk::Obj hint = sk::engine().try_find("finger1")) {
        sk::tw::scale(hint, {1, 1, 1}, 0);
        play_tweens_of(hint);
    }
}

sk::Routine SceneFour::blender_wait() {
    const sk::Obj blender = sk::find("blender");
    // The scene is looked up when the move ends, so the completion keeps no pointer to it and does
    // nothing if it has gone.
    sk::tw::move_x(blender, 5.43f, 0.5f).on_complete([] {
        if (auto* scene = sk::find_first<SceneFour>()) scene->drage_blen();
    });
    co_await sk::seconds(0.7);

    // By now the blender has been at 5.43 for 0.2 s; it comes back with the new look, and the bars
    // sink at 1.2 s.
    sk::tw::play("15");
    sk::tw::move_x(blender, 1.69f, 0.8f);
    blender.sprite().set(bl);
    co_await sk::seconds(0.5);

    sk::tw::move_y(sk::find("bar2"), -5.8f, 0.1f);
    sk::tw::move_y(sk::find("blenderbar"), -5.8f, 0.1f);
}

sk::Routine SceneFour::wait() {
    sk::find("sn").particles().play();
    co_await sk::seconds(1.5);
    GameManager::Instance().level = 13;
    sk::load_scene("LoadingScreen 1");
}

static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<SceneFour>("SceneFour")
        .field("s", &SceneFour::s)
        .field("bow", &SceneFour::bow)
        .field("bl", &SceneFour::bl)
        .op("bowl_bar", &SceneFour::bowl_bar)
        .op("bowl_cg", &SceneFour::bowl_cg)
        .op("blender_btn", &SceneFour::blender_btn)
        .op("blender_cg", &SceneFour::blender_cg)
        .op("drage_blen", &SceneFour::drage_blen)
        .op("eg", &SceneFour::eg)
        .op("flour_drage", &SceneFour::flour_drage)
        .op("food_drage", &SceneFour::food_drage)
        .op("egg_drage", &SceneFour::egg_drage)
        .op("suger_drage", &SceneFour::suger_drage)
        .op("salt_drage", &SceneFour::salt_drage)
        .op("butter_drage", &SceneFour::butter_drage)
        .op("next", &SceneFour::next);
});

}  // namespace game
