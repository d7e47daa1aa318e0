#pragma once
// "watermelon_slice": the dough is rolled flat and the slice shape is cut out of it.

#include "platform/behaviour.hpp"

namespace game {

class SceneFive : public sk::Behaviour {
public:
    void start() override;
    void update() override;

    void t_shap();
    void next1();

    sk::Routine wf();
};

}  // namespace game
