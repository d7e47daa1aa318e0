#pragma once
// The platform services the game calls: settings, the parental gate, links, the alert and
// rating dialogs, and the house-ad service. One Services lives beside the engine for the whole
// run; it sets engine.services to itself and delivers the ad events at the end of frames.
//
//   sk::Services services(engine, sk::load_settings(engine.data_dir, &engine.log));
//   services.links.opener = [](const std::string& url) { /* hand to the system */ };
//
// The game reaches it as engine().services (null in tests that make none).

#include <memory>

#include "platform/engine.hpp"
#include "platform/services/dialogs.hpp"
#include "platform/services/house_ads.hpp"
#include "platform/services/overlay.hpp"
#include "platform/services/parental_gate.hpp"
#include "platform/services/settings.hpp"

namespace sk {

struct Services {
    Services(Engine& engine, Settings settings);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    Engine& engine;

private:
    overlay::AliveToken alive_;  // before the parts: they hold copies

public:
    Settings settings;
    ParentalGate gate;
    Links links;
    AlertDialog alert;
    RatingDialog rating;
    HouseAds ads;
};

}  // namespace sk
