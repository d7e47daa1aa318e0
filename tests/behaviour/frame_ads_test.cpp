// The ad wrapper and its event listener on a one-object fixture, with a recording SDK in place
// of the house-ad service: every operation with ads shown and hidden and with empty unit lists,
// banner positions, the consent dialog, the start-up of the SDK and every event line.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_event_listener.hpp"
#include "ads/mediation.hpp"
#include "frame_ads_recorder.hpp"
#include "support/test_support.hpp"

namespace {

using frame_test::AdsRecorder;
using game::Mediation;
using Lines = std::vector<std::string>;

/// One wrapper object with its listener; fields is the JSON of the wrapper's authored values.
std::string wrapper_scene(const std::string& fields, bool with_wrapper = true) {
    // The listener is in the scene either way. Without the wrapper, fields is ignored; with it,
    // the wrapper's entry goes ahead of the listener's in the list.
    std::string behaviours = R"({ "class": "AdEventListener" })";
    if (with_wrapper)
        behaviours = R"({ "class": "Mediation", "fields": {)" + fields + "} }, " + behaviours;
    return R"({ "name": "ads fixture", "objects": [ { "name": "AdWrapper", "behaviours": [ )" +
           behaviours + " ] } ] }";
}

// The rewarded list holds one unit whose name is empty. That is a list of length one, so rewarded
// operations run, and their lines simply end where the name would be.
const char* kOneOfEach =
    R"("_bannerAdUnits": ["B"], "_interstitialAdUnits": ["I"], "_rewardedVideoAdUnits": [""])";
const char* kNone =
    R"("_bannerAdUnits": [], "_interstitialAdUnits": [], "_rewardedVideoAdUnits": [])";

// A test calls load() first and then uses during() for each operation it looks at. Members are
// built in the order written, so the recorder is already the SDK in use when the engine is made.
class Wrapper : public ::testing::Test {
protected:
    AdsRecorder sdk;  // declared first: it outlives the engine and the listener's subscription
    sk::test::TestEngine t;

    Mediation& load(const std::string& fields) {
        // The checks here are EXPECT because gtest's ASSERT macros return without a value and so
        // do not compile in a function that returns a reference.
        EXPECT_TRUE(t.load_json(wrapper_scene(fields)));
        // The start-up calls are already in the recorder after this one frame, so a test that
        // wants only later calls has to clear them or use during().
        t.frames(1);
        EXPECT_NE(Mediation::Instance, nullptr);
        return *Mediation::Instance;
    }
    /// Runs op and returns the debug lines and SDK calls it made.
    std::pair<Lines, Lines> during(const std::function<void()>& op) {
        // Clearing first drops what start-up or an earlier operation wrote, so the result belongs
        // to op alone. Error lines are neither cleared nor returned here.
        t.debug_lines.clear();
        sdk.calls.clear();
        op();
        // The pair holds its own copies, so a result stays as it was when during() is called
        // again.
        return {t.debug_lines, sdk.calls};
    }
};

TEST(AdUnitArray, NullOrEmpty) {
    // blank has one element, an empty string. The check looks at the length of the list and not at
    // its contents, so blank counts as filled.
    const std::vector<std::string> none, blank{""}, one{"B"}, two{"B", "C"};
    struct Case {
        const std::vector<std::string>* units;
        bool want;
    };
    for (const Case& c : {Case{nullptr, true}, Case{&none, true}, Case{&blank, false},
                          Case{&one, false}, Case{&two, false}}) {
        // The 99 appears only in a failure message and marks the row with the null pointer, which
        // has no size to print.
        EXPECT_EQ(Mediation::IsAdUnitArrayNullOrEmpty(c.units), c.want)
            << (c.units ? c.units->size() : 99);
    }
}

TEST_F(Wrapper, TheSdkStartsOnceWithTheFirstBannerUnit) {
    load(R"("_bannerAdUnits": ["B1", "B2"], "_interstitialAdUnits": ["I"],
            "_rewardedVideoAdUnits": [""])");
    // Initialization comes before the three registrations, and only B1 is passed to it although
    // two banner units are authored. The last "[]" is one unit with an empty name; a list without
    // units would print no brackets.
    EXPECT_EQ(sdk.calls, (Lines{"initialize B1", "register banner [B1] [B2]",
                                "register interstitial [I]", "register rewarded_video []"}));
    // Further frames would show a start-up that is repeated; the count has to stay at one.
    t.frames(5);
    EXPECT_EQ(sdk.count("initialize"), 1);
}

TEST_F(Wrapper, AnEmptyBannerListStartsNothingAndSaysSo) {
    Mediation& m = load(kNone);
    EXPECT_TRUE(t.errored("no banner ad unit")) << "a configuration error is named";
    EXPECT_EQ(sdk.count("initialize"), 0);
    // count() matches prefixes, so this one check covers the registrations of all three ad
    // formats.
    EXPECT_EQ(sdk.count("register"), 0);
    EXPECT_EQ(&m, Mediation::Instance) << "the wrapper still serves its callers";
}

// Every operation, with the ads shown and hidden and with full and empty unit lists: the lines
// it writes and the calls it makes, in order. The regulation applies and consent is unknown.
TEST_F(Wrapper, EveryOperationByHideAdsAndUnits) {
    using Op = void (Mediation::*)();
    // The operations all take nothing and return nothing, so one member pointer type fits the
    // whole table. hide goes into hideAds, and empty swaps all three unit lists for empty ones.
    struct Case {
        const char* name;
        Op op;
        bool hide;
        bool empty;
        Lines logs, calls;
    };
    const std::string req_b = "requesting banner with AdUnit: B";
    const std::string req_i = "requesting interstitial with AdUnit: I";
    // The text ends in a blank because the rewarded unit's name is empty.
    const std::string req_r = "requesting rewarded video with AdUnit: ";
    // The two blanks after the call's name surround the empty unit name. Then come the keywords,
    // latitude and longitude, and the customer id in the last brackets.
    const std::string rewarded_call =
        "request_rewarded_video  [kids,family,cooking] 0.000000 0.000000 [sunny-kitchen-player]";
    const std::string no_b = "No banner AdUnits available",
                      no_i = "No Interstitial AdUnits available";
    // ShowConsent asks both questions before it shows the dialog. This sequence needs applies set
    // to true and the status left at Unknown.
    const Lines consent_shown = {"is_gdpr_applicable", "current_consent_status",
                                 "show_consent_dialog"};
    const Lines revoke = {"revoke_consent",
                          "alert GDPR Ads Consent | GDPR Ads Consent Has Been Revoked | Ok"};
    // Hidden ads and empty lists are not treated alike. RequestBanner writes the "No banner" line
    // when ads are hidden and nothing when the list is empty, while ShowBanner does the reverse;
    // the interstitial pair follows the same pattern. HideBanner, RequestRewarded, LoadConsent and
    // RevokeConsent work with hideAds set too. A show that goes through is followed by a new
    // request for the same unit.
    const std::vector<Case> table = {
        {"RequestBanner", &Mediation::RequestBanner, false, false, {req_b}, {"create_banner B 1"}},
        {"RequestBanner", &Mediation::RequestBanner, true, false, {no_b}, {}},
        {"RequestBanner", &Mediation::RequestBanner, false, true, {}, {}},
        {"ShowBanner",
         &Mediation::ShowBanner,
         false,
         false,
         {"showing banner with AdUnit: B", req_b},
         {"show_banner B true", "create_banner B 1"}},
        {"ShowBanner", &Mediation::ShowBanner, true, false, {}, {}},
        {"ShowBanner", &Mediation::ShowBanner, false, true, {no_b}, {}},
        {"HideBanner",
         &Mediation::HideBanner,
         false,
         false,
         {"hiding banner with AdUnit: B"},
         {"show_banner B false"}},
        {"HideBanner",
         &Mediation::HideBanner,
         true,
         false,
         {"hiding banner with AdUnit: B"},
         {"show_banner B false"}},
        {"HideBanner", &Mediation::HideBanner, false, true, {no_b}, {}},
        {"DestroyBanner",
         &Mediation::DestroyBanner,
         true,
         false,
         {"destroying banner with AdUnit: B"},
         {"destroy_banner B"}},
        {"DestroyBanner", &Mediation::DestroyBanner, false, true, {no_b}, {}},
        {"RequestInterstitial",
         &Mediation::RequestInterstitial,
         false,
         false,
         {req_i},
         {"request_interstitial I [] []"}},
        {"RequestInterstitial", &Mediation::RequestInterstitial, true, false, {no_i}, {}},
        {"RequestInterstitial", &Mediation::RequestInterstitial, false, true, {}, {}},
        {"ShowInterstitial",
         &Mediation::ShowInterstitial,
         false,
         false,
         {"showing interstitial with AdUnit: I", req_i},
         {"show_interstitial I", "request_interstitial I [] []"}},
        {"ShowInterstitial", &Mediation::ShowInterstitial, true, false, {}, {}},
        {"ShowInterstitial", &Mediation::ShowInterstitial, false, true, {no_i}, {}},
        {"RequestRewarded", &Mediation::RequestRewarded, false, false, {req_r}, {rewarded_call}},
        {"RequestRewarded", &Mediation::RequestRewarded, true, false, {req_r}, {rewarded_call}},
        {"RequestRewarded", &Mediation::RequestRewarded, false, true, {}, {}},
        {"ShowRewarded",
         &Mediation::ShowRewarded,
         false,
         false,
         {"showing rewarded video with AdUnit: ", req_r},
         {"show_rewarded_video ", rewarded_call}},
        {"ShowRewarded", &Mediation::ShowRewarded, true, false, {}, {}},
        {"ShowRewarded", &Mediation::ShowRewarded, false, true, {}, {}},
        {"LoadConsent",
         &Mediation::LoadConsent,
         true,
         false,
         {},
         {"is_gdpr_applicable", "load_consent_dialog"}},
        {"ShowConsent", &Mediation::ShowConsent, false, false, {}, consent_shown},
        {"ShowConsent", &Mediation::ShowConsent, true, false, {}, {}},
        {"GrantConsent", &Mediation::GrantConsent, true, false, {}, {"grant_consent"}},
        {"RevokeConsent", &Mediation::RevokeConsent, false, false, {}, revoke},
        {"RevokeConsent", &Mediation::RevokeConsent, true, true, {}, revoke},
    };
    // Left unset, the answer would be "not known" and the LoadConsent and ShowConsent rows would
    // end after the question.
    sdk.applies = true;
    Mediation& m = load(kOneOfEach);
    // These are copies of the authored lists, taken before the loop empties the wrapper's own, so
    // that a later row can put them back.
    const std::vector<std::string> full_b = m._bannerAdUnits, full_i = m._interstitialAdUnits,
                                   full_r = m._rewardedVideoAdUnits;
    for (const Case& c : table) {
        SCOPED_TRACE(std::string(c.name) + (c.hide ? " hideAds" : "") +
                     (c.empty ? " empty lists" : ""));
        // Each row sets the flag and all three lists, so no row depends on what the one before it
        // left behind.
        m.hideAds = c.hide;
        m._bannerAdUnits = c.empty ? Lines{} : full_b;
        m._interstitialAdUnits = c.empty ? Lines{} : full_i;
        m._rewardedVideoAdUnits = c.empty ? Lines{} : full_r;
        // The operation runs through its member pointer on the loaded wrapper. Lines and calls are
        // compared as whole lists, so an extra, missing or reordered entry fails the row.
        auto [logs, calls] = during([&] { (m.*c.op)(); });
        EXPECT_EQ(logs, c.logs);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(Wrapper, BannerPositionsZeroToSixCreateAndSevenOnlyWrites) {
    Mediation& m = load(kOneOfEach);
    // The position's number is passed on unchanged, so p = 3 gives "create_banner B 3". At 7 the
    // request line is still written, but no call reaches the SDK.
    for (int p = 0; p <= 7; ++p) {
        SCOPED_TRACE(p);
        // The cast lets the loop run over plain numbers, including the 7 for which no banner is
        // made.
        m.bannerPosition = static_cast<game::BannerPosition>(p);
        auto [logs, calls] = during([&] { m.RequestBanner(); });
        EXPECT_EQ(logs, Lines{"requesting banner with AdUnit: B"});
        EXPECT_EQ(calls, p <= 6 ? Lines{"create_banner B " + std::to_string(p)} : Lines{});
    }
}

TEST_F(Wrapper, BannerPositionIsAuthoredByName) {
    // The std::string is needed for the joining, since two C strings cannot be added. The name
    // "Centered" in the JSON comes out as position 3 in the call.
    Mediation& m = load(std::string(kOneOfEach) + R"(, "bannerPosition": "Centered")");
    EXPECT_EQ(during([&] { m.RequestBanner(); }).second, Lines{"create_banner B 3"});
}

TEST_F(Wrapper, TwoInterstitialUnitsAreShownInOrderThenBothRequested) {
    // No rewarded list is authored here. Both shows come before the first request, so the
    // operation goes through the whole list twice and does not show and request unit by unit.
    Mediation& m = load(R"("_bannerAdUnits": ["B"], "_interstitialAdUnits": ["I1", "I2"])");
    EXPECT_EQ(during([&] { m.ShowInterstitial(); }).second,
              (Lines{"show_interstitial I1", "show_interstitial I2",
                     "request_interstitial I1 [] []", "request_interstitial I2 [] []"}));
}

// The consent dialog is loaded only where the regulation is known to apply, and shown only
// while consent is unknown or denied.
TEST_F(Wrapper, ConsentDialogByRegulationAndStatus) {
    using S = sk::ConsentStatus;
    struct Case {
        // An empty optional stands for "not known", and the table expects the same result for it
        // as for a plain no.
        std::optional<bool> applies;
        S status;
        bool loads, shows;
    };
    // Loading depends on the regulation alone, so it happens even for Consented; showing also
    // looks at the status.
    const std::vector<Case> table = {
        {std::nullopt, S::Unknown, false, false},
        {false, S::Unknown, false, false},
        {false, S::Denied, false, false},
        {true, S::Unknown, true, true},
        {true, S::Denied, true, true},
        {true, S::DoNotTrack, true, false},
        {true, S::PotentialWhitelist, true, false},
        {true, S::Consented, true, false},
    };
    Mediation& m = load(kOneOfEach);
    for (const Case& c : table) {
        SCOPED_TRACE(
            std::string(c.applies ? (*c.applies ? "applies " : "does not apply ") : "not known ") +
            sk::to_string(c.status));
        // The answers are changed after the wrapper has started. That works because it asks the
        // SDK again on each operation and keeps no earlier answer.
        sdk.applies = c.applies;
        sdk.status = c.status;
        // When nothing is loaded, the last call is the question "is_gdpr_applicable", so back()
        // has an element to read in both cases.
        EXPECT_EQ(during([&] { m.LoadConsent(); }).second.back() == "load_consent_dialog", c.loads);
        // This relies on hideAds being off: with ads hidden, ShowConsent makes no call at all and
        // the list would be empty.
        EXPECT_EQ(during([&] { m.ShowConsent(); }).second.back() == "show_consent_dialog", c.shows);
    }
}

// --- the event listener ---------------------------------------------------------------------

TEST_F(Wrapper, AListenerWithoutAWrapperSaysSoAndLeaves) {
    // With false as the second argument, only the listener is in the scene.
    ASSERT_TRUE(t.load_json(wrapper_scene("", false)));
    t.frames(1);
    EXPECT_TRUE(t.errored("Mediation reference is missing"));
    // The listener is gone from its object after the first frame, and the empty map below shows
    // that no subscription stays behind in the SDK.
    EXPECT_EQ(t.obj("AdWrapper").get<game::AdEventListener>(), nullptr);
    EXPECT_TRUE(sdk.listeners.empty());
}

TEST_F(Wrapper, EveryEventWritesItsLine) {
    using L = sk::AdListener;
    using S = sk::ConsentStatus;
    // error tells which of the engine's two lists the line belongs in; line is compared whole, so
    // its spelling has to match letter by letter.
    struct Case {
        std::function<void(L&)> raise;
        bool error;
        std::string line;
    };
    // A failure with an empty reason drops the colon too: "no fill" gives "unit B: no fill", and
    // an empty text gives just "unit B". The failed consent dialog goes to the debug lines, unlike
    // the failed ads.
    const std::vector<Case> table = {
        {[](L& l) { l.on_consent_status_changed(S::Unknown, S::Consented, true); }, false,
         "OnConsetStatusChangedEvent: old=unknown new=consented personalInfoOk=true"},
        {[](L& l) { l.on_ad_loaded("B", 50); }, false, "OnAdLoadedEvent: B height: 50"},
        {[](L& l) { l.on_ad_failed("B", "no fill"); }, true,
         "Failed to load banner ad unit B: no fill"},
        {[](L& l) { l.on_ad_failed("B", ""); }, true, "Failed to load banner ad unit B"},
        {[](L& l) { l.on_interstitial_failed("I", "offline"); }, true,
         "Failed to load interstitial ad unit I: offline"},
        {[](L& l) { l.on_rewarded_video_failed("R", ""); }, true,
         "Failed to load rewarded video ad unit R"},
        {[](L& l) { l.on_rewarded_video_failed_to_play("R", "gone"); }, true,
         "Failed to play rewarded video ad unit R: gone"},
        {[](L& l) { l.on_sdk_initialized("B"); }, false, "OnSdkInitializedEvent: B"},
        {[](L& l) { l.on_consent_dialog_failed("timeout"); }, false,
         "OnConsentDialogFailedEvent: timeout"},
        {[](L& l) { l.on_consent_dialog_shown(); }, false,
         "OnConsentDialogShownEvent: dialog shown"},
        {[](L& l) { l.on_ad_clicked("B"); }, false, "OnAdClickedEvent: B"},
        {[](L& l) { l.on_ad_expanded("B"); }, false, "OnAdExpandedEvent: B"},
        {[](L& l) { l.on_ad_collapsed("B"); }, false, "OnAdCollapsedEvent: B"},
        {[](L& l) { l.on_interstitial_loaded("I"); }, false, "OnInterstitialLoadedEvent: I"},
        {[](L& l) { l.on_interstitial_shown("I"); }, false, "OnInterstitialShownEvent: I"},
        {[](L& l) { l.on_interstitial_clicked("I"); }, false, "OnInterstitialClickedEvent: I"},
        {[](L& l) { l.on_interstitial_dismissed("I"); }, false, "OnInterstitialDismissedEvent: I"},
        {[](L& l) { l.on_interstitial_expired("I"); }, false, "OnInterstitialExpiredEvent: I"},
        {[](L& l) { l.on_rewarded_video_loaded("R"); }, false, "OnRewardedVideoLoadedEvent: R"},
        {[](L& l) { l.on_rewarded_video_expired("R"); }, false, "OnRewardedVideoExpiredEvent: R"},
        {[](L& l) { l.on_rewarded_video_shown("R"); }, false, "OnRewardedVideoShownEvent: R"},
        {[](L& l) { l.on_rewarded_video_clicked("R"); }, false, "OnRewardedVideoClickedEvent: R"},
        {[](L& l) { l.on_rewarded_video_closed("R"); }, false, "OnRewardedVideoClosedEvent: R"},
        {[](L& l) { l.on_rewarded_video_leaving_application("R"); }, false,
         "OnRewardedVideoLeavingApplicationEvent: R"},
    };
    load(kOneOfEach);
    // The scene makes exactly one subscription. This is an ASSERT because the next line reads the
    // first element, which an empty map does not have.
    ASSERT_EQ(sdk.listeners.size(), 1u);
    // A reference into a std::map stays valid until that element is erased, so it can be used for
    // the whole table while the listener stays subscribed.
    L& l = sdk.listeners.begin()->second;
    for (const Case& c : table) {
        SCOPED_TRACE(c.line);
        t.debug_lines.clear();
        // Both lists are emptied before each event, since the row expects exactly one line in one
        // of them and nothing in the other.
        t.error_lines.clear();
        sdk.calls.clear();
        c.raise(l);
        EXPECT_EQ(c.error ? t.error_lines : t.debug_lines, Lines{c.line});
        EXPECT_TRUE((c.error ? t.debug_lines : t.error_lines).empty());
        EXPECT_TRUE(sdk.calls.empty()) << "no event but the loaded dialog acts";
    }
}

TEST_F(Wrapper, TheLoadedConsentDialogIsShownThroughTheInstance) {
    load(kOneOfEach);
    // The dialog is shown only where the regulation applies and consent is unknown or denied; the
    // status is left at Unknown, so this one setting is enough.
    sdk.applies = true;
    sdk.calls.clear();
    sdk.listeners.begin()->second.on_consent_dialog_loaded();
    EXPECT_EQ(t.debug_lines.back(), "OnConsentDialogLoadedEvent: dialog loaded");
    // Only the last call is checked, because the two consent questions are asked before it.
    EXPECT_EQ(sdk.calls.back(), "show_consent_dialog");
}

TEST_F(Wrapper, ADisabledListenerHearsNothingUntilEnabledAgain) {
    load(kOneOfEach);
    auto* listener = t.obj("AdWrapper").get<game::AdEventListener>();
    ASSERT_NE(listener, nullptr);
    // With the regulation applying, an enabled listener would bring up the dialog, so the silence
    // below can come only from the listener being disabled.
    sdk.applies = true;
    // No frame runs between this change and the events, so it has to take effect at once. The
    // subscription itself stays in the map, which is why events can still be raised through
    // begin().
    listener->enabled = false;
    sdk.calls.clear();
    t.debug_lines.clear();
    sdk.listeners.begin()->second.on_consent_dialog_loaded();
    sdk.listeners.begin()->second.on_interstitial_shown("I");
    EXPECT_TRUE(t.debug_lines.empty());
    EXPECT_TRUE(sdk.calls.empty());
    listener->enabled = true;
    sdk.listeners.begin()->second.on_interstitial_shown("I");
    // Exactly one line is expected, so the events raised while the listener was disabled are
    // dropped and not delivered later.
    EXPECT_EQ(t.debug_lines, Lines{"OnInterstitialShownEvent: I"});
}

}  // namespace
