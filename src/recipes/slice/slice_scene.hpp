#pragma once
// "slice": the slice treat is coloured and seeded, the two tool panels slide away, and the
// recipe goes on to its end scene.

#include "platform/behaviour.hpp"

namespace game {

class slice : public sk::Behaviour {
public:
    void start() override;
    void update() override;

    void paint();
    void icon();
    void next();
    void eat();
    void eb() {}

    /// Through the loading scene, level 15.
    sk::Routine wait();
    /// Straight to the end scene.
    sk::Routine e2();
};

}  // namespace game
