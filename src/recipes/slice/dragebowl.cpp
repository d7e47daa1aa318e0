#include "recipes/slice/dragebowl.hpp"

#include <string>

#include "platform/engine.hpp"
#include "platform/tween.hpp"

namespace game {

namespace {

// The packs that tip over the bowl and pour from the spout.
struct TipPour {
    const char* pack;
    const char* hint;  // the tween that has been pointing at this pack
    sk::Vec3 over;     // where the pack is held over the bowl
    float tilt_time;
    const char* particles;
    const char* layer;
    float grow_time, grow_delay;
    float back_time, back_delay;  // the pack turns upright again
    const char* after;            // the tween played once the pour has started
    const char* also_disarm;      // another object whose Dragebowl goes with the pour
};

constexpr TipPour kTipPours[] = {
    {"baking_rect",
     "1",
     {0.27f, 1.01f, 0},
     0.6f,
     "baking_partical",
     "baking_layer",
     4,
     0.9f,
     0,
     5,
     "2",
     nullptr},
    {"flour_rect",
     "3",
     {0.27f, 1.01f, 0},
     0.6f,
     "flour_partical",
     "flour_layer",
     4,
     1,
     0,
     5,
     "4",
     "egg0"},
    {"salt_rect",
     "10",
     {0.78f, 0.68f, 0},
     0.1f,
     "salt_partical",
     "salt_layer",
     2,
     1,
     0.1f,
     3,
     "11",
     nullptr},
};

constexpr sk::Vec3 kFull{1, 1, 1};

void tip_pour(const TipPour& p, sk::Obj pack) {
    pack.remove<Dragebowl>();
    if (p.also_disarm) sk::find(p.also_disarm).remove<Dragebowl>();
    sk::tw::pause(p.hint);
    sk::tw::move(pack, p.over, 0);
    sk::tw::rotate(pack, {0, 0, 110}, p.tilt_time);
    sk::find(p.particles).particles().play();
    play_sound("fl");
    sk::tw::scale(sk::find(p.layer), kFull, p.grow_time)
        .delay(p.grow_delay)
        .on_complete(&Dragebowl::pour_done);
    sk::tw::rotate(pack, {0, 0, 0}, p.back_time).delay(p.back_delay);
    sk::tw::play(p.after);
}

void pour_egg(sk::Obj pack) {
    pack.remove<Dragebowl>();
    sk::tw::pause("7");
    sk::tw::play("5");
    sk::tw::scale(sk::find("egg0"), kFull, 0);
}

void pour_sugar(sk::Obj spoon) {
    sk::tw::pause("8");
    spoon.remove<Dragebowl>();
    const sk::Vec3 in_bowl{-0.13f, -0.01f, 0};
    const sk::Obj spoon_in_bowl = sk::find("spon1");
    sk::tw::move(spoon, in_bowl, 0);
    sk::tw::move(spoon_in_bowl, in_bowl, 0);
    sk::find("spon_partical").particles().play();
    play_sound("fl");
    sk::tw::scale(spoon, {0, 0, 0}, 0.2f).delay(2);
    sk::tw::scale(spoon_in_bowl, kFull, 0.2f).delay(1.8f);
    sk::tw::scale(sk::find("suger_layer"), kFull, 2).delay(1).on_complete(&Dragebowl::pour_done);
    sk::tw::play("9");
    sk::tw::play("110");
}

void pour_butter(sk::Obj pack) {
    sk::tw::pause("12");
    sk::tw::move(pack, {0.78f, 0.68f, 0}, 0.2f);
    play_sound("bd");
    sk::tw::scale(sk::find("butter_layer"), kFull, 0.1f).delay(1);
    sk::tw::scale(sk::find("butter_layer2"), kFull, 0.2f).delay(1.5f);
    sk::tw::scale(sk::find("butter_layer3"), kFull, 0.3f)
        .delay(2)
        .on_complete(&Dragebowl::pour_done);
    pack.remove<Dragebowl>();
    sk::tw::play("13");
    // The blender button comes in once the butter has melted into the bowl.
    sk::tw::move_x(sk::find("blender_btn"), 2.29f, 0.2f).delay(6);
}

}  // namespace

void Dragebowl::pour_done() {
    sk::find("sp").particles().play();
    play_sound("mg");
}

void Dragebowl::drop_rules(sk::Vec3 point) {
    const sk::Obj self = object();
    const std::string& name = self.name();
    for (const TipPour& p : kTipPours)
        if (name == p.pack && drop_test(point, "bowl")) tip_pour(p, self);
    if (name == "egg_rect" && drop_test(point, "bowl")) pour_egg(self);
    if (name == "spon" && drop_test(point, "bowl")) pour_sugar(self);
    if (name == "butter_rect" && drop_test(point, "bowl")) pour_butter(self);
}

static sk::AutoRegister reg([](sk::Registry& r) {
    add_touch_class<Dragebowl>(r, "Dragebowl")
        .field("pos", static_cast<sk::Vec3 Dragebowl::*>(&Dragebowl::pos))
        .op("f", &Dragebowl::f);
});

}  // namespace game
