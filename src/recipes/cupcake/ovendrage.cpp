/*
 * Moves the baking scene on while its two pieces are dragged. A piece first has its hint taken
 * away; once drop_test finds it over its target it loses the ovendrage class and gets its closing
 * moves. Then cake2 is told through bowlmove or modfun, a call that is skipped when no cake2 is
 * found.
 */
#include "recipes/cupcake/ovendrage.hpp"

#include "platform/engine.hpp"
#include "platform/tween.hpp"
#include "recipes/cupcake/cake2.hpp"

namespace game {

namespace {

cake2* baking() {
    return sk::find_first<cake2>();
}

void take_hint_away(const char* name) {
    if (auto* scene = baking()) scene->take_hint_away(name);
}

void bowl_over_mould(sk::Obj bowl) {
    bowl.remove<ovendrage>();
    if (auto* scene = baking()) scene->bowlmove();
}

void mould_into_oven(sk::Obj mould) {
    mould.remove<ovendrage>();
    sk::tw::rotate(mould, {50, 0, 0}, 0.5f).delay(1);
    sk::tw::play("4");
    const sk::Obj door = sk::find("dor");
    // The mould tilts from 1 s to 1.5 s, so the door's turn at 2 s comes after it.
    sk::tw::rotate(door, {0, 0, 0}, 0).delay(2);
    door.sprite().order = 5;
    sk::find("btn").button().enabled = true;
    if (auto* scene = baking()) scene->modfun();
}

}  // namespace

void ovendrage::bol() {
    const sk::Obj bowl = sk::find("bowl");
    sk::tw::rotate(bowl, {0, 0, 0}, 0);
    sk::tw::move(bowl, {-0.01322782f, -0.004865527f, 0}, 0.5f).delay(0.5f);
}

void ovendrage::drop_rules(sk::Vec3 point) {
    // The rules below can remove this very component, so they work on the local object and read no
    // member afterwards.
    const sk::Obj self = object();
    const std::string& name = self.name();
    if (name == "bowl") {
        take_hint_away("f1");
        if (drop_test(point, "mod")) bowl_over_mould(self);
    }
    if (name == "mod") {
        take_hint_away("f4");
        if (drop_test(point, "oven")) mould_into_oven(self);
    }
}

static sk::AutoRegister reg([](sk::Registry& r) {
    add_touch_class<ovendrage>(r, "ovendrage")
        .field("pos", static_cast<sk::Vec3 ovendrage::*>(&ovendrage::pos))
        .op("bol", &ovendrage::bol)
        .op("d", &ovendrage::d);
});

}  // namespace game
