/*
 * Ties the services to one engine. The constructor publishes them and installs hooks for frame
 * ends and scene loads; after a load, open panels are restored before a rating may be offered. The
 * destructor clears a shared flag that makes those hooks do nothing.
 */
#include "platform/services/services.hpp"

#include <algorithm>

namespace sk {

Services::Services(Engine& e, Settings s)
    : engine(e),
      alive_(std::make_shared<bool>(true)),
      settings(std::move(s)),
      gate(e, settings, alive_),
      links(e, settings, gate),
      alert(e, alive_),
      rating(e, settings, links, alive_),
      ads(e, settings, gate, alive_) {
    engine.services = this;
    engine.access.scan_seconds = settings.access_scan_seconds;
    engine.access.stand_aside = [this] { return gate.is_open(); };
    // A saved preference wins over the build setting, which counts only while none has been
    // stored.
    const Prefs* p = engine.prefs.get();
    engine.access.set_on(p && p->has_key(kAccessModePref) ? p->get_int(kAccessModePref) != 0
                                                          : settings.access_mode);
    // The hooks stay in the engine's lists; once the services are gone they do nothing.
    std::weak_ptr<bool> alive = alive_;
    engine.end_of_frame_hooks.push_back([this, alive] {
        auto a = alive.lock();
        if (!a || !*a) return;
        ads.end_of_frame();
    });
    engine.on_scene_loaded.push_back([this, alive] {
        auto a = alive.lock();
        if (!a || !*a) return;
        gate.restore();
        alert.restore();
        rating.restore();
        ads.restore();
        const auto& scenes = settings.rating.offer_in_scenes;
        bool busy = gate.is_open() || alert.is_open() || rating.is_open() ||
                    ads.showing_interstitial() || ads.showing_rewarded_video() ||
                    ads.consent_dialog_open();
        if (!busy && std::find(scenes.begin(), scenes.end(), engine.scene_name()) != scenes.end())
            rating.offer();
    });
}

Services::~Services() {
    *alive_ = false;
    engine.access.stand_aside = nullptr;
    if (engine.services == this) engine.services = nullptr;
}

}  // namespace sk
