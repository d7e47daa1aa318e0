#include "recipes/cupcake/cupcake_batter.hpp"

#include "game_state/game_manager.hpp"
#include "interaction/mixing_bowl.hpp"
#include "platform/engine.hpp"
#include "recipes/cupcake/dragebowl1.hpp"

namespace game {

namespace {

// Where each pack lands on the table once the bowl is in, and when it jumps (started in this
// order).
constexpr mixing::PackJump kPackJumps[] = {
    {"baking_rect", {1.94f, -0.68f, 1}, 0.5f}, {"flour_rect", {1.57f, -2.73f, 1}, 1},
    {"egg_rect", {2.57f, -1.82f, 1}, 1.5f},    {"butter_rect", {-2.14f, -3.01f, 1}, 1.7f},
    {"milk_rect", {-2.55f, -0.66f, 1}, 1.6f},  {"suger_rect", {-2.56f, -1.88f, 1}, 1.9f},
    {"food_rect", {2.53f, -2.65f, 1}, 1.1f},
};

// The looks go on and are kept for the oven. A front not chosen yet stays as it is, and the
// oven is told the one on show.
void dress_bowl(const std::string& s, const std::string& bow) {
    GameManager& gm = GameManager::Instance();
    const sk::Obj bowl = sk::find("bowl");
    bowl.sprite().set(s);
    gm.bk = bowl.sprite().name();
    sk::log_debug("bow_bar name " + gm.bk);
    const sk::Obj front = sk::find("bowl_front");
    if (!bow.empty()) front.sprite().set(bow);
    gm.fr = front.sprite().name();
    sk::log_debug("bow_bar name " + gm.fr);
}

constexpr mixing::BowlSwap kBowlSwap{-0.29f, kPackJumps, "finger", 0.1f, &dress_bowl};

}  // namespace

const mixing::SceneSteps cupcake::kSteps{&kBowlSwap, "P1", -0.96f, "blender1", 10};

void cupcake::start() {
    GameManager& gm = GameManager::Instance();
    gm.bk.clear();
    gm.fr.clear();
    MixingScene::start();
}

void cupcake::bowl_bar(const std::string& bol) {
    bow = bol;
}

void cupcake::eg() {
    mixing::crack_egg("");
}

void cupcake::flour_drage() {
    mixing::arm<Dragebowl1>("3", {"flour_rect"});
}
void cupcake::food_drage() {
    mixing::arm<Dragebowl1>("8", {"food_rect"});
}
void cupcake::egg_drage() {
    mixing::arm<Dragebowl1>("7", {"egg_rect", "egg0"});
}
void cupcake::suger_drage() {
    mixing::arm<Dragebowl1>("12", {"spon"});
}
void cupcake::butter_drage() {
    mixing::arm<Dragebowl1>("14", {"butter_rect"});
}
void cupcake::milk_drage() {
    mixing::arm<Dragebowl1>("10", {"milk_rect"});
}

static sk::AutoRegister reg([](sk::Registry& r) {
    cupcake::add_to(r, "cupcake")
        .op("flour_drage", &cupcake::flour_drage)
        .op("food_drage", &cupcake::food_drage)
        .op("egg_drage", &cupcake::egg_drage)
        .op("suger_drage", &cupcake::suger_drage)
        .op("butter_drage", &cupcake::butter_drage)
        .op("milk_drage", &cupcake::milk_drage);
});

}  // namespace game
