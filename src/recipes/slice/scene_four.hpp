#pragma once
// "watermelon_slice mixing": the bowl is chosen, the bars reveal the packs, the packs are
// poured, the blender mixes, and the step ends for the dough table.

#include <string>

#include "interaction/mixing_scene.hpp"
#include "recipes/slice/dough_tools.hpp"

namespace game {

class SceneFour : public mixing::MixingScene<SceneFour, Drag> {
public:
    static const mixing::SceneSteps kSteps;

    /// Keeps the front look for the bowl swap and says which it is.
    void bowl_bar(const std::string& bol);
    void eg();
    void flour_drage();
    void food_drage();
    void egg_drage();
    void suger_drage();
    void salt_drage();
    void butter_drage();
};

}  // namespace game
