#pragma once
// The scenes that end each recipe: the finished treat on show, home, replay, rate and, for the
// cupcake and the candy, two ways back to the recipe choice.

#include <string>

#include "platform/behaviour.hpp"

namespace game {

/// How one recipe's end scene differs from the others.
struct EndSceneRules {
    const char* lifted = nullptr;  // object whose sprite is lifted when the scene starts
    int lifted_order = 0;
    const char* back_scene = nullptr;  // where Back goes
    const char* back_destroys = nullptr;
    const char* home_destroys = nullptr;
    bool store_page_b = false;  // rate opens the second store address
    const char* next1_destroys = nullptr;
    bool next1_celebrates = false;  // next1 bursts "sn" and waits 1.5 s (else 0.3 s)
    bool has_next = true;
};

class EndScene : public sk::Behaviour {
public:
    explicit EndScene(const EndSceneRules& rules) : rules_(rules) {}

    void start() override;
    void update() override;

    void hbtn();
    void ratebtn();
    void replay();
    void next();
    void next1();

    /// 0.3 s, then the recipe choice.
    sk::Routine quick_exit();
    /// "sn" bursts, 1.5 s, then the recipe choice.
    sk::Routine celebrate_exit();

    const EndSceneRules& rules() const { return rules_; }

private:
    const EndSceneRules& rules_;
};

/// "cupeat", the cupcake.
class LastScene : public EndScene {
public:
    LastScene();
};

/// "candyeat", the ice candy: its next and next1 are the other way round.
class eatcup : public EndScene {
public:
    eatcup();
};

/// "LastScene", the slice: no next.
class LastScene1 : public EndScene {
public:
    LastScene1();
};

}  // namespace game
