#pragma once
// The loading scene "LoadingScreen 1" every routed step passes through: it asks the ad wrapper
// for the banner and the consent dialog, paces interstitials through the "ads" preference and
// opens the step that GameManager::level names, 5 s after it started.

#include "platform/behaviour.hpp"

namespace game {

class LoadingScreen1 : public sk::Behaviour {
public:
    void awake() override;
    void start() override;

    /// The level router: 3 s, the interstitial pacing, 1 s, then 1 s more and the step.
    sk::Routine waitToLoad();
    sk::Routine Sound();

    /// Every second pass shows an interstitial: "ads" 0 asks for one and becomes 1, 1 becomes
    /// 0, anything else is left alone.
    static void pace_interstitial();
};

}  // namespace game
