#pragma once
// "Watermelon Cup Cake": the bowl is chosen, the bars reveal the packs, the packs are poured,
// the egg cracks, the blender mixes, and the batter goes on to the oven.

#include <string>

#include "interaction/mixing_scene.hpp"
#include "recipes/cupcake/cake_drag.hpp"

namespace game {

class cupcake : public mixing::MixingScene<cupcake, cakeDrag> {
public:
    static const mixing::SceneSteps kSteps;

    /// The oven is told no bowl look until one is chosen here.
    void start() override;

    /// Keeps the front look for the bowl swap.
    void bowl_bar(const std::string& bol);
    void eg();
    void flour_drage();
    void food_drage();
    void egg_drage();
    void suger_drage();
    void butter_drage();
    void milk_drage();
};

}  // namespace game
