/*
 * Runs the oven scene as three timed routines, each started by its own call: bowlmove pours the
 * batter, dorbtn makes the mould draggable and press bakes. The routines find the same scene
 * objects by name, and none checks that the stage before it is over, so the calls have to come in
 * that order. Hints come and go between the stages.
 */
#include "recipes/cupcake/cake2.hpp"

#include <string>

#include "game_state/game_manager.hpp"
#include "game_state/level_table.hpp"
#include "interaction/drag_pattern.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"
#include "recipes/cupcake/ovendrage.hpp"

namespace game {

namespace {

// One pour: where the bowl is held, how much batter it keeps, which cup fills, and the pause
// before the next pour.
struct Pour {
    sk::Vec3 at;
    float left;
    const char* cup;
    // Seconds from the start of this pour to the next step. The first three outlast the 5 s (delay
    // 4, turn 1) the bowl needs to stand upright again; the last is 4, so the bowl slides away
    // while still turning back.
    double wait_after;
};

constexpr Pour kPours[] = {
    {{-0.325918f, -0.3171656f, 0}, 0.8f, "l1", 6},
    {{1.229338f, -0.3565391f, 0}, 0.6f, "l2", 7},
    {{1.229338f, -0.9295358f, 0}, 0.4f, "l4", 7},
    {{-0.05496466f, -0.9690529f, 0}, 0.0f, "l3", 4},
};

constexpr const char* kBatter[] = {"l1", "l2", "l3", "l4"};
constexpr const char* kCakes[] = {"j1", "j2", "j3", "j4"};
constexpr sk::Vec3 kFull{1, 1, 1};
constexpr sk::Vec3 kRisen{0.8f, 0.8f, 0.8f};

// The door's glass lights up over what it showed; nothing caps the alpha at 1.
void light(const char* door_part) {
    sk::Sprite& s = sk::find(door_part).sprite();
    s.color = {1, 1, 1, s.alpha() + 0.9f};
}

void show_look(const char* part, const std::string& look) {
    sk::Sprite& s = sk::find(part).sprite();
    // Started again without a bowl choice: the bowl shows its first look.
    if (look.empty())
        s.set_index(0);
    else
        s.set(look);
}

}  // namespace

void cake2::start() {
    GameManager& gm = GameManager::Instance();
    sk::log_debug("ValueF" + gm.fr);
    sk::log_debug("ValueB" + gm.bk);
    show_look("front", gm.fr);
    show_look("bowl", gm.bk);
    // Cleared only after both looks are on show; the empty names are what send show_look to sprite
    // 0 on a start with no new choice.
    gm.fr.clear();
    gm.bk.clear();
}

void cake2::update() {
    if (sk::input().back_held) sk::load_scene("Watermelon Cup Cake");
}

void cake2::fin() {
    show_hint("f1");
}
void cake2::ovnin() {
    show_hint("f3");
}
void cake2::moddr() {
    show_hint("f4");
}

void cake2::modfun() {
    sk::tw::scale(sk::find("f2"), kFull, 0).delay(1);
}

void cake2::bowlmove() {
    start_routine(w());
}

void cake2::dorbtn() {
    take_hint_away("f3");
    start_routine(mov());
    // With the button off, a second tap cannot start mov again and add another ovendrage to the
    // mould.
    sk::find("dor").button().enabled = false;
}

void cake2::press() {
    take_hint_away("f2");
    const sk::Obj knob = sk::find("btn");
    sk::tw::rotate(knob, {0, 0, -175}, 0.5f, true);
    start_routine(c());
    knob.button().enabled = false;
}

void cake2::s1() {
    sk::find("sp1").particles().play();
    play_sound("t1");
}

void cake2::next() {
    start_routine(wait());
}

sk::Routine cake2::w() {
    const sk::Obj bowl = sk::find("bowl");
    co_await sk::seconds(1);
    sk::log_debug("in rect l1");
    for (const Pour& p : kPours) {
        sk::tw::move(bowl, p.at, 0.7f);
        sk::tw::rotate(bowl, {0, 0, 20}, 0);
        sk::find("p").particles().play();
        // The bowl empties from 0.5 to 3.5 s and the cup fills from 0.9 to 2.9 s, so both are done
        // before the bowl turns back at 4 s.
        sk::tw::scale(sk::find("mixing"), {p.left, p.left, p.left}, 3).delay(0.5f);
        sk::tw::scale(sk::find(p.cup), kFull, 2).delay(0.9f);
        sk::TweenRef back = sk::tw::rotate(bowl, {0, 0, 0}, 1).delay(4);
        // Only the last pour ends with the sparkle. The index is fixed, so it must change along
        // with the number of pours.
        if (&p == &kPours[3])
            back.on_complete([] {
                // The scene is looked up when the turn ends, not captured: this completion fires
                // after w has finished, and with no cake2 left it does nothing.
                if (auto* scene = sk::find_first<cake2>()) scene->s1();
            });
        co_await sk::seconds(p.wait_after);
    }
    sk::tw::move_x(bowl, 8, 0.2f);
    sk::tw::play("6");
    sk::find("btn").button().enabled = false;
}

sk::Routine cake2::mov() {
    co_await sk::seconds(0.2);
    sk::find("mod").add<ovendrage>();
    sk::tw::play("5");
}

sk::Routine cake2::c() {
    co_await sk::seconds(1);
    sk::find("part").particles().play();
    co_await sk::seconds(2);

    // Acts as the timer beside the steps below: it starts 3 s into the routine and reaches zero at
    // 11 s, just as "dor2" lights up (3 + 1 + 3 + 2 + 2).
    sk::tw::rotate(sk::find("btn"), {0, 0, 0}, 8);
    co_await sk::seconds(1);

    play_sound("cti");
    co_await sk::seconds(3);
    play_sound("cti");
    co_await sk::seconds(2);

    sk::log_debug("dor1 sp");
    light("dor1");
    // Cake replaces batter in two steps: both meet at 0.8 here, then the cakes go to full size and
    // the batter to nothing. The 2 s wait lets the first batter tween end before the second
    // starts.
    for (const char* j : kCakes) sk::tw::scale(sk::find(j), kRisen, 0.5f);
    for (const char* l : kBatter) sk::tw::scale(sk::find(l), kRisen, 2);
    co_await sk::seconds(2);

    light("dor2");
    for (const char* j : kCakes) sk::tw::scale(sk::find(j), kFull, 0.5f);
    for (const char* l : kBatter) sk::tw::scale(sk::find(l), {0, 0, 0}, 2);
    co_await sk::seconds(2);

    play_sound("cm");
    for (const char* part : {"dor", "dor1", "dor2"}) {
        const sk::Obj door = sk::find(part);
        sk::tw::rotate(door, {130, 0, 0}, 0).delay(0.8f);
        door.sprite().order = 3;
    }
    co_await sk::seconds(1);
    co_await sk::seconds(2);

    const sk::Obj mould = sk::find("mod");
    sk::tw::rotate(mould, {0, 0, 0}, 0.5f).delay(1);
    // The mould has arrived by 1.5 s, well before the oven slides off at 3 s.
    sk::tw::move(mould, {-0.05f, -2.28f, 0}, 0.5f).delay(1);
    sk::tw::move_x(sk::find("oven"), 7, 0.5f).delay(3);
    sk::tw::play("9");
}

sk::Routine cake2::wait() {
    return leave_for(11);
}

static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<cake2>("cake2")
        .op("fin", &cake2::fin)
        .op("ovnin", &cake2::ovnin)
        .op("moddr", &cake2::moddr)
        .op("modfun", &cake2::modfun)
        .op("bowlmove", &cake2::bowlmove)
        .op("dorbtn", &cake2::dorbtn)
        .op("press", &cake2::press)
        .op("s1", &cake2::s1)
        .op("next", &cake2::next);
});

}  // namespace game
