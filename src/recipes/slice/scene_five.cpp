#include "recipes/slice/scene_five.hpp"

#include "game_state/level_table.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"
#include "recipes/slice/slice_treat.hpp"

namespace game {

// A decorated slice brought back here by Back belongs to a pass that is being redone.
void SceneFive::start() {
    drop_old_slice_treat();
}

void SceneFive::update() {
    if (sk::input().back_held) sk::load_scene("watermelon_slice mixing");
}

void SceneFive::t_shap() {
    sk::tw::play("16");
    sk::tw::play("18");
}

void SceneFive::next1() {
    start_routine(wf());
}

sk::Routine SceneFive::wf() {
    return leave_for(14);
}

static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<SceneFive>("SceneFive").op("t_shap", &SceneFive::t_shap).op("next1", &SceneFive::next1);
});

}  // namespace game
