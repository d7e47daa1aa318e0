#pragma once
// House ads: the game's own offline advertising service. It answers the calls a network ad SDK
// answers, shows plain house ads of its own instead of third-party ads, and raises the same
// events, on the main thread a few frames after the call. Every request is child-directed and
// non-personalised. Every call is an "ad" line in the trace: "ad OP ARGS".
//
// An ad looks like an ad: a field and a framed card of its own, a small "Ad" mark for the
// grown-ups, nothing of the game's art, title or buttons. A tap on it is a click event and
// nothing more; it never leaves the game. A full-screen ad closes itself after
// ads.full_screen_seconds (the rewarded one that long after its reward), its close button
// counting the seconds down.
//
// The SDK operations and their calls here:
//
//   initialise                               initialize(ad_unit)
//   register the ad units of a format        register_ad_units(format, units)
//   create a banner                          create_banner(ad_unit, position)   position 0..6
//   show or hide a banner                    show_banner(ad_unit, show)
//   destroy a banner                         destroy_banner(ad_unit)
//   request an interstitial                  request_interstitial(ad_unit, keywords,
//                                                                 user_data_keywords)
//   show an interstitial                     show_interstitial(ad_unit)
//   request a rewarded video                 request_rewarded_video(ad_unit, mediation_settings,
//                                                keywords, user_data_keywords, latitude,
//                                                longitude, customer_id)
//   show a rewarded video                    show_rewarded_video(ad_unit, custom_data)
//   does the privacy regulation apply        is_gdpr_applicable()      -> optional<bool>
//   current consent status                   current_consent_status()  -> ConsentStatus
//   load / show the consent dialog           load_consent_dialog(), show_consent_dialog()
//   grant / revoke consent (partner)         grant_consent(), revoke_consent()
//   event subscription                       subscribe(AdListener) -> id, unsubscribe(id)
//
// Events (AdListener members) and their arguments:
//
//   OnSdkInitializedEvent                    on_sdk_initialized(ad_unit)
//   OnConsentStatusChangedEvent              on_consent_status_changed(old, new,
//                                                                      can_collect_personal_info)
//   OnConsentDialogLoadedEvent               on_consent_dialog_loaded()
//   OnConsentDialogFailedEvent               on_consent_dialog_failed(error)
//   OnConsentDialogShownEvent                on_consent_dialog_shown()
//   OnAdLoadedEvent (banner)                 on_ad_loaded(ad_unit, height)  height in dp: 50
//   OnAdFailedEvent (banner load)            on_ad_failed(ad_unit, error)
//   OnAdClickedEvent                         on_ad_clicked(ad_unit)
//   OnAdExpandedEvent, OnAdCollapsedEvent    on_ad_expanded(ad_unit), on_ad_collapsed(ad_unit)
//                                            (house banners never expand: never raised)
//   OnInterstitialLoadedEvent                on_interstitial_loaded(ad_unit)
//   OnInterstitialFailedEvent                on_interstitial_failed(ad_unit, error)
//   OnInterstitialShownEvent                 on_interstitial_shown(ad_unit)
//   OnInterstitialClickedEvent               on_interstitial_clicked(ad_unit)
//   OnInterstitialDismissedEvent             on_interstitial_dismissed(ad_unit)
//   OnInterstitialExpiredEvent               on_interstitial_expired(ad_unit)
//   OnRewardedVideoLoadedEvent               on_rewarded_video_loaded(ad_unit)
//   OnRewardedVideoFailedEvent               on_rewarded_video_failed(ad_unit, error)
//   OnRewardedVideoExpiredEvent              on_rewarded_video_expired(ad_unit)
//   OnRewardedVideoShownEvent                on_rewarded_video_shown(ad_unit)
//   OnRewardedVideoFailedToPlayEvent         on_rewarded_video_failed_to_play(ad_unit, error)
//   OnRewardedVideoReceivedRewardEvent       on_rewarded_video_received_reward(ad_unit, label,
//                                                                              amount)
//   OnRewardedVideoClickedEvent              on_rewarded_video_clicked(ad_unit)
//   OnRewardedVideoClosedEvent               on_rewarded_video_closed(ad_unit)
//   OnRewardedVideoLeavingApplicationEvent   on_rewarded_video_leaving_application(ad_unit)
//                                            (house ads never leave the game: never raised)
//
// Events are delivered in the order of the calls that caused them, never in the frame of the
// call. The consent status lives in the preferences store under "house_ads_consent".

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/overlay.hpp"
#include "platform/services/settings.hpp"

namespace sk {

class ParentalGate;

/// The SDK's consent statuses, with its numbers.
enum class ConsentStatus : int32_t {
    Unknown = 0,
    Denied = 1,
    DoNotTrack = 2,
    PotentialWhitelist = 3,
    Consented = 4,
};
const char* to_string(ConsentStatus s);

enum class AdFormat { Banner, Interstitial, RewardedVideo };
const char* to_string(AdFormat f);

/// Banner positions: the SDK's values, in the game's BannerPosition order.
enum class AdPosition : int {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    BottomLeft = 4,
    BottomCenter = 5,
    BottomRight = 6,
};

/// A rewarded video's per-network settings; the game passes none.
using MediationSettings = std::vector<std::pair<std::string, std::string>>;

/// One handler per event; an empty handler is skipped.
struct AdListener {
    using Unit = const std::string&;
    std::function<void(Unit ad_unit)> on_sdk_initialized;
    std::function<void(ConsentStatus old_status, ConsentStatus new_status,
                       bool can_collect_personal_info)>
        on_consent_status_changed;
    std::function<void()> on_consent_dialog_loaded;
    std::function<void(const std::string& error)> on_consent_dialog_failed;
    std::function<void()> on_consent_dialog_shown;

    std::function<void(Unit ad_unit, int height)> on_ad_loaded;
    std::function<void(Unit ad_unit, const std::string& error)> on_ad_failed;
    std::function<void(Unit ad_unit)> on_ad_clicked;
    std::function<void(Unit ad_unit)> on_ad_expanded;
    std::function<void(Unit ad_unit)> on_ad_collapsed;

    std::function<void(Unit ad_unit)> on_interstitial_loaded;
    std::function<void(Unit ad_unit, const std::string& error)> on_interstitial_failed;
    std::function<void(Unit ad_unit)> on_interstitial_shown;
    std::function<void(Unit ad_unit)> on_interstitial_clicked;
    std::function<void(Unit ad_unit)> on_interstitial_dismissed;
    std::function<void(Unit ad_unit)> on_interstitial_expired;

    std::function<void(Unit ad_unit)> on_rewarded_video_loaded;
    std::function<void(Unit ad_unit, const std::string& error)> on_rewarded_video_failed;
    std::function<void(Unit ad_unit)> on_rewarded_video_expired;
    std::function<void(Unit ad_unit)> on_rewarded_video_shown;
    std::function<void(Unit ad_unit, const std::string& error)> on_rewarded_video_failed_to_play;
    std::function<void(Unit ad_unit, const std::string& label, float amount)>
        on_rewarded_video_received_reward;
    std::function<void(Unit ad_unit)> on_rewarded_video_clicked;
    std::function<void(Unit ad_unit)> on_rewarded_video_closed;
    std::function<void(Unit ad_unit)> on_rewarded_video_leaving_application;
};

class HouseAds {
public:
    static constexpr const char* kConsentKey = "house_ads_consent";
    /// Set once the consent question was put (it is put once per installation).
    static constexpr const char* kConsentAskedKey = "house_ads_consent_asked";
    /// The mark every house ad carries, small, for the grown-ups.
    static constexpr const char* kAdMark = "Ad";
    /// The consent dialog's words, in English (drawn in the grown-up's language).
    static constexpr const char* kConsentTitle = "For grown-ups: ads";
    static constexpr const char* kConsentMessage =
        "Sunny Kitchen shows small ads of its own, never chosen from your child's data. "
        "May we count how often they are seen? Either answer asks a grown-up's sum first.";
    static constexpr const char* kConsentAgree = "I agree";
    static constexpr const char* kConsentDecline = "No, thanks";
    /// The smallest side of a full-screen ad's close button, in world units.
    static constexpr float kCloseButtonSize = 0.9f;
    static constexpr int kBannerHeightDp = 50;
    static constexpr const char* kRewardLabel = "star";

    HouseAds(Engine& e, const Settings& s, ParentalGate& gate, overlay::AliveToken alive);
    ~HouseAds();
    HouseAds(const HouseAds&) = delete;
    HouseAds& operator=(const HouseAds&) = delete;

    // --- the SDK's calls ---------------------------------------------------------------
    void initialize(const std::string& ad_unit);
    void register_ad_units(AdFormat format, const std::vector<std::string>& ad_units);

    void create_banner(const std::string& ad_unit, int position);
    void show_banner(const std::string& ad_unit, bool show);
    void destroy_banner(const std::string& ad_unit);

    void request_interstitial(const std::string& ad_unit, const std::string& keywords = "",
                              const std::string& user_data_keywords = "");
    void show_interstitial(const std::string& ad_unit);

    void request_rewarded_video(const std::string& ad_unit,
                                const MediationSettings& mediation_settings,
                                const std::string& keywords, const std::string& user_data_keywords,
                                double latitude, double longitude, const std::string& customer_id);
    void show_rewarded_video(const std::string& ad_unit, const std::string& custom_data = "");

    /// Yes, no, or not known yet (empty).
    std::optional<bool> is_gdpr_applicable();
    ConsentStatus current_consent_status();
    void load_consent_dialog();
    /// Shows the loaded consent dialog once, while nobody has answered it: a screen of its own
    /// that says what it is for. Either answer passes the parental gate before it counts.
    void show_consent_dialog();
    void grant_consent();
    void revoke_consent();

    /// Returns an id for unsubscribe.
    int subscribe(AdListener listener);
    void unsubscribe(int id);

    // --- what the service is doing (tests, the runner) ---------------------------------
    bool initialized() const { return initialized_; }
    const std::vector<std::string>& ad_units(AdFormat f) const;
    bool banner_exists(const std::string& ad_unit) const;
    bool banner_loaded(const std::string& ad_unit) const;
    /// Loaded, not hidden, and on screen.
    bool banner_visible(const std::string& ad_unit) const;
    int banner_position(const std::string& ad_unit) const;
    bool interstitial_ready(const std::string& ad_unit) const;
    bool rewarded_video_ready(const std::string& ad_unit) const;
    /// The full-screen ad on show ("" when none) and its format.
    const std::string& showing_ad_unit() const { return showing_.unit; }
    bool showing_interstitial() const {
        return showing_.active && showing_.format == AdFormat::Interstitial;
    }
    bool showing_rewarded_video() const {
        return showing_.active && showing_.format == AdFormat::RewardedVideo;
    }
    /// Presses the full-screen ad's close button; false when it does not work (yet).
    bool close_full_screen();
    /// Presses the full-screen ad's promotion (a click).
    bool click_full_screen();
    bool consent_dialog_loaded() const { return consent_loaded_; }
    bool consent_dialog_open() const { return static_cast<bool>(consent_root_); }
    /// Answers the open consent dialog: it closes, and the parental gate opens; the status
    /// changes only after the right sum.
    bool answer_consent_dialog(bool agree);
    size_t pending_events() const { return pending_.size(); }

    /// Every request carries these.
    static constexpr bool child_directed() { return true; }
    static constexpr bool non_personalised() { return true; }

    /// Called at the end of every frame: delivers due events, runs countdowns and expiry, keeps
    /// the overlays in place.
    void end_of_frame();
    /// Called after a scene load: builds again any overlay that was lost.
    void restore();
    void dismiss();

private:
    struct Banner {
        int position = 1;
        bool shown = true;  // not hidden by show_banner(false)
        bool loaded = false;
        int generation = 0;  // a newer create or a destroy makes older loads moot
        Obj obj;
    };
    struct FullScreenState {
        bool loading = false;
        bool ready = false;
        double ready_at = 0;
        int generation = 0;
    };
    struct Showing {
        bool active = false;
        AdFormat format = AdFormat::Interstitial;
        std::string unit;
        double started = 0;
        bool rewarded = false;
        bool closable = false;
        Obj root, close_button, countdown, close_time;
    };
    struct Pending {
        int64_t due;
        std::function<void()> run;
    };

    void trace(const std::string& text);
    /// Runs fn a few frames from now, after everything queued before it.
    void later(std::function<void()> fn);
    void emit(const std::function<void(AdListener&)>& call);
    std::string load_failure() const;
    void request_full_screen(AdFormat f, const std::string& unit);
    void show_full_screen(AdFormat f, const std::string& unit);
    void start_next_full_screen();
    void build_full_screen();
    /// "5 s": the whole seconds left, rounded up.
    static std::string seconds_left_text(double left);
    void finish_full_screen();
    void build_banner(const std::string& unit, Banner& b);
    void place_banner(Banner& b);
    void build_consent_dialog();
    void set_status(ConsentStatus s);
    std::map<std::string, FullScreenState>& states(AdFormat f);
    const std::map<std::string, FullScreenState>& states(AdFormat f) const;

    Engine& e_;
    const Settings& settings_;
    ParentalGate& gate_;
    overlay::AliveToken alive_;

    bool initialized_ = false;
    std::map<AdFormat, std::vector<std::string>> units_;
    std::map<std::string, Banner> banners_;
    std::map<std::string, FullScreenState> interstitials_, rewarded_;
    Showing showing_;
    std::deque<std::pair<AdFormat, std::string>> show_queue_;
    bool consent_loaded_ = false;
    Obj consent_root_;
    std::optional<ConsentStatus> last_status_traced_;

    std::deque<Pending> pending_;
    std::map<int, AdListener> listeners_;
    int next_listener_ = 1;
};

}  // namespace sk
