#pragma once
// The game's build settings, read from config/settings.json when the program starts: the web and
// store addresses the menus open, the house-ad units and switches, the parental gate, the rating
// dialog's own rules, the window size and the package identifier.
//
// The file is checked field by field. A field of the wrong type or out of range logs an error
// naming the file and the field ("config/settings.json: /links/MakerPageUrl: expected a string")
// and keeps its default; a file that is not JSON at all logs one error and every field keeps its
// default. Unknown fields are reported too, so a misspelt key does not pass silently.

#include <string>
#include <vector>

namespace sk {

class Log;

/// The addresses the menus open. Every value is a setting of the build, never computed.
struct LinkSettings {
    std::string MakerPageUrl = "https://example.org/sunny-studio/apps";
    std::string PrivacyPolicyUrl = "https://example.org/sunny-studio/privacy";
    std::string StorePageUrlA = "https://example.org/store/sunny-kitchen";
    std::string StorePageUrlB = "https://example.org/store/apps/sunny-kitchen";
    std::string StoreDetailsUrlPrefix = "https://example.org/store/details?id=";
    std::string SocialPageUrl = "https://example.org/social/sunny-studio";
    std::string SocialPage2Url = "https://example.org/social2/sunny-studio";
    std::string MoreGamesUrl = "https://example.org/sunny-studio/more-games";
};

/// The rewarded video's fixed targeting values, passed with every request.
struct RewardedTargeting {
    std::string keywords = "kids,family,cooking";
    double latitude = 0;
    double longitude = 0;
    std::string customer_id = "sunny-kitchen-player";
};

/// Does the privacy regulation apply here: a yes/no answer that can also be not known yet.
enum class RegulationAnswer { Unknown, Yes, No };

struct AdSettings {
    bool hideAds = false;
    int bannerPosition = 1;  // the wrapper's BannerPosition: TopCenter
    std::vector<std::string> banner_ad_units{"5e3b1c0d8a7f4e2b9c6d1a0f3e8b7c45"};
    std::vector<std::string> interstitial_ad_units{"a41f7c2e9b3d4f608e1c5a7b2d9f0e63"};
    std::vector<std::string> rewarded_ad_units{""};
    RewardedTargeting rewarded_targeting;
    RegulationAnswer gdpr_applies = RegulationAnswer::Unknown;
    /// Makes every load fail (banner, interstitial, rewarded video, consent dialog), so the
    /// failure events can be tried.
    bool fail_ad_loads = false;
    /// Seconds before the interstitial's close button works (0 to 5).
    double interstitial_close_delay = 0;
    /// Seconds after which a full-screen interstitial closes itself (1 to 60); its close button
    /// counts them down.
    double full_screen_seconds = 5;
    /// Length of the rewarded promotion's countdown before the reward, in seconds.
    double rewarded_seconds = 5;
    /// Frames between a call and the events it causes (1 to 30).
    int event_delay_frames = 4;
    /// Seconds a loaded interstitial or rewarded video stays ready before it expires.
    double expiry_seconds = 3600;
};

/// The rating dialog's own rules and texts.
struct RatingSettings {
    int launches_before_prompt = 3;  // launches counted before the dialog is first offered
    int hours_between_prompts = 24;  // at most once a day
    /// Scenes whose load may offer it. None: the game never asks for a rating by itself, in
    /// front of a child who cannot read the question; a build that wants it names scenes here.
    std::vector<std::string> offer_in_scenes;
    /// The texts, in English. Texts a catalogue of assets/text knows (the shipped ones) are
    /// drawn in the grown-up's language; a text a publisher writes here is drawn as written.
    std::string title = "Do you like Sunny Kitchen?";
    std::string message = "Please rate the game in the store. Thank you!";
    std::string rate_button = "Rate";
    std::string later_button = "Later";
    std::string no_thanks_button = "No thanks";
    /// The store address the rate button opens; empty: StoreDetailsUrlPrefix followed by the
    /// package identifier.
    std::string store_url;
};

/// The window's size in screen points; 0 (the default) fits a 9:16 window to the desktop.
struct WindowSettings {
    int width = 0;
    int height = 0;
};

struct Settings {
    LinkSettings links;
    AdSettings ads;
    RatingSettings rating;
    WindowSettings window;
    bool parental_gate = true;  // false: links open at once (kiosks)
    std::string package_identifier = "org.example.sunnykitchen";
    std::string font;  // a font file below the data folder; empty: found through fontconfig
    /// Rasterised art kept in memory, in MB at 1080x1920 (in proportion on a smaller screen):
    /// art no longer shown is let go beyond it.
    int art_cache_mb = 24;
    /// Access mode at start (the main menu's switch, once used, has the last word).
    bool access_mode = false;
    /// Seconds the access highlight rests on each piece; 0: it moves only on the arrow keys.
    double access_scan_seconds = 1.5;
};

/// The preference the main menu's access switch writes (1 on, 0 off).
inline constexpr const char* kAccessModePref = "access_mode";

/// Reads settings from JSON text. label names the file in error lines.
Settings parse_settings(const std::string& text, const std::string& label, Log* log);
/// Reads a settings file; a missing or unreadable file logs an error and gives the defaults.
Settings load_settings_file(const std::string& path, const std::string& label, Log* log);
/// The shipped file: data_dir/config/settings.json, labelled "config/settings.json".
Settings load_settings(const std::string& data_dir, Log* log);

const char* to_string(RegulationAnswer a);

}  // namespace sk
