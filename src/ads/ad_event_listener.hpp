#pragma once
// Listens to the ad SDK's events for the wrapper it serves: shows the consent dialog as soon as
// the SDK has loaded it and writes every other event to the log.

#include "platform/behaviour.hpp"
#include "platform/services/house_ads.hpp"

namespace game {

class AdSdk;
class Mediation;

class AdEventListener : public sk::Behaviour {
public:
    AdEventListener() = default;
    /// A copy starts unsubscribed (it would otherwise end the original's subscription).
    AdEventListener(const AdEventListener&) = delete;
    AdEventListener& operator=(const AdEventListener&) = delete;
    ~AdEventListener() override;

    /// The object of the wrapper served; empty means the wrapper on this object.
    sk::Obj _demoGUI;

    void awake() override;
    void on_destroy() override;

    /// The handlers, one per event; they act only while the listener is enabled.
    sk::AdListener handlers();

private:
    void unsubscribe();

    Mediation* wrapper_ = nullptr;
    AdSdk* sdk_ = nullptr;  // the SDK subscribed to
    int subscription_ = 0;
};

}  // namespace game
