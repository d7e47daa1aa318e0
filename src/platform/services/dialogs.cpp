/*
 * Draws an alert queue and a rating dialog as overlays, and lets scene data raise an alert. An
 * alert request joins a queue whose front entry is the one on screen; a press removes it, builds
 * the next and then runs the callback. The rating dialog keeps its launch count, last showing and
 * final choice in the preferences, so its rules hold across runs. Its path runs from the due check
 * through the delegate to the panel, and each button closes the panel before acting. Both dialogs
 * keep their state apart from their overlay objects, which lets restore() rebuild a panel whose
 * objects are gone.
 */
#include "platform/services/dialogs.hpp"

#include <algorithm>
#include <chrono>

#include "platform/registry.hpp"
#include "platform/services/parental_gate.hpp"
#include "platform/services/services.hpp"

namespace sk {

namespace {

constexpr Color kInk{0.25f, 0.2f, 0.3f, 1};
constexpr Color kOkTint{0.31f, 0.7f, 0.94f, 1};
constexpr Color kRateTint{0.3f, 0.71f, 0.32f, 1};
constexpr Color kQuietTint{0.6f, 0.55f, 0.66f, 1};

// The default clock behind now_seconds. It is wall time, so it can jump backwards when the device
// clock is changed; is_due() allows for that.
int64_t system_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// --- alert ----------------------------------------------------------------------------------

AlertDialog::AlertDialog(Engine& e, overlay::AliveToken alive) : e_(e), alive_(std::move(alive)) {}

// Alerts still waiting go too, and none of their on_close callbacks run.
AlertDialog::~AlertDialog() {
    dismiss();
}

void AlertDialog::show(const std::string& title, const std::string& message,
                       const std::string& button, std::function<void()> on_close) {
    // The front entry is the one on screen, so only a push into an empty queue builds. Later
    // requests wait until press() reaches them.
    queue_.push_back({title, message, button, std::move(on_close)});
    if (queue_.size() == 1) build();
}

// Returns a reference, so the empty case needs a string that outlives the call. A reference to a
// real title lasts only until its request leaves the queue.
const std::string& AlertDialog::title() const {
    static const std::string none;
    return queue_.empty() ? none : queue_.front().title;
}
const std::string& AlertDialog::message() const {
    static const std::string none;
    return queue_.empty() ? none : queue_.front().message;
}
const std::string& AlertDialog::button() const {
    static const std::string none;
    return queue_.empty() ? none : queue_.front().button;
}

// Draws the front request, so the queue must not be empty here. The trace is sent from here too,
// which means an alert rebuilt by restore() is traced again.
void AlertDialog::build() {
    using namespace overlay;
    const Request& r = queue_.front();
    int o = AlertLayer;
    // The panel grows with the message: title on top, the button at the bottom.
    constexpr float kText = 0.3f, kWidth = 4.6f;
    float message_h =
        float(paragraph_lines(e_.words(r.message), kText, kWidth).size()) * kText * 1.25f;
    // The fixed 2.65 holds title, button and margins. Each line adds 0.3 * 1.25 = 0.375, so two
    // lines give a height of 3.4 with the button centred at -0.875, and 0.275 stays free between
    // message and button at any length.
    float h = 2.65f + message_h, top = h / 2;
    root_ = make_root(e_, "AlertDialog", o, true);
    add_sprite(e_, root_, "AlertDialogPanel", art(e_, "ui/dialog_panel.svg", "services/panel.svg"),
               {5.4f, h}, {0, 0, 0}, o + 1);
    add_text(e_, root_, "AlertDialogTitle", r.title,
             paragraph_size(e_.words(r.title), 0.38f, kWidth, 1, 0.28f), {0, top - 0.675f, 0},
             o + 2, kInk);
    add_paragraph(e_, root_, "AlertDialogMessage", r.message, kText, kWidth,
                  {0, top - 1.15f - message_h / 2, 0}, o + 2, kInk);
    add_button(e_, root_, "AlertDialogButton", "services/button.svg", r.button, {2.2f, 0.8f},
               {0, 0.825f - top, 0}, o + 2, kOkTint, alive_, [this] { press(); });
    e_.emit("dialog", r.title + " | " + r.message + " | " + r.button);
}

bool AlertDialog::press() {
    if (queue_.empty()) return false;
    overlay::close(e_, root_);
    // The callback is moved out before the pop destroys its request. It runs last, when the queue
    // is settled: an alert it shows either waits behind the one just built or, with none left, is
    // built at once.
    auto done = std::move(queue_.front().on_close);
    queue_.pop_front();
    if (!queue_.empty()) build();
    if (done) done();
    return true;
}

void AlertDialog::restore() {
    // A non-empty queue without a root means the alert should be on screen but its objects are
    // gone.
    if (!queue_.empty() && !root_) build();
}

void AlertDialog::dismiss() {
    queue_.clear();
    overlay::close(e_, root_);
}

// --- rating dialog --------------------------------------------------------------------------

RatingDialog::RatingDialog(Engine& e, Settings& s, Links& links, overlay::AliveToken alive)
    : now_seconds(system_seconds), e_(e), settings_(s), links_(links), alive_(std::move(alive)) {
    if (e_.prefs) e_.prefs->set_int(kLaunchesKey, e_.prefs->get_int(kLaunchesKey) + 1);
}

RatingDialog::~RatingDialog() {
    dismiss();
}

// Without a preferences store nothing is counted and the answer is 0.
int RatingDialog::launches() const {
    return e_.prefs ? e_.prefs->get_int(kLaunchesKey) : 0;
}

// An address in the settings wins; otherwise the store prefix and the package identifier are
// joined.
std::string RatingDialog::store_url() const {
    if (!settings_.rating.store_url.empty()) return settings_.rating.store_url;
    return settings_.links.StoreDetailsUrlPrefix + settings_.package_identifier;
}

bool RatingDialog::is_due() const {
    if (!e_.prefs || open_) return false;
    const Prefs& p = *e_.prefs;
    const RatingSettings& r = settings_.rating;
    if (p.get_int(kDoneKey) != 0) return false;
    // The constructor has already counted the current launch, so a setting of 5 allows the offer
    // during the fifth launch.
    if (p.get_int(kLaunchesKey) < r.launches_before_prompt) return false;
    // Without a stored time the dialog has not been shown yet, and the pause does not apply.
    if (p.has_key(kLastShownKey)) {
        // Both sides are whole minutes. With a pause of 24 hours the limit is 1440: a difference
        // of 1439 still refuses and 1440 allows.
        int64_t minutes = now_seconds() / 60 - p.get_int(kLastShownKey);
        // A clock set back is not a reason to ask again at once.
        if (minutes < 0 || minutes < int64_t(r.hours_between_prompts) * 60) return false;
    }
    return true;
}

bool RatingDialog::offer() {
    return is_due() && show();
}

bool RatingDialog::show() {
    if (open_) return false;
    // A refusal leaves before the time is stored, so it does not start a new pause.
    if (delegate_ && !delegate_->CanShowRateMyAppDialog()) return false;
    if (delegate_) delegate_->OnBeforeShowingRateMyAppDialog();
    open_ = true;
    // Stored for a forced show() as well, which therefore delays the next offer(). Minutes fit the
    // 32-bit value, where seconds since 1970 would overflow in 2038.
    if (e_.prefs) e_.prefs->set_int(kLastShownKey, static_cast<int32_t>(now_seconds() / 60));
    build();
    // Read and traced after the delegate has had its chance to change the texts. Tracing here and
    // not in build() keeps restore() from reporting the dialog twice.
    const RatingSettings& r = settings_.rating;
    e_.emit("dialog", r.title + " | " + r.message + " | " + r.rate_button + ", " + r.later_button +
                          ", " + r.no_thanks_button);
    return true;
}

void RatingDialog::build() {
    using namespace overlay;
    const RatingSettings& r = settings_.rating;
    int o = RatingLayer;
    constexpr float kText = 0.27f, kWidth = 4.8f;
    const float message_h =
        float(paragraph_lines(e_.words(r.message), kText, kWidth).size()) * kText * 1.25f;
    // Stars in the panel's box at the top (which grows with the panel), the title and the
    // message below it; a message of more than two lines makes the panel taller.
    const float h = 4.6f + std::max(0.0f, message_h - 0.675f) / (1 - kPanelBox), top = h / 2;
    root_ = make_root(e_, "RatingDialog", o, true);
    add_sprite(e_, root_, "RatingDialogPanel", art(e_, "ui/gate_panel.svg", "services/panel.svg"),
               {5.6f, h}, {0, 0, 0}, o + 1);
    add_sprite(e_, root_, "RatingDialogStars", "services/stars.svg", {3.2f, 0.8f},
               {0, top - kPanelBox * h * 0.6f, 0}, o + 2);
    add_text(e_, root_, "RatingDialogTitle", r.title,
             paragraph_size(e_.words(r.title), 0.31f, kWidth, 1, 0.25f),
             {0, top - kPanelBox * h - 0.24f, 0}, o + 2, kInk);
    add_paragraph(e_, root_, "RatingDialogMessage", r.message, kText, kWidth,
                  {0, top - kPanelBox * h - 0.54f - std::max(message_h, 0.675f) / 2, 0}, o + 2,
                  kInk);
    // Every button is at least 0.8 tall, for a grown-up's finger, with a gap between the rows.
    const float bottom = -top;
    // Measured from the bottom edge, this button spans 1.08 to 1.88 and the row below it 0.16 to
    // 0.96, which leaves a gap of 0.12.
    add_button(e_, root_, "RatingDialogRate", "services/button.svg", r.rate_button, {3.2f, 0.8f},
               {0, bottom + 1.48f, 0}, o + 2, kRateTint, alive_, [this] { rate(); });
    add_button(
        e_, root_, "RatingDialogLater", "services/button.svg", r.later_button, {2.3f, 0.8f},
        {-1.25f, bottom + 0.56f, 0}, o + 2, kQuietTint, alive_, [this] { later(); }, 0.28f);
    add_button(
        e_, root_, "RatingDialogNoThanks", "services/button.svg", r.no_thanks_button, {2.3f, 0.8f},
        {1.25f, bottom + 0.56f, 0}, o + 2, kQuietTint, alive_, [this] { no_thanks(); }, 0.28f);
}

void RatingDialog::close() {
    open_ = false;
    overlay::close(e_, root_);
}

void RatingDialog::rate() {
    if (!open_) return;
    // Closing first clears open_, so a second press finds nothing to do while the link is being
    // opened.
    close();
    // The rating counts once a grown-up has passed the gate; a wrong answer is a "later".
    links_.open(store_url(), [this](bool opened) {
        // When the link was not opened the done key stays unset, and the dialog may come back
        // after the usual pause.
        if (opened && e_.prefs) e_.prefs->set_int(kDoneKey, 1);
    });
}

// Stores nothing: the time written by show() is enough to hold back the next offer.
void RatingDialog::later() {
    if (open_) close();
}

void RatingDialog::no_thanks() {
    if (!open_) return;
    close();
    if (e_.prefs) e_.prefs->set_int(kDoneKey, 1);
}

void RatingDialog::restore() {
    if (open_ && !root_) build();
}

// Takes the panel away without recording a choice, so the rules treat it like "later".
void RatingDialog::dismiss() {
    open_ = false;
    overlay::close(e_, root_);
}

// --- the alert of scene data ---------------------------------------------------------------

void SystemAlert::start() {
    if (on_start) Show();
}

void SystemAlert::Show() {
    // With no engine the call ends silently; with an engine but no services the lost alert is
    // logged.
    Services* s = engine_ ? engine_->services : nullptr;
    if (!s) {
        if (engine_) engine_->log.error("SystemAlert: no dialogs to show \"" + title + "\"");
        return;
    }
    // Goes through the shared alert queue, so it may have to wait behind other alerts.
    s->alert.show(title, message, button);
}

// Registers the type during static initialisation. The strings are the names scene data refers to,
// so renaming one breaks scenes that use it.
static AutoRegister reg([](Registry& r) {
    r.add<SystemAlert>("SystemAlert")
        .field("title", &SystemAlert::title)
        .field("message", &SystemAlert::message)
        .field("button", &SystemAlert::button)
        .field("on_start", &SystemAlert::on_start)
        .op("Show", &SystemAlert::Show);
});

}  // namespace sk
