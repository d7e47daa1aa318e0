#pragma once
// Asking for a rating: the call-out panel shown on every second request, and the game's
// delegate for the platform's own rating dialog.

#include "platform/behaviour.hpp"
#include "platform/services/dialogs.hpp"

namespace game {

class RateUSDailouge : public sk::Behaviour {
public:
    sk::Obj CallOut;
    /// The object whose audio source plays when the panel shows.
    sk::Obj aSrc;

    void awake() override;

    void ShowCallOut();
    void CloseCallOut();
    void RateUs();
};

/// Lets the platform's rating dialog show and gives it the game's own message.
class RateMyAppAdvanced : public sk::Behaviour, public sk::RateMyAppDelegate {
public:
    ~RateMyAppAdvanced() override;

    void awake() override;
    void on_destroy() override;

    bool CanShowRateMyAppDialog() override;
    void OnBeforeShowingRateMyAppDialog() override;

private:
    void unregister();
};

}  // namespace game
