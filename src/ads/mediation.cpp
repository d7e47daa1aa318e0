/*
 * Runs banners, interstitials, rewarded videos and GDPR consent through ad_sdk() from a single
 * instance. The constructor copies the settings, awake claims Instance, and start initialises the
 * SDK and registers the units, which comes before any request is useful. Each show call goes
 * through its list of units and then requests the next ads. Consent takes two steps: LoadConsent
 * asks for the dialog, and AdEventListener calls ShowConsent once it has loaded.
 */
#include "ads/mediation.hpp"

#include "ads/ad_sdk.hpp"
#include "ads/ad_settings.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace game {

// Set by MakeSingleton and cleared by the destructor of the same object, so it is null before the
// first awake and after that object is gone; callers test it.
Mediation* Mediation::Instance = nullptr;

// The switches and unit lists are copied once, here, so a later change in the settings doesn't
// reach them. The rewarded targeting is not copied; RequestRewarded reads it each time.
Mediation::Mediation() {
    const sk::AdSettings& s = ad_settings();
    hideAds = s.hideAds;
    bannerPosition = static_cast<BannerPosition>(s.bannerPosition);
    _bannerAdUnits = s.banner_ad_units;
    _interstitialAdUnits = s.interstitial_ad_units;
    _rewardedVideoAdUnits = s.rewarded_ad_units;
}

Mediation::~Mediation() {
    // A copy that is destroyed must not clear the pointer to the first wrapper.
    if (Instance == this) Instance = nullptr;
}

bool Mediation::IsAdUnitArrayNullOrEmpty(const std::vector<std::string>* adUnitArray) {
    return adUnitArray == nullptr || adUnitArray->empty();
}

void Mediation::awake() {
    MakeSingleton();
}

void Mediation::MakeSingleton() {
    // Calling this again on the wrapper that already holds Instance is harmless: it passes this
    // test and claims the same place.
    if (Instance != nullptr && Instance != this) {
        // A scene holding the wrapper was loaded again: the first one stays.
        copy_ = true;
        // The copy can live on for the rest of the frame, so it is disabled at once, and copy_
        // keeps its start from initialising the SDK a second time.
        enabled = false;
        sk::destroy(object());
        return;
    }
    Instance = this;
    object().survive();
}

void Mediation::start() {
    if (copy_) return;
    if (IsAdUnitArrayNullOrEmpty(&_bannerAdUnits)) {
        // The first banner unit initialises the SDK; without one nothing is set up.
        sk::log_error("Mediation: no banner ad unit to initialise the ad SDK with");
        return;
    }
    AdSdk& sdk = ad_sdk();
    sdk.initialize(_bannerAdUnits.front());
    // Only the banner list is known to hold something here; the other two are registered as they
    // are, empty or not.
    sdk.register_ad_units(sk::AdFormat::Banner, _bannerAdUnits);
    sdk.register_ad_units(sk::AdFormat::Interstitial, _interstitialAdUnits);
    sdk.register_ad_units(sk::AdFormat::RewardedVideo, _rewardedVideoAdUnits);
}

void Mediation::RequestBanner() {
    if (hideAds) {
        sk::log_debug("No banner AdUnits available");
        return;
    }
    if (IsAdUnitArrayNullOrEmpty(&_bannerAdUnits)) return;
    const int pos = static_cast<int>(bannerPosition);
    for (const auto& unit : _bannerAdUnits) {
        sk::log_debug("requesting banner with AdUnit: " + unit);
        // bannerPosition is cast from a plain setting, so its range is checked here: 6 still
        // creates a banner, while 7 or -1 leaves only the log line above.
        if (pos >= 0 && pos <= 6) ad_sdk().create_banner(unit, pos);
    }
}

void Mediation::ShowBanner() {
    if (hideAds) return;
    if (IsAdUnitArrayNullOrEmpty(&_bannerAdUnits)) {
        sk::log_debug("No banner AdUnits available");
    } else {
        for (const auto& unit : _bannerAdUnits) {
            sk::log_debug("showing banner with AdUnit: " + unit);
            ad_sdk().show_banner(unit, true);
        }
    }
    // With units A and B the calls are show A, show B, create A, create B. With an empty list
    // RequestBanner returns at once.
    RequestBanner();
}

// Doesn't look at hideAds, so banners already on screen can still be taken down after ads are
// switched off. DestroyBanner works the same way.
void Mediation::HideBanner() {
    if (IsAdUnitArrayNullOrEmpty(&_bannerAdUnits)) {
        sk::log_debug("No banner AdUnits available");
        return;
    }
    for (const auto& unit : _bannerAdUnits) {
        sk::log_debug("hiding banner with AdUnit: " + unit);
        ad_sdk().show_banner(unit, false);
    }
}

void Mediation::DestroyBanner() {
    if (IsAdUnitArrayNullOrEmpty(&_bannerAdUnits)) {
        sk::log_debug("No banner AdUnits available");
        return;
    }
    for (const auto& unit : _bannerAdUnits) {
        sk::log_debug("destroying banner with AdUnit: " + unit);
        ad_sdk().destroy_banner(unit);
    }
}

void Mediation::RequestInterstitial() {
    if (hideAds) {
        sk::log_debug("No Interstitial AdUnits available");
        return;
    }
    if (IsAdUnitArrayNullOrEmpty(&_interstitialAdUnits)) return;
    for (const auto& unit : _interstitialAdUnits) {
        sk::log_debug("requesting interstitial with AdUnit: " + unit);
        // The two empty strings mean no keywords and no user-data keywords.
        ad_sdk().request_interstitial(unit, "", "");
    }
}

void Mediation::ShowInterstitial() {
    // Returns before the request at the end as well, so with ads hidden nothing is shown or asked
    // for.
    if (hideAds) return;
    if (IsAdUnitArrayNullOrEmpty(&_interstitialAdUnits)) {
        sk::log_debug("No Interstitial AdUnits available");
    } else {
        for (const auto& unit : _interstitialAdUnits) {
            sk::log_debug("showing interstitial with AdUnit: " + unit);
            ad_sdk().show_interstitial(unit);
        }
    }
    // The next one is asked for right away, not when this one closes.
    RequestInterstitial();
}

void Mediation::RequestRewarded() {
    if (IsAdUnitArrayNullOrEmpty(&_rewardedVideoAdUnits)) return;
    // Read at each request, so the targeting follows the current settings; the reference is used
    // only within this call.
    const sk::RewardedTargeting& t = ad_settings().rewarded_targeting;
    for (const auto& unit : _rewardedVideoAdUnits) {
        sk::log_debug("requesting rewarded video with AdUnit: " + unit);
        ad_sdk().request_rewarded_video(unit, t);
    }
}

void Mediation::ShowRewarded() {
    if (hideAds) return;
    if (!IsAdUnitArrayNullOrEmpty(&_rewardedVideoAdUnits)) {
        for (const auto& unit : _rewardedVideoAdUnits) {
            sk::log_debug("showing rewarded video with AdUnit: " + unit);
            ad_sdk().show_rewarded_video(unit);
        }
    }
    // Asks for the next videos right after the show calls, without waiting for a video to close.
    RequestRewarded();
}

// Only starts the loading. A GDPR answer that is not known yet counts as no, so nothing is loaded
// and a later call has to ask again.
void Mediation::LoadConsent() {
    const std::optional<bool> applies = ad_sdk().is_gdpr_applicable();
    if (applies.has_value() && *applies) ad_sdk().load_consent_dialog();
}

// Asks the GDPR question again, since this can be called without LoadConsent. If it applies and
// the status is Denied or Unknown the dialog opens; with any other status it stays closed, and
// with no answer the status isn't even read.
void Mediation::ShowConsent() {
    if (hideAds) return;
    AdSdk& sdk = ad_sdk();
    const std::optional<bool> applies = sdk.is_gdpr_applicable();
    if (!applies.has_value() || !*applies) return;
    const sk::ConsentStatus status = sdk.current_consent_status();
    if (status == sk::ConsentStatus::Unknown || status == sk::ConsentStatus::Denied)
        sdk.show_consent_dialog();
}

void Mediation::GrantConsent() {
    ad_sdk().grant_consent();
}

// revoke_consent returns nothing, so the alert follows whatever the SDK did with the call.
void Mediation::RevokeConsent() {
    ad_sdk().revoke_consent();
    ad_sdk().alert("GDPR Ads Consent", "GDPR Ads Consent Has Been Revoked", "Ok");
}

// The seven position names match the seven values, 0 to 6, that RequestBanner lets through; keep
// the two in step.
static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<Mediation>("Mediation")
        .field("hideAds", &Mediation::hideAds)
        .enum_field("bannerPosition", &Mediation::bannerPosition,
                    {"TopLeft", "TopCenter", "TopRight", "Centered", "BottomLeft", "BottomCenter",
                     "BottomRight"})
        .field("_bannerAdUnits", &Mediation::_bannerAdUnits)
        .field("_interstitialAdUnits", &Mediation::_interstitialAdUnits)
        .field("_rewardedVideoAdUnits", &Mediation::_rewardedVideoAdUnits)
        .op("MakeSingleton", &Mediation::MakeSingleton)
        .op("RequestBanner", &Mediation::RequestBanner)
        .op("ShowBanner", &Mediation::ShowBanner)
        .op("HideBanner", &Mediation::HideBanner)
        .op("DestroyBanner", &Mediation::DestroyBanner)
        .op("RequestInterstitial", &Mediation::RequestInterstitial)
        .op("ShowInterstitial", &Mediation::ShowInterstitial)
        .op("RequestRewarded", &Mediation::RequestRewarded)
        .op("ShowRewarded", &Mediation::ShowRewarded)
        .op("LoadConsent", &Mediation::LoadConsent)
        .op("ShowConsent", &Mediation::ShowConsent)
        .op("GrantConsent", &Mediation::GrantConsent)
        .op("RevokeConsent", &Mediation::RevokeConsent);
});

}  // namespace game
