#pragma once
// The recipe choice "Scene1": a strip of three recipe cards that slides in and pages with two
// arrows; each card routes to the first step of its recipe.

#include "platform/behaviour.hpp"

namespace game {

class SceneOne : public sk::Behaviour {
public:
    /// The strip's rest positions (world x): one card in view at each.
    static constexpr float kFirstCard = 0.5f, kSecondCard = -5.5f, kThirdCard = -11.6f;

    void start() override;
    void update() override;

    void leftarrow();
    void rightarrow();
    void meloncake();
    void meloncandy();
    void melonslice();

    /// Clears the earlier play-through's choices and treats, then slides the strip in.
    sk::Routine enter();
};

/// Back loads the scene one build index down.
class SceneTwo : public sk::Behaviour {
public:
    void update() override;
};

}  // namespace game
