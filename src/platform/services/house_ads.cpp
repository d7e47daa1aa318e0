/*
 * Plays the part of an advertising SDK with ads drawn by the game itself: banners, full-screen ads
 * and a consent question. Requests change state at once or after a delay, and most events reach
 * the listeners through one queue of delayed calls, which end_of_frame() runs in order. A
 * full-screen ad has to be loaded before it can be shown; a show uses up that load and joins a
 * line, since one ad is on screen at a time. The same end_of_frame() call expires old loads,
 * advances the ad on show and keeps overlays in place, so it must run every frame. Consent is kept
 * in the preferences.
 */
#include "platform/services/house_ads.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/services/parental_gate.hpp"

namespace sk {

namespace {

// A 320 × 50 strip kept small enough to leave the corners free: the pause buttons sit there.
constexpr Vec2 kBannerSize{2.9f, 0.45f};
constexpr Color kInk{0.25f, 0.2f, 0.3f, 1};
constexpr Color kAnswerTint{0.31f, 0.55f, 0.85f, 1};
// An ad's own colours: a grey-blue field and a plain frame, nothing of the kitchen's look.
constexpr Color kAdBackdrop{0.23f, 0.26f, 0.32f, 1};
constexpr Color kAdMarkInk{0.2f, 0.2f, 0.22f, 1};
constexpr Color kCountdownInk{1, 1, 1, 1};

std::string q(const std::string& s) {
    return "\"" + s + "\"";
}

// Default stream formatting keeps six significant digits and drops trailing zeros, so 13.404954 is
// traced as 13.405.
std::string num(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// Fixed text for the trace of each banner creation and ad request; it depends on no setting.
std::string requested_for_children() {
    return " child_directed=1 non_personalised=1";
}

}  // namespace

const char* to_string(ConsentStatus s) {
    switch (s) {
        case ConsentStatus::Unknown:
            return "unknown";
        case ConsentStatus::Denied:
            return "denied";
        case ConsentStatus::DoNotTrack:
            return "do_not_track";
        case ConsentStatus::PotentialWhitelist:
            return "potential_whitelist";
        case ConsentStatus::Consented:
            return "consented";
    }
    // Reached only by a value outside the enumerators, such as one cast from a number.
    return "unknown";
}

const char* to_string(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::RewardedVideo:
            return "rewarded_video";
    }
    return "banner";
}

HouseAds::HouseAds(Engine& e, const Settings& s, ParentalGate& gate, overlay::AliveToken alive)
    : e_(e), settings_(s), gate_(gate), alive_(std::move(alive)) {}

HouseAds::~HouseAds() {
    dismiss();
}

// --- plumbing -------------------------------------------------------------------------------

void HouseAds::trace(const std::string& text) {
    e_.emit("ad", text);
}

// Queues a call for a later frame. The delay is held to 1 to 30 frames; the minimum of 1 matters
// because end_of_frame() runs whatever is due, and a call that queued another for the same frame
// could keep its loop going.
void HouseAds::later(std::function<void()> fn) {
    int64_t due = e_.frame_count() + std::clamp(settings_.ads.event_delay_frames, 1, 30);
    // Never ahead of something asked for earlier: events keep the order of their calls.
    if (!pending_.empty()) due = std::max(due, pending_.back().due);
    pending_.push_back({due, std::move(fn)});
}

void HouseAds::emit(const std::function<void(AdListener&)>& call) {
    // The ids are copied first because a handler may subscribe or unsubscribe while the round
    // runs. A listener added during the round hears only later events.
    std::vector<int> ids;
    for (auto& [id, l] : listeners_) ids.push_back(id);
    for (int id : ids) {
        auto it = listeners_.find(id);  // a handler may unsubscribe another
        if (it != listeners_.end()) call(it->second);
    }
}

int HouseAds::subscribe(AdListener listener) {
    // The counter only moves up, so an old id does not come to mean a different listener.
    int id = next_listener_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void HouseAds::unsubscribe(int id) {
    listeners_.erase(id);
}

// Gives the reason a load fails, or an empty string when it succeeds. Banners, full-screen ads and
// the consent dialog all ask here when their delay is over, so the setting counts at that moment
// and not at the request.
std::string HouseAds::load_failure() const {
    return settings_.ads.fail_ad_loads ? "no fill (loads are set to fail)" : std::string();
}

// --- start-up -------------------------------------------------------------------------------

void HouseAds::initialize(const std::string& ad_unit) {
    trace("initialize " + q(ad_unit));
    later([this, ad_unit] {
        // Checked when the delayed call runs, so two calls made before the first event still raise
        // one event, with the ad unit of the first call.
        if (initialized_) return;
        initialized_ = true;
        emit([&](AdListener& l) {
            if (l.on_sdk_initialized) l.on_sdk_initialized(ad_unit);
        });
    });
}

// The trace shows the list as given, while the stored list adds only units it does not hold yet
// and keeps their first order.
void HouseAds::register_ad_units(AdFormat format, const std::vector<std::string>& ad_units) {
    std::string list;
    for (auto& u : ad_units) {
        if (!list.empty()) list += ',';
        list += q(u);
    }
    trace(std::string("register_ad_units ") + to_string(format) + " [" + list + "]");
    auto& mine = units_[format];
    for (auto& u : ad_units)
        if (std::find(mine.begin(), mine.end(), u) == mine.end()) mine.push_back(u);
}

// Unknown formats get a shared empty list, because the result is a reference and must outlive the
// call.
const std::vector<std::string>& HouseAds::ad_units(AdFormat f) const {
    static const std::vector<std::string> none;
    auto it = units_.find(f);
    return it == units_.end() ? none : it->second;
}

// --- banners --------------------------------------------------------------------------------

void HouseAds::create_banner(const std::string& ad_unit, int position) {
    // Traced before the check, so a refused position appears in the trace as well.
    trace("create_banner " + q(ad_unit) + " " + std::to_string(position) +
          requested_for_children());
    if (position < 0 || position > 6) {
        e_.log.error("house ads: banner position " + std::to_string(position) +
                     " is not one of 0 to 6");
        return;
    }
    // Creating a banner that exists reuses its entry: it moves to the new position at once and
    // starts another load.
    Banner& b = banners_[ad_unit];
    b.position = position;
    // Each create makes the loads before it out of date. Two creates in a row move the generation
    // from 1 to 2; the first delayed call still holds 1 and leaves, so one event is raised.
    int gen = ++b.generation;
    place_banner(b);
    // A banner on show stays up while it loads again.
    later([this, ad_unit, gen] {
        // Looked up by name again because the banner may have been destroyed while the load was
        // waiting.
        auto it = banners_.find(ad_unit);
        if (it == banners_.end() || it->second.generation != gen) return;
        Banner& bn = it->second;
        std::string why = ad_unit.empty() ? "no ad unit" : load_failure();
        // A failed reload does not touch the loaded flag, so a banner that was already up stays up
        // with its earlier content.
        if (!why.empty()) {
            emit([&](AdListener& l) {
                if (l.on_ad_failed) l.on_ad_failed(ad_unit, why);
            });
            return;
        }
        bn.loaded = true;
        // The objects are made on the first successful load and reused by later ones.
        if (!bn.obj) build_banner(ad_unit, bn);
        place_banner(bn);
        emit([&](AdListener& l) {
            if (l.on_ad_loaded) l.on_ad_loaded(ad_unit, kBannerHeightDp);
        });
    });
}

void HouseAds::show_banner(const std::string& ad_unit, bool show) {
    trace("show_banner " + q(ad_unit) + (show ? " true" : " false"));
    auto it = banners_.find(ad_unit);
    if (it == banners_.end()) {
        e_.log.debug("house ads: no banner for " + ad_unit);
        return;
    }
    // Remembered even before the load is done; the delayed load then places the banner according
    // to this flag.
    it->second.shown = show;
    place_banner(it->second);
}

// Removes objects and entry together and raises no event. A load still waiting finds no entry and
// ends quietly.
void HouseAds::destroy_banner(const std::string& ad_unit) {
    trace("destroy_banner " + q(ad_unit));
    auto it = banners_.find(ad_unit);
    if (it == banners_.end()) return;
    overlay::close(e_, it->second.obj);
    banners_.erase(it);
}

void HouseAds::build_banner(const std::string& unit, Banner& b) {
    using namespace overlay;
    b.obj = e_.create("HouseAdBanner");
    b.obj.survive();
    Obj strip = add_button(e_, b.obj, "HouseAdBannerStrip", "services/ad_banner.svg", "",
                           kBannerSize, {0, 0, 0}, BannerLayer, {}, alive_, [this, unit] {
                               // The click event is delayed like the others and carries a copy of
                               // the unit name, so it does not depend on the banner still being
                               // there.
                               later([this, unit] {
                                   emit([&](AdListener& l) {
                                       if (l.on_ad_clicked) l.on_ad_clicked(unit);
                                   });
                               });
                           });
    if (strip.has(Component::Button)) strip.button().scanned = false;
    // The "Ad" mark at the strip's left end, as wide as its word; the strip itself carries no
    // words.
    const float mark_w = std::max(0.42f, text_width(e_.words(kAdMark), 0.16f) + 0.26f);
    Vec3 mark{-kBannerSize.x / 2 + 0.09f + mark_w / 2, 0, 0};
    add_sprite(e_, strip, "HouseAdBannerMark", "services/ad_mark.svg", {mark_w, 0.26f}, mark,
               BannerLayer + 1);
    add_text(e_, strip, "HouseAdBannerMarkText", kAdMark, 0.16f, mark, BannerLayer + 2, kAdMarkInk);
}

// Brings a banner's visibility and place in line with its flags and the current view. It may be
// called at any time: before the first load there is no object and it does nothing. end_of_frame()
// calls it for each banner, so banners follow a moving or resized view.
void HouseAds::place_banner(Banner& b) {
    if (!b.obj) return;
    b.obj.set_active(b.loaded && b.shown);
    Rect v = overlay::view(e_);
    float hw = kBannerSize.x / 2, hh = kBannerSize.y / 2;
    float cx = (v.min.x + v.max.x) / 2, cy = (v.min.y + v.max.y) / 2;
    float left = v.min.x + hw, right = v.max.x - hw, top = v.max.y - hh, bottom = v.min.y + hh;
    // The position numbers index both tables: 0 to 2 run along the top, 3 is the centre and 4 to 6
    // run along the bottom. In a view from -8 to 8 by -5 to 5, position 2 puts the centre at x = 8
    // - 1.45 = 6.55, y = 5 - 0.225 = 4.775.
    static constexpr int column[7] = {0, 1, 2, 1, 0, 1, 2};  // left, centre, right
    static constexpr int row[7] = {0, 0, 0, 1, 2, 2, 2};     // top, middle, bottom
    // Keeps the index inside the tables whatever the entry holds.
    int p = std::clamp(b.position, 0, 6);
    float x = column[p] == 0 ? left : (column[p] == 1 ? cx : right);
    float y = row[p] == 0 ? top : (row[p] == 1 ? cy : bottom);
    b.obj.set_position({x, y, -4});
}

bool HouseAds::banner_exists(const std::string& u) const {
    return banners_.count(u) > 0;
}

bool HouseAds::banner_loaded(const std::string& u) const {
    auto it = banners_.find(u);
    return it != banners_.end() && it->second.loaded;
}

// Loaded and shown are the wish; the object's own active state is asked as well.
bool HouseAds::banner_visible(const std::string& u) const {
    auto it = banners_.find(u);
    return it != banners_.end() && it->second.loaded && it->second.shown && it->second.obj.active();
}

// Gives -1 for a unit that has no banner, which no accepted position can equal.
int HouseAds::banner_position(const std::string& u) const {
    auto it = banners_.find(u);
    return it == banners_.end() ? -1 : it->second.position;
}

// --- interstitials and rewarded videos ------------------------------------------------------

std::map<std::string, HouseAds::FullScreenState>& HouseAds::states(AdFormat f) {
    // Each format has its own map, so one unit name can hold an interstitial and a rewarded video
    // side by side.
    return f == AdFormat::RewardedVideo ? rewarded_ : interstitials_;
}
const std::map<std::string, HouseAds::FullScreenState>& HouseAds::states(AdFormat f) const {
    return f == AdFormat::RewardedVideo ? rewarded_ : interstitials_;
}

void HouseAds::request_interstitial(const std::string& ad_unit, const std::string& keywords,
                                    const std::string& user_data_keywords) {
    trace("request_interstitial " + q(ad_unit) + " keywords=" + q(keywords) +
          " user_data_keywords=" + q(user_data_keywords) + requested_for_children());
    request_full_screen(AdFormat::Interstitial, ad_unit);
}

// Everything but the ad unit ends in the trace; the load itself is the same whatever the keywords,
// place or customer.
void HouseAds::request_rewarded_video(const std::string& ad_unit,
                                      const MediationSettings& mediation_settings,
                                      const std::string& keywords,
                                      const std::string& user_data_keywords, double latitude,
                                      double longitude, const std::string& customer_id) {
    std::string ms = mediation_settings.empty() ? "none" : "";
    // Joins the pairs with commas: a with 1 and b with 2 become a="1",b="2". The text "none"
    // stands for no settings, in which case the loop does not run.
    for (auto& [k, v] : mediation_settings) ms += (ms.empty() ? "" : ",") + k + "=" + q(v);
    trace("request_rewarded_video " + q(ad_unit) + " mediation_settings=" + ms +
          " keywords=" + q(keywords) + " user_data_keywords=" + q(user_data_keywords) +
          " latitude=" + num(latitude) + " longitude=" + num(longitude) +
          " customer_id=" + q(customer_id) + requested_for_children());
    request_full_screen(AdFormat::RewardedVideo, ad_unit);
}

// Starts a load unless one is running or its result is still waiting to be shown. The outcome is
// decided in the delayed call, where an empty unit name or the failure setting turns into a failed
// event.
void HouseAds::request_full_screen(AdFormat f, const std::string& unit) {
    FullScreenState& st = states(f)[unit];
    if (st.loading) return;  // one load at a time; its event answers this request too
    // An ad that is still ready answers with another loaded event. Its ready_at stays as it was,
    // so asking again does not postpone its expiry.
    if (st.ready) {
        later([this, f, unit] {
            emit([&](AdListener& l) {
                if (f == AdFormat::Interstitial && l.on_interstitial_loaded)
                    l.on_interstitial_loaded(unit);
                if (f == AdFormat::RewardedVideo && l.on_rewarded_video_loaded)
                    l.on_rewarded_video_loaded(unit);
            });
        });
        return;
    }
    st.loading = true;
    int gen = ++st.generation;
    later([this, f, unit, gen] {
        FullScreenState& s = states(f)[unit];
        if (s.generation != gen) return;
        s.loading = false;
        std::string why = unit.empty() ? "no ad unit" : load_failure();
        if (why.empty()) {
            s.ready = true;
            // The age that end_of_frame() compares with expiry_seconds counts from here, not from
            // the request.
            s.ready_at = e_.time();
        }
        emit([&](AdListener& l) {
            if (f == AdFormat::Interstitial) {
                if (why.empty() && l.on_interstitial_loaded) l.on_interstitial_loaded(unit);
                if (!why.empty() && l.on_interstitial_failed) l.on_interstitial_failed(unit, why);
            } else {
                if (why.empty() && l.on_rewarded_video_loaded) l.on_rewarded_video_loaded(unit);
                if (!why.empty() && l.on_rewarded_video_failed)
                    l.on_rewarded_video_failed(unit, why);
            }
        });
    });
}

void HouseAds::show_interstitial(const std::string& ad_unit) {
    trace("show_interstitial " + q(ad_unit));
    show_full_screen(AdFormat::Interstitial, ad_unit);
}

void HouseAds::show_rewarded_video(const std::string& ad_unit, const std::string& custom_data) {
    trace("show_rewarded_video " + q(ad_unit) + " custom_data=" + q(custom_data));
    show_full_screen(AdFormat::RewardedVideo, ad_unit);
}

// Takes a loaded ad and puts it in line. With nothing loaded, a rewarded video reports that it
// failed to play, while an interstitial leaves only a debug line and raises no event.
void HouseAds::show_full_screen(AdFormat f, const std::string& unit) {
    FullScreenState& st = states(f)[unit];
    if (!st.ready) {
        if (f == AdFormat::RewardedVideo) {
            later([this, unit] {
                emit([&](AdListener& l) {
                    if (l.on_rewarded_video_failed_to_play)
                        l.on_rewarded_video_failed_to_play(unit, "no rewarded video is ready");
                });
            });
        } else {
            e_.log.debug("house ads: no interstitial ready for " + unit);
        }
        return;
    }
    // The load is used up on joining the line, not when the ad appears. It can therefore not be
    // shown twice or expire while waiting, and the unit can be requested again at once.
    st.ready = false;
    show_queue_.emplace_back(f, unit);
    // If an ad is up already, finish_full_screen() starts this one when its turn comes.
    if (!showing_.active) start_next_full_screen();
}

// Takes the next ad from the line and makes it the one on show. The pair is copied before the pop
// because the entry is destroyed there.
void HouseAds::start_next_full_screen() {
    if (show_queue_.empty()) return;
    auto [f, unit] = show_queue_.front();
    show_queue_.pop_front();
    showing_ = Showing{};
    showing_.active = true;
    showing_.format = f;
    showing_.unit = unit;
    showing_.started = e_.time();
    // Only an interstitial without a close delay can be closed from its first frame. A rewarded
    // video becomes closable with its reward.
    showing_.closable = f == AdFormat::Interstitial && settings_.ads.interstitial_close_delay <= 0;
    build_full_screen();
    // The captures are written as f = f and unit = unit because C++17 does not let a lambda
    // capture structured bindings directly.
    later([this, f = f, unit = unit] {
        emit([&](AdListener& l) {
            if (f == AdFormat::Interstitial && l.on_interstitial_shown)
                l.on_interstitial_shown(unit);
            if (f == AdFormat::RewardedVideo && l.on_rewarded_video_shown)
                l.on_rewarded_video_shown(unit);
        });
    });
}

// Builds the objects for the ad described by showing_. restore() uses it again for an ad whose
// objects are gone, so it sends no event and does not restart the clock.
void HouseAds::build_full_screen() {
    using namespace overlay;
    int o = FullScreenAdLayer;
    bool rewarded = showing_.format == AdFormat::RewardedVideo;
    Showing& s = showing_;
    s.root = make_root(e_, rewarded ? "HouseAdRewarded" : "HouseAdInterstitial", o, true, 1.0f);
    if (auto* shade = s.root.child(0).data()) shade->sprite->color = kAdBackdrop;
    Rect v = view(e_);
    float w = v.max.x - v.min.x, h = v.max.y - v.min.y;
    // The ad's own card, in a frame of its own, below the row of the close button; it keeps
    // its shape inside the view. It shows no text, no button and nothing of the game.
    float scale = std::min((w - 0.5f) / 6.0f, (h - 2.4f) / 10.0f);
    Vec3 card{0, -0.5f, 0};
    float half_w = 3.0f * scale, half_h = 5.0f * scale;
    Obj promotion = add_button(e_, s.root, "HouseAdPromotion", "services/ad_card.svg", "",
                               {6.0f * scale, 10.0f * scale}, card, o + 1, {}, alive_,
                               [this] { click_full_screen(); });
    if (promotion.has(Component::Button)) promotion.button().scanned = false;
    // The "Ad" mark: small, in the card's top-left corner, for the grown-ups.
    const float mark_w = std::max(0.7f, text_width(e_.words(kAdMark), 0.24f) + 0.38f);
    // The mark starts 0.15 inside the card's left edge, and its centre lies 0.32 below the top
    // edge.
    Vec3 mark{card.x - half_w + 0.15f + mark_w / 2, card.y + half_h - 0.32f, 0};
    add_sprite(e_, s.root, "HouseAdMark", "services/ad_mark.svg", {mark_w, 0.4f}, mark, o + 2);
    add_text(e_, s.root, "HouseAdMarkText", kAdMark, 0.24f, mark, o + 3, kAdMarkInk);
    Vec3 corner{w / 2 - 0.65f, h / 2 - 0.65f, 0};
    s.close_button =
        add_button(e_, s.root, "HouseAdClose", art(e_, "ui/close.svg", "services/button.svg"), "",
                   {kCloseButtonSize, kCloseButtonSize}, corner, o + 3, {}, alive_,
                   [this] { close_full_screen(); });
    // Under the close button, the seconds until the ad closes itself.
    s.close_time = add_text(e_, s.close_button, "HouseAdCloseTime",
                            seconds_left_text(settings_.ads.full_screen_seconds), 0.3f,
                            {0, -0.72f, 0}, o + 4, kCountdownInk);
    // A rewarded video hides its close button and counts down to the reward in the opposite
    // corner.
    if (rewarded) {
        s.close_button.set_active(false);
        Vec3 left{-w / 2 + 0.65f, h / 2 - 0.65f, 0};
        add_sprite(e_, s.root, "HouseAdCountdownBack",
                   art(e_, "ui/button_round.svg", "services/button.svg"), {0.8f, 0.8f}, left, o + 2,
                   {0.95f, 0.7f, 0.3f, 1});
        s.countdown = add_text(e_, s.root, "HouseAdCountdown",
                               std::to_string(int(std::ceil(settings_.ads.rewarded_seconds))), 0.4f,
                               left, o + 3, {1, 1, 1, 1});
    } else if (!s.closable) {
        // The button is faded but present while the close delay runs; presses on it are turned
        // away by close_full_screen().
        s.close_button.sprite().set_alpha(0.35f);
    }
}

// Rounds up, so 4.2 seconds left reads "5 s". The small subtraction keeps a rounding error such as
// 5.0000000001 from reading "6 s", and a negative rest reads "0 s".
std::string HouseAds::seconds_left_text(double left) {
    return std::to_string(std::max(0, int(std::ceil(left - 1e-6)))) + " s";
}

bool HouseAds::close_full_screen() {
    // Pressing a faded button lands here and changes nothing.
    if (!showing_.active || !showing_.closable) return false;
    finish_full_screen();
    return true;
}

// Reports a click and leaves the ad up. Format and unit are copied because another ad may be on
// show by the time the event is sent.
bool HouseAds::click_full_screen() {
    if (!showing_.active) return false;
    AdFormat f = showing_.format;
    std::string unit = showing_.unit;
    later([this, f, unit] {
        emit([&](AdListener& l) {
            if (f == AdFormat::Interstitial && l.on_interstitial_clicked)
                l.on_interstitial_clicked(unit);
            if (f == AdFormat::RewardedVideo && l.on_rewarded_video_clicked)
                l.on_rewarded_video_clicked(unit);
        });
    });
    return true;
}

// Ends the ad on show and brings up the next. Both callers make sure that an ad is active. Format
// and unit are copied first because resetting showing_ wipes them.
void HouseAds::finish_full_screen() {
    AdFormat f = showing_.format;
    std::string unit = showing_.unit;
    overlay::close(e_, showing_.root);
    showing_ = Showing{};
    later([this, f, unit] {
        emit([&](AdListener& l) {
            if (f == AdFormat::Interstitial && l.on_interstitial_dismissed)
                l.on_interstitial_dismissed(unit);
            if (f == AdFormat::RewardedVideo && l.on_rewarded_video_closed)
                l.on_rewarded_video_closed(unit);
        });
    });
    // Comes after the closing event has been queued, so listeners hear that one ad has closed
    // before they hear that the next is shown.
    start_next_full_screen();
}

bool HouseAds::interstitial_ready(const std::string& u) const {
    auto it = interstitials_.find(u);
    return it != interstitials_.end() && it->second.ready;
}

bool HouseAds::rewarded_video_ready(const std::string& u) const {
    auto it = rewarded_.find(u);
    return it != rewarded_.end() && it->second.ready;
}

// --- consent --------------------------------------------------------------------------------

std::optional<bool> HouseAds::is_gdpr_applicable() {
    auto a = settings_.ads.gdpr_applies;
    trace(std::string("is_gdpr_applicable -> ") + to_string(a));
    // Unknown becomes an empty optional, so a caller can tell "not known" from "does not apply".
    if (a == RegulationAnswer::Unknown) return std::nullopt;
    return a == RegulationAnswer::Yes;
}

// Reads the stored number on each call. A number outside 0 to 4, such as 7, counts as Unknown
// instead of being cast to a value the enum does not have.
ConsentStatus HouseAds::current_consent_status() {
    int32_t v = e_.prefs ? e_.prefs->get_int(kConsentKey) : 0;
    ConsentStatus s = v >= 0 && v <= 4 ? static_cast<ConsentStatus>(v) : ConsentStatus::Unknown;
    // Menus ask every frame: the trace shows the answer when it changes.
    if (last_status_traced_ != s) {
        last_status_traced_ = s;
        trace(std::string("current_consent_status -> ") + to_string(s));
    }
    return s;
}

void HouseAds::load_consent_dialog() {
    trace("load_consent_dialog");
    later([this] {
        std::string why = load_failure();
        // A failed load leaves the flag alone, so a dialog loaded earlier can still be shown.
        if (why.empty()) consent_loaded_ = true;
        emit([&](AdListener& l) {
            if (why.empty() && l.on_consent_dialog_loaded) l.on_consent_dialog_loaded();
            if (!why.empty() && l.on_consent_dialog_failed) l.on_consent_dialog_failed(why);
        });
    });
}

// Puts the consent question if it is loaded, not on screen already, not answered and not put
// before. The refusals further down come after the loaded flag is cleared, so they use up the load
// too. A refused call raises no event.
void HouseAds::show_consent_dialog() {
    trace("show_consent_dialog");
    if (!consent_loaded_) {
        e_.log.debug("house ads: the consent dialog is not loaded");
        return;
    }
    if (consent_root_) return;
    consent_loaded_ = false;  // a loaded dialog shows once
    // A grown-up's yes or no is final: the question is put only while nobody has answered it,
    // and only once, on a screen of its own that says what it is for.
    if (current_consent_status() != ConsentStatus::Unknown) {
        e_.log.debug("house ads: consent was answered; the dialog is not shown again");
        return;
    }
    if (e_.prefs && e_.prefs->get_int(kConsentAskedKey) != 0) {
        e_.log.debug("house ads: the consent question was put once; it is not shown again");
        return;
    }
    // Stored before the dialog is built: the question counts as put even if the game ends before
    // anyone answers.
    if (e_.prefs) e_.prefs->set_int(kConsentAskedKey, 1);
    build_consent_dialog();
    later([this] {
        emit([&](AdListener& l) {
            if (l.on_consent_dialog_shown) l.on_consent_dialog_shown();
        });
    });
}

void HouseAds::build_consent_dialog() {
    using namespace overlay;
    int o = ConsentLayer;
    const std::string title = kConsentTitle;
    const std::string message = kConsentMessage;
    // The panel grows with the message between the title and the answers.
    constexpr float kText = 0.25f, kWidth = 4.8f;
    const float message_h =
        float(paragraph_lines(e_.words(message), kText, kWidth).size()) * kText * 1.25f;
    // The title sits in the panel's box at the top, which grows with the panel; the message
    // starts below the box and ends above the answers.
    const float h = std::max(4.6f, (message_h + 1.55f) / (1 - kPanelBox)), edge = h / 2 - 0.7f;
    consent_root_ = make_root(e_, "ConsentDialog", o, true);
    add_sprite(e_, consent_root_, "ConsentDialogPanel",
               art(e_, "ui/gate_panel.svg", "services/panel.svg"), {5.6f, h}, {0, 0, 0}, o + 1);
    add_text(e_, consent_root_, "ConsentDialogTitle", title,
             paragraph_size(e_.words(title), 0.38f, kWidth, 1, 0.28f),
             {0, h / 2 - kPanelBox * h / 2 - 0.04f, 0}, o + 2, kInk);
    add_paragraph(e_, consent_root_, "ConsentDialogMessage", message, kText, kWidth,
                  {0, h / 2 - kPanelBox * h - 0.15f - message_h / 2, 0}, o + 2, kInk);
    // Both answers alike: the same size, colour and weight, side by side.
    add_button(
        e_, consent_root_, "ConsentDialogAgree", "services/button.svg", kConsentAgree, {2.3f, 0.8f},
        {-1.25f, -edge, 0}, o + 2, kAnswerTint, alive_, [this] { answer_consent_dialog(true); },
        0.3f);
    add_button(
        e_, consent_root_, "ConsentDialogDecline", "services/button.svg", kConsentDecline,
        {2.3f, 0.8f}, {1.25f, -edge, 0}, o + 2, kAnswerTint, alive_,
        [this] { answer_consent_dialog(false); }, 0.3f);
    e_.emit("dialog", title + " | " + message + " | " + kConsentAgree + ", " + kConsentDecline);
}

// Closes the question and hands the answer to the gate; false means no question was open.
// Declining goes through the gate in the same way as agreeing. If the gate is not passed, the
// status stays as it was.
bool HouseAds::answer_consent_dialog(bool agree) {
    if (!consent_root_) return false;
    overlay::close(e_, consent_root_);
    // The answer counts once a grown-up has passed the gate; a wrong sum changes nothing.
    gate_.open(
        [this, agree](bool passed) {
            if (passed) set_status(agree ? ConsentStatus::Consented : ConsentStatus::Denied);
        },
        ParentalGate::kAdSettings);
    return true;
}

// Sets the status directly, without the dialog or the gate that answer_consent_dialog() goes
// through.
void HouseAds::grant_consent() {
    trace("grant_consent");
    set_status(ConsentStatus::Consented);
}

void HouseAds::revoke_consent() {
    trace("revoke_consent");
    set_status(ConsentStatus::Denied);
}

// The one place where the status is written. Setting the value that is already stored does
// nothing, so listeners hear of real changes only. It reads the preferences itself because
// current_consent_status() would also write to the trace.
void HouseAds::set_status(ConsentStatus s) {
    int32_t v = e_.prefs ? e_.prefs->get_int(kConsentKey) : 0;
    ConsentStatus old = v >= 0 && v <= 4 ? static_cast<ConsentStatus>(v) : ConsentStatus::Unknown;
    if (old == s) return;
    if (e_.prefs) e_.prefs->set_int(kConsentKey, static_cast<int32_t>(s));
    later([this, old, s] {
        emit([&](AdListener& l) {
            if (l.on_consent_status_changed)
                l.on_consent_status_changed(old, s, s == ConsentStatus::Consented);
        });
    });
}

// --- every frame ----------------------------------------------------------------------------

void HouseAds::end_of_frame() {
    int64_t now = e_.frame_count();
    while (!pending_.empty() && pending_.front().due <= now) {
        // Moved out and removed before it runs, because the call may add to the queue or, through
        // dismiss(), clear it.
        auto run = std::move(pending_.front().run);
        pending_.pop_front();
        run();  // may queue more, always for a later frame
    }

    double t = e_.time();
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::RewardedVideo}) {
        for (auto& [unit, st] : states(f)) {
            if (!st.ready || t - st.ready_at < settings_.ads.expiry_seconds) continue;
            // Cleared before the event so that a handler can request the unit again from inside
            // it. This event goes out directly, not through later(). A request for another unit
            // may add to the map here, which leaves std::map iterators valid.
            st.ready = false;
            std::string u = unit;
            emit([&](AdListener& l) {
                if (f == AdFormat::Interstitial && l.on_interstitial_expired)
                    l.on_interstitial_expired(u);
                if (f == AdFormat::RewardedVideo && l.on_rewarded_video_expired)
                    l.on_rewarded_video_expired(u);
            });
        }
    }

    if (showing_.active && showing_.format == AdFormat::Interstitial) {
        double elapsed = t - showing_.started;
        if (!showing_.closable &&
            elapsed >= std::min(settings_.ads.interstitial_close_delay, 5.0)) {
            showing_.closable = true;
            showing_.close_button.sprite().set_alpha(1);
        }
    }
    if (showing_.active) {
        double elapsed = t - showing_.started;
        // Nobody has to find the close button: the ad goes by itself when its time is up, the
        // rewarded one that long after its reward.
        double ends = settings_.ads.full_screen_seconds;
        // With 15 seconds to the reward and 30 for a full-screen ad, a rewarded video leaves after
        // 45.
        if (showing_.format == AdFormat::RewardedVideo) ends += settings_.ads.rewarded_seconds;
        // A rewarded video is not considered before its reward. The reward is given further down,
        // so the ad stays up until at least the following frame.
        if (showing_.format == AdFormat::Interstitial || showing_.rewarded) {
            // The same tolerance as in seconds_left_text(), so the text written below reads at
            // least "1 s" while the ad is up.
            if (ends - elapsed <= 1e-6) {
                finish_full_screen();  // and the next ad in line, if any, comes up
            } else {
                showing_.close_time.text().text = seconds_left_text(ends - elapsed);
            }
        }
    }
    // Asked again because the step above may have ended the ad or brought up the next one, whose
    // start time is different.
    if (showing_.active) {
        double elapsed = t - showing_.started;
        if (showing_.format == AdFormat::RewardedVideo && !showing_.rewarded) {
            double left = settings_.ads.rewarded_seconds - elapsed;
            if (left <= 0) {
                // Set once per showing, which keeps the reward from being given again on later
                // frames. The ad becomes closable in the same step, so the closing event is queued
                // after the reward event.
                showing_.rewarded = true;
                showing_.closable = true;
                showing_.close_button.set_active(true);
                showing_.countdown.text().text = "+1";
                std::string unit = showing_.unit;
                later([this, unit] {
                    emit([&](AdListener& l) {
                        if (l.on_rewarded_video_received_reward)
                            l.on_rewarded_video_received_reward(unit, kRewardLabel, 1);
                    });
                });
            } else {
                // Here more than 0 seconds are left, so rounding up shows at least 1; 14.2 reads
                // 15.
                showing_.countdown.text().text = std::to_string(int(std::ceil(left)));
            }
        }
        overlay::follow_camera(e_, showing_.root);
    }
    overlay::follow_camera(e_, consent_root_);
    for (auto& [unit, b] : banners_) place_banner(b);
}

// Rebuilds loaded banners and the ad on show when their objects are gone. The state behind them is
// untouched, so nothing loads again and no event is sent.
void HouseAds::restore() {
    for (auto& [unit, b] : banners_)
        if (b.loaded && !b.obj) build_banner(unit, b);
    if (showing_.active && !showing_.root) build_full_screen();
}

void HouseAds::dismiss() {
    for (auto& [unit, b] : banners_) overlay::close(e_, b.obj);
    overlay::close(e_, showing_.root);
    overlay::close(e_, consent_root_);
    // The waiting calls hold a pointer to this object, so they are dropped with the overlays;
    // their events are not sent.
    pending_.clear();
}

}  // namespace sk
