#pragma once
// The parental gate and the links it guards.
//
// Before the game leaves for a web page or the store, a grown-up answers a sum written in words
// ("seven plus five") by pressing the right number. A young child cannot do that by chance; a
// wrong press quietly closes the gate and play goes on. A setting turns the gate off (kiosks).
// Gate or no gate, only http and https addresses are ever opened.
//
// Trace: "gate open", "gate right", "gate wrong"; "url ADDRESS" when a link is opened.

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/services/overlay.hpp"
#include "platform/services/settings.hpp"

namespace sk {

class ParentalGate {
public:
    ParentalGate(Engine& e, const Settings& s, overlay::AliveToken alive);
    ~ParentalGate();
    ParentalGate(const ParentalGate&) = delete;
    ParentalGate& operator=(const ParentalGate&) = delete;

    /// False when the settings turn the gate off.
    bool enabled() const { return settings_.parental_gate; }

    /// Asks the grown-up task; done(true) after the right answer, done(false) after a wrong one.
    /// With the gate off, done(true) runs at once. While a gate is open a second request is
    /// dropped (returns false, done is never called).
    bool open(std::function<void(bool passed)> done);
    bool is_open() const { return open_; }

    /// Answers the open gate as the script's "gate right|wrong" does: presses the right number,
    /// or a wrong one. Returns false when no gate is open.
    bool answer(bool right);
    /// Presses a number button.
    bool choose(int value);

    /// The task on show ("seven plus five"), its answer and the numbers offered.
    const std::string& question() const { return question_; }
    int correct_answer() const { return answer_; }
    const std::vector<int>& choices() const { return choices_; }

    /// Builds the overlay again if something destroyed it while the gate is open.
    void restore();
    /// Closes the gate without an answer and without calling back (the services going away).
    void dismiss();

    static std::string number_word(int n);

private:
    void build();
    void finish(bool right);

    Engine& e_;
    const Settings& settings_;
    overlay::AliveToken alive_;
    std::mt19937 rng_{20240611u};  // its own sequence: the game's random numbers stay untouched
    bool open_ = false;
    std::string question_;
    int answer_ = 0;
    std::vector<int> choices_;
    std::function<void(bool)> done_;
    Obj root_;
};

/// True for an http or https address with a host and no spaces or control characters: the only
/// addresses handed to the system.
bool is_web_link(const std::string& url);

class Links {
public:
    Links(Engine& e, const Settings& s, ParentalGate& gate);

    /// Opens an address in the system browser or store, through the parental gate. done (if
    /// given) learns whether the address was opened.
    void open(const std::string& url, std::function<void(bool opened)> done = {});
    /// The running app's package identifier (a setting).
    const std::string& package_identifier() const { return settings_.package_identifier; }
    const LinkSettings& settings() const { return settings_.links; }

    /// Hands an address to the system (the window backend sets it; headless leaves it empty and
    /// the address is only traced).
    std::function<void(const std::string&)> opener;

private:
    void launch(const std::string& url);

    Engine& e_;
    const Settings& settings_;
    ParentalGate& gate_;
};

}  // namespace sk
