/*
 * Turns the ad SDK's events into log lines and hands a loaded consent dialog to the Mediation
 * singleton to be shown. awake finds the wrapper being served, then subscribes with the table that
 * handlers builds; the id and the SDK pointer kept there are what unsubscribe needs later. The
 * handlers capture this, so the subscription has to end before the object does.
 */
#include "ads/ad_event_listener.hpp"

#include <string>

#include "ads/ad_sdk.hpp"
#include "ads/mediation.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace game {

namespace {

// With action "load banner", unit "u1" and message "no fill" the line reads "Failed to load banner
// ad unit u1: no fill"; an empty message ends it after the unit, without the colon.
void failed(const std::string& action, const std::string& unit, const std::string& message) {
    std::string line = "Failed to " + action + " ad unit " + unit;
    if (!message.empty()) line += ": " + message;
    sk::log_error(line);
}

}  // namespace

// Covers an object that goes away without on_destroy; after on_destroy the id is already 0 and
// this does nothing.
AdEventListener::~AdEventListener() {
    unsubscribe();
}

void AdEventListener::on_destroy() {
    unsubscribe();
}

// Uses the stored pointer and not ad_sdk(), so the id goes back to the SDK that issued it even if
// the override has changed since. That SDK must therefore still exist here. Id 0 means there is
// nothing to end.
void AdEventListener::unsubscribe() {
    if (subscription_ == 0 || !sdk_) return;
    sdk_->unsubscribe(subscription_);
    subscription_ = 0;
    sdk_ = nullptr;
}

void AdEventListener::awake() {
    if (!_demoGUI) _demoGUI = object();
    wrapper_ = _demoGUI.get<Mediation>();
    if (!wrapper_) {
        // Nothing has been subscribed at this point, so removing the behaviour leaves no handler
        // behind.
        sk::log_error("AdEventListener: the Mediation reference is missing");
        object().remove_behaviour(this);
        return;
    }
    // A later copy of the wrapper is on its way out: its listener would hear every event a
    // second time (and show the consent dialog twice) in the frame it still lives.
    if (wrapper_->is_copy()) return;
    sdk_ = &ad_sdk();
    subscription_ = sdk_->subscribe(handlers());
}

sk::AdListener AdEventListener::handlers() {
    using Unit = const std::string&;
    using Text = const std::string&;
    // Each handler runs only while this listener is enabled and attached.
    auto on = [this] { return enabled && !removed(); };
    // Builds a handler for events that carry one string. The event name is kept as a bare pointer,
    // so pass string literals, which live as long as the program.
    auto named = [on](const char* event) {
        return [on, event](Unit arg) {
            if (on()) sk::log_debug(std::string(event) + ": " + arg);
        };
    };
    sk::AdListener l;
    l.on_consent_dialog_loaded = [on] {
        if (!on()) return;
        sk::log_debug("OnConsentDialogLoadedEvent: dialog loaded");
        // Goes through Instance, which is null once the wrapper is destroyed. ShowConsent checks
        // the GDPR answer and the consent status again, so a loaded dialog is not necessarily
        // shown.
        if (Mediation::Instance) Mediation::Instance->ShowConsent();
    };
    l.on_consent_status_changed = [on](sk::ConsentStatus old_status, sk::ConsentStatus new_status,
                                       bool personal_ok) {
        if (!on()) return;
        sk::log_debug(std::string("OnConsetStatusChangedEvent: old=") + sk::to_string(old_status) +
                      " new=" + sk::to_string(new_status) +
                      " personalInfoOk=" + (personal_ok ? "true" : "false"));
    };
    l.on_ad_loaded = [on](Unit unit, int height) {
        if (on()) sk::log_debug("OnAdLoadedEvent: " + unit + " height: " + std::to_string(height));
    };
    l.on_ad_failed = [on](Unit unit, Text error) {
        if (on()) failed("load banner", unit, error);
    };
    l.on_interstitial_failed = [on](Unit unit, Text error) {
        if (on()) failed("load interstitial", unit, error);
    };
    l.on_rewarded_video_failed = [on](Unit unit, Text error) {
        if (on()) failed("load rewarded video", unit, error);
    };
    l.on_rewarded_video_failed_to_play = [on](Unit unit, Text error) {
        if (on()) failed("play rewarded video", unit, error);
    };
    l.on_sdk_initialized = named("OnSdkInitializedEvent");
    l.on_consent_dialog_failed = named("OnConsentDialogFailedEvent");
    l.on_consent_dialog_shown = [on] {
        if (on()) sk::log_debug("OnConsentDialogShownEvent: dialog shown");
    };
    l.on_ad_clicked = named("OnAdClickedEvent");
    l.on_ad_expanded = named("OnAdExpandedEvent");
    l.on_ad_collapsed = named("OnAdCollapsedEvent");
    l.on_interstitial_loaded = named("OnInterstitialLoadedEvent");
    l.on_interstitial_shown = named("OnInterstitialShownEvent");
    l.on_interstitial_clicked = named("OnInterstitialClickedEvent");
    l.on_interstitial_dismissed = named("OnInterstitialDismissedEvent");
    l.on_interstitial_expired = named("OnInterstitialExpiredEvent");
    l.on_rewarded_video_loaded = named("OnRewardedVideoLoadedEvent");
    l.on_rewarded_video_expired = named("OnRewardedVideoExpiredEvent");
    l.on_rewarded_video_shown = named("OnRewardedVideoShownEvent");
    l.on_rewarded_video_clicked = named("OnRewardedVideoClickedEvent");
    l.on_rewarded_video_closed = named("OnRewardedVideoClosedEvent");
    l.on_rewarded_video_leaving_application = named("OnRewardedVideoLeavingApplicationEvent");
    return l;
}

static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<AdEventListener>("AdEventListener").field("_demoGUI", &AdEventListener::_demoGUI);
});

}  // namespace game
