#pragma once
// The advertising SDK as the ad wrapper sees it: exactly the calls the wrapper makes, plus the
// dialog plug-in's alert. The platform's house-ad service stands behind it; tests put a recorder
// in its place to see every call in order and to answer the questions the wrapper asks.

#include <optional>
#include <string>
#include <vector>

#include "platform/services/house_ads.hpp"
#include "platform/services/settings.hpp"

namespace game {

class AdSdk {
public:
    virtual ~AdSdk() = default;

    virtual void initialize(const std::string& ad_unit) = 0;
    virtual void register_ad_units(sk::AdFormat format, const std::vector<std::string>& units) = 0;
    virtual void create_banner(const std::string& ad_unit, int position) = 0;
    virtual void show_banner(const std::string& ad_unit, bool show) = 0;
    virtual void destroy_banner(const std::string& ad_unit) = 0;
    virtual void request_interstitial(const std::string& ad_unit, const std::string& keywords,
                                      const std::string& user_data_keywords) = 0;
    virtual void show_interstitial(const std::string& ad_unit) = 0;
    /// No mediation settings, no user-data keywords, the fixed targeting of the build.
    virtual void request_rewarded_video(const std::string& ad_unit,
                                        const sk::RewardedTargeting& targeting) = 0;
    /// No custom data.
    virtual void show_rewarded_video(const std::string& ad_unit) = 0;
    /// Yes, no, or not known yet (empty).
    virtual std::optional<bool> is_gdpr_applicable() = 0;
    virtual sk::ConsentStatus current_consent_status() = 0;
    virtual void load_consent_dialog() = 0;
    virtual void show_consent_dialog() = 0;
    virtual void grant_consent() = 0;
    virtual void revoke_consent() = 0;
    /// Returns an id for unsubscribe; 0 when there is no SDK to listen to.
    virtual int subscribe(sk::AdListener listener) = 0;
    virtual void unsubscribe(int id) = 0;

    /// The dialog plug-in's alert: a title, a message and one button, no callback.
    virtual void alert(const std::string& title, const std::string& message,
                       const std::string& button) = 0;
};

/// The SDK the game talks to: the override when one is set, else the platform's service. With
/// neither (a test engine without services) every call logs an error and does nothing.
AdSdk& ad_sdk();
/// Tests put their recorder here; nullptr goes back to the platform's service.
void set_ad_sdk_override(AdSdk* sdk);

}  // namespace game
