#pragma once
// "candypaint": the frozen candy is painted with the brush, topped from the icon panel and
// eaten in "candyeat".

#include "platform/behaviour.hpp"

namespace game {

class candytoping : public sk::Behaviour {
public:
    void start() override;
    void update() override;

    void pin();
    void paint();
    void icon();
    void eat();
    void next();

    sk::Routine ei();
    sk::Routine wait();
};

}  // namespace game
