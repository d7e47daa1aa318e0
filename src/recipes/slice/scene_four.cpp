#include "recipes/slice/scene_four.hpp"

#include "interaction/mixing_bowl.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"
#include "recipes/slice/dough_tools.hpp"
#include "recipes/slice/dragebowl.hpp"

namespace game {

namespace {

// Where each pack lands on the table when the bowl is in, and when it jumps.
constexpr mixing::PackJump kPackJumps[] = {
    {"baking_rect", {1.94f, -0.68f, 1}, 0.5f}, {"flour_rect", {1.57f, -2.73f, 1}, 1},
    {"egg_rect", {2.4f, -1.82f, 1}, 1.5f},     {"butter_rect", {-2.14f, -3.01f, 1}, 1.7f},
    {"suger_rect", {-2.4f, -1.2f, 1}, 1.9f},   {"salt_rect", {-2.47f, -1.95f, 1}, 1.1f},
};

// Before any front look was chosen the bowl's front stays as it is.
void dress_bowl(const std::string& s, const std::string& bow) {
    sk::find("bowl").sprite().set(s);
    if (!bow.empty()) sk::find("bowl_front").sprite().set(bow);
}

constexpr mixing::BowlSwap kBowlSwap{-0.18f, kPackJumps, "finger1", 0, &dress_bowl};

}  // namespace

const mixing::SceneSteps SceneFour::kSteps{&kBowlSwap, "P2", -1.02f, "blender", 13};

void SceneFour::bowl_bar(const std::string& bol) {
    bow = bol;
    sk::log_debug("bow_bar name " + bol);
}

void SceneFour::eg() {
    mixing::crack_egg(sk::find("egg0").animator().clip());  // empty before anything played
}

void SceneFour::flour_drage() {
    mixing::arm<Dragebowl>("3", {"flour_rect"});
}
void SceneFour::food_drage() {
    mixing::arm<Dragebowl>(nullptr, {"food_rect"});
}
void SceneFour::egg_drage() {
    mixing::arm<Dragebowl>("7", {"egg_rect", "egg0"});
}
void SceneFour::suger_drage() {
    mixing::arm<Dragebowl>("8", {"spon"});
}
void SceneFour::salt_drage() {
    mixing::arm<Dragebowl>("10", {"salt_rect"});
}
void SceneFour::butter_drage() {
    mixing::arm<Dragebowl>("12", {"butter_rect"});
}

static sk::AutoRegister reg([](sk::Registry& r) {
    SceneFour::add_to(r, "SceneFour")
        .op("flour_drage", &SceneFour::flour_drage)
        .op("food_drage", &SceneFour::food_drage)
        .op("egg_drage", &SceneFour::egg_drage)
        .op("suger_drage", &SceneFour::suger_drage)
        .op("salt_drage", &SceneFour::salt_drage)
        .op("butter_drage", &SceneFour::butter_drage);
});

}  // namespace game
