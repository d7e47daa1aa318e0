/*
 * Forwards the game's ad calls to the house-ad service of whichever engine is current, looked up
 * afresh on each call so that no service pointer is kept between calls. Without an engine or its
 * services, commands do nothing and questions get a neutral answer. ad_sdk chooses between this
 * forwarder and an override.
 */
#include "ads/ad_sdk.hpp"

#include "platform/engine.hpp"
#include "platform/services/services.hpp"

namespace game {

namespace {

// Not owned: whoever sets an override keeps it alive and sets nullptr before destroying it.
AdSdk* g_override = nullptr;

/// The house-ad service of the current engine, or nullptr (with one error line per call).
sk::Services* services() {
    sk::Engine* e = sk::Engine::current();
    sk::Services* s = e ? e->services : nullptr;
    // The error line needs an engine's log, so with no current engine the result is nullptr
    // without a message.
    if (e && !s) e->log.error("ad SDK: no platform services");
    return s;
}

/// Hands every call to the platform's house-ad service.
class HouseAdSdk final : public AdSdk {
public:
    void initialize(const std::string& unit) override {
        if (auto* s = services()) s->ads.initialize(unit);
    }
    void register_ad_units(sk::AdFormat f, const std::vector<std::string>& units) override {
        if (auto* s = services()) s->ads.register_ad_units(f, units);
    }
    void create_banner(const std::string& unit, int position) override {
        if (auto* s = services()) s->ads.create_banner(unit, position);
    }
    void show_banner(const std::string& unit, bool show) override {
        if (auto* s = services()) s->ads.show_banner(unit, show);
    }
    void destroy_banner(const std::string& unit) override {
        if (auto* s = services()) s->ads.destroy_banner(unit);
    }
    void request_interstitial(const std::string& unit, const std::string& keywords,
                              const std::string& user_data_keywords) override {
        if (auto* s = services()) s->ads.request_interstitial(unit, keywords, user_data_keywords);
    }
    void show_interstitial(const std::string& unit) override {
        if (auto* s = services()) s->ads.show_interstitial(unit);
    }
    void request_rewarded_video(const std::string& unit, const sk::RewardedTargeting& t) override {
        // The arguments go by position: {} stands for no mediation settings and the "" after the
        // keywords for no user-data keywords.
        if (auto* s = services())
            s->ads.request_rewarded_video(unit, {}, t.keywords, "", t.latitude, t.longitude,
                                          t.customer_id);
    }
    void show_rewarded_video(const std::string& unit) override {
        if (auto* s = services()) s->ads.show_rewarded_video(unit, "");
    }
    std::optional<bool> is_gdpr_applicable() override {
        if (auto* s = services()) return s->ads.is_gdpr_applicable();
        // Empty means not known; LoadConsent and ShowConsent both treat that like a no.
        return std::nullopt;
    }
    sk::ConsentStatus current_consent_status() override {
        if (auto* s = services()) return s->ads.current_consent_status();
        // Unknown would by itself let ShowConsent open the dialog, but without services the empty
        // GDPR answer has already stopped it.
        return sk::ConsentStatus::Unknown;
    }
    void load_consent_dialog() override {
        if (auto* s = services()) s->ads.load_consent_dialog();
    }
    void show_consent_dialog() override {
        if (auto* s = services()) s->ads.show_consent_dialog();
    }
    void grant_consent() override {
        if (auto* s = services()) s->ads.grant_consent();
    }
    void revoke_consent() override {
        if (auto* s = services()) s->ads.revoke_consent();
    }
    int subscribe(sk::AdListener listener) override {
        if (auto* s = services()) return s->ads.subscribe(std::move(listener));
        // 0 is the id AdEventListener::unsubscribe takes as not subscribed.
        return 0;
    }
    void unsubscribe(int id) override {
        // Quiet: a listener going away after the engine's services is normal.
        sk::Engine* e = sk::Engine::current();
        if (sk::Services* s = e ? e->services : nullptr) s->ads.unsubscribe(id);
    }
    void alert(const std::string& title, const std::string& message,
               const std::string& button) override {
        if (auto* s = services()) s->alert.show(title, message, button);
    }
};

}  // namespace

// The override is checked on each call, but a caller that keeps the result, as AdEventListener
// does, stays with the SDK it was given. The house instance is built on the first call and lives
// until the program exits.
AdSdk& ad_sdk() {
    static HouseAdSdk house;
    return g_override ? *g_override : house;
}

void set_ad_sdk_override(AdSdk* sdk) {
    g_override = sdk;
}

}  // namespace game
