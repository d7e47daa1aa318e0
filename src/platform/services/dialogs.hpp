#pragma once
// The dialog plug-in: an alert with a title, a message and one button, and the rating dialog
// with its delegate. Both are in-game overlays drawn like system dialogs; they never stop the
// frame. Trace: "dialog TITLE | MESSAGE | BUTTONS" when one appears.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/behaviour.hpp"
#include "platform/services/overlay.hpp"
#include "platform/services/settings.hpp"

namespace sk {

class Links;

class AlertDialog {
public:
    AlertDialog(Engine& e, overlay::AliveToken alive);
    ~AlertDialog();
    AlertDialog(const AlertDialog&) = delete;
    AlertDialog& operator=(const AlertDialog&) = delete;

    /// Shows an alert; pressing its button closes it and then calls on_close (if any). An alert
    /// asked for while another is open waits until that one closes.
    void show(const std::string& title, const std::string& message, const std::string& button,
              std::function<void()> on_close = {});
    bool is_open() const { return !queue_.empty(); }
    /// Presses the open alert's button. False when none is open.
    bool press();

    const std::string& title() const;
    const std::string& message() const;
    const std::string& button() const;

    void restore();
    void dismiss();

private:
    struct Request {
        std::string title, message, button;
        std::function<void()> on_close;
    };
    void build();

    Engine& e_;
    overlay::AliveToken alive_;
    std::deque<Request> queue_;  // the front one is on show
    Obj root_;
};

/// The game's part in when the rating dialog appears. The dialog asks CanShowRateMyAppDialog
/// before it shows and calls OnBeforeShowingRateMyAppDialog just before; the delegate may change
/// the texts through RatingDialog::settings() there (for example settings().message).
class RateMyAppDelegate {
public:
    virtual ~RateMyAppDelegate() = default;
    virtual bool CanShowRateMyAppDialog() = 0;
    virtual void OnBeforeShowingRateMyAppDialog() = 0;
};

/// The rating dialog: offered after a number of launches, at most once in a set number of hours,
/// never again after "No thanks" or a rating. Its launches and choices are kept in the
/// preferences store under its own keys. The rate button opens the store through the gate.
class RatingDialog {
public:
    static constexpr const char* kLaunchesKey = "rate_dialog_launches";
    static constexpr const char* kLastShownKey = "rate_dialog_last_shown";  // minutes since 1970
    static constexpr const char* kDoneKey = "rate_dialog_done";

    /// Counts this launch.
    RatingDialog(Engine& e, Settings& s, Links& links, overlay::AliveToken alive);
    ~RatingDialog();
    RatingDialog(const RatingDialog&) = delete;
    RatingDialog& operator=(const RatingDialog&) = delete;

    /// The dialog's own settings; the delegate sets the message here.
    RatingSettings& settings() { return settings_.rating; }

    /// Registers the delegate (nullptr: none, the dialog shows without asking). A delegate that
    /// goes away must unregister itself with clear_delegate.
    void set_delegate(RateMyAppDelegate* d) { delegate_ = d; }
    void clear_delegate(RateMyAppDelegate* d) {
        if (delegate_ == d) delegate_ = nullptr;
    }
    RateMyAppDelegate* delegate() const { return delegate_; }

    /// True when the rules allow an offer now (launches, the pause between offers, never after
    /// a rating or "No thanks"). The delegate is not asked.
    bool is_due() const;
    /// Offers the dialog when it is due: asks the delegate and shows. True when shown.
    bool offer();
    /// Asks the delegate and shows, whatever the rules say. True when shown.
    bool show();
    bool is_open() const { return open_; }

    // The dialog's buttons.
    void rate();
    void later();
    void no_thanks();

    int launches() const;
    /// The store address the rate button opens.
    std::string store_url() const;

    /// Seconds since 1970; tests set their own clock.
    std::function<int64_t()> now_seconds;

    void restore();
    void dismiss();

private:
    void build();
    void close();

    Engine& e_;
    Settings& settings_;
    Links& links_;
    overlay::AliveToken alive_;
    RateMyAppDelegate* delegate_ = nullptr;
    bool open_ = false;
    Obj root_;
};

/// The alert put up from scene data: a scene object carrying it shows its title, message and
/// button when the scene starts (with on_start) or when a button or tween calls Show.
class SystemAlert : public Behaviour {
public:
    std::string title, message, button = "OK";
    bool on_start = false;

    void start() override;
    void Show();
};

}  // namespace sk
