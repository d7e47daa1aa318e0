#include "recipes/candy/freezdrage.hpp"

#include "platform/engine.hpp"
#include "platform/tween.hpp"
#include "recipes/candy/candy_freezn.hpp"

namespace game {

namespace {
constexpr sk::Vec3 kFull{1, 1, 1};
}

void freezdrage::drop_rules(sk::Vec3 point) {
    const sk::Obj self = object();
    if (self.name() != "sh") return;
    // The scene's own hand, so a late cdf keeps it away.
    if (auto* scene = sk::find_first<candy_freezn>()) scene->take_hint_away("f4");
    if (!drop_test(point, "fr")) return;

    // Once in, the candy stays in: no more dragging and no way home on the release.
    self.remove<freezdrage>();
    sk::tw::move(self, {-0.14f, -0.524f, 0}, 0.2f);
    const sk::Obj door = sk::find("dr");
    sk::tw::rotate(door, {0, 0, 0}, 0).delay(1).on_complete(&freezdrage::freeze_begins);
    door.sprite().order = 12;
}

void freezdrage::freeze_begins() {
    sk::find("part").particles().play();
    play_sound("ctik1");
    sk::tw::scale(sk::find("freez"), kFull, 2.3f).delay(1);
    sk::tw::scale(sk::find("dor"), kFull, 3).delay(1).on_complete(&freezdrage::freeze_ends);
    sk::tw::rotate(sk::find("dr"), {130, 0, 0}, 0).delay(4);
}

void freezdrage::freeze_ends() {
    play_sound("co");
    sk::find("dr").sprite().order = 3;
    sk::find("sp2").particles().play();
    play_sound("cd");
    sk::tw::play("5");
    sk::tw::move_x(sk::find("fr"), 6, 2).delay(3);
    sk::tw::move_x(sk::find("next"), 2.31f, 0.2f).delay(3.5f);
}

static sk::AutoRegister reg([](sk::Registry& r) {
    add_touch_class<freezdrage>(r, "freezdrage").op("f", &freezdrage::f).op("s", &freezdrage::s);
});

}  // namespace game
