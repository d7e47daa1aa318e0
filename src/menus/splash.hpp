#pragma once
// The splash scene "LoadingScreen": title, caption and ticking click for 4 s, then the menu.

#include "platform/behaviour.hpp"

namespace game {

class LoadingScreen : public sk::Behaviour {
public:
    void start() override;

    sk::Routine waitToLoad();
    sk::Routine Sound();
};

}  // namespace game
