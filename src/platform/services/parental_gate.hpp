#pragma once
// The parental gate and the links it guards.
//
// Before the game leaves for a web page or the store, or changes the ad settings, a grown-up
// types the answer of a sum written in words ("sixty-four plus fifty-eight") on a number pad and
// presses OK. The answer has three digits and must be typed, not picked, so a child tapping at
// random passes far less than once in a thousand tries. The panel says in plain words what it
// guards ("To rate the game, type the answer"). A wrong answer (or the close button) quietly
// closes the gate, and it cannot be opened again for a while that grows with each failure; play
// goes on. A setting turns the gate off (kiosks).
//
// The questions come from the gate's own generator, seeded from the clock at start-up, so every
// launch asks something new; seed() makes a run repeatable (the runner's --seed).
// Gate or no gate, only http and https addresses are ever opened.
//
// Trace: "gate open", "gate right", "gate wrong"; "url ADDRESS" when a link is opened.

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "platform/services/overlay.hpp"
#include "platform/services/settings.hpp"

namespace sk {

class ParentalGate {
public:
    /// What a gate can guard; the panel names it for the grown-up.
    static constexpr const char* kWebPage = "open a web page";
    static constexpr const char* kRating = "rate the game";
    static constexpr const char* kAdSettings = "change the ad settings";
    /// The panel's title and the sum's pattern, in English (drawn in the grown-up's language).
    static constexpr const char* kTitle = "For grown-ups";
    static constexpr const char* kSum = "{a} plus {b}";
    static constexpr const char* kAccessMode = "change how the game is played";

    /// The terms of every sum: two numbers over fifty, so the answer has three digits.
    static constexpr int kSmallestTerm = 51;
    static constexpr int kLargestTerm = 99;
    /// Digits of every answer, and the key labels besides the digits.
    static constexpr int kAnswerDigits = 3;
    static constexpr const char* kClearLabel = "C";
    static constexpr const char* kOkLabel = "OK";
    /// Seconds the gate stays shut after the first wrong answer; each further one doubles it,
    /// up to the longest. A right answer starts the count again.
    static constexpr double kFirstCooldown = 5;
    static constexpr double kLongestCooldown = 60;

    ParentalGate(Engine& e, const Settings& s, overlay::AliveToken alive);
    ~ParentalGate();
    ParentalGate(const ParentalGate&) = delete;
    ParentalGate& operator=(const ParentalGate&) = delete;

    /// False when the settings turn the gate off.
    bool enabled() const { return settings_.parental_gate; }
    /// Starts the questions again from this seed.
    void seed(uint32_t s) { rng_.seed(s); }

    /// Asks the grown-up task for `purpose` (one of the k... texts above); done(true) after the
    /// right answer, done(false) after a wrong one or the close button. With the gate off,
    /// done(true) runs at once. While a gate is open, or while it is shut after a wrong answer,
    /// a request is dropped (returns false, done is never called).
    bool open(std::function<void(bool passed)> done, const std::string& purpose = kWebPage);
    bool is_open() const { return open_; }
    /// Seconds until the gate can be opened again (0: it can now).
    double cooldown_left() const;
    /// Wrong answers since the last right one.
    int failures() const { return failures_; }

    /// Answers the open gate as the script's "gate right|wrong" does: types the right number, or
    /// a wrong one, and presses OK. Returns false when no gate is open.
    bool answer(bool right);
    /// The pad's keys: a digit, clear, OK, and the close button.
    bool type_digit(int digit);
    bool clear();
    bool submit();
    bool close();

    /// The task on show ("sixty-four plus fifty-eight"), its answer, what is typed so far and
    /// what the gate guards.
    const std::string& question() const { return question_; }
    /// The task as the panel shows it, in the grown-up's language.
    std::string drawn_question() const;
    int correct_answer() const { return answer_; }
    const std::string& typed() const { return typed_; }
    const std::string& purpose() const { return purpose_; }

    /// Builds the overlay again if something destroyed it while the gate is open.
    void restore();
    /// Closes the gate without an answer and without calling back (the services going away).
    void dismiss();

    /// Numbers in words, 0 to 99 ("seven", "forty-two").
    static std::string number_word(int n);

private:
    void build();
    void show_typed();
    void finish(bool right);

    Engine& e_;
    const Settings& settings_;
    overlay::AliveToken alive_;
    std::mt19937 rng_;  // its own sequence: the game's random numbers stay untouched
    bool open_ = false;
    std::string question_, typed_, purpose_;
    int answer_ = 0;
    std::array<int, 2> terms_{};
    int failures_ = 0;
    double shut_until_ = -1;
    std::function<void(bool)> done_;
    Obj root_, typed_text_;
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
    /// What the gate tells the grown-up an address is for: the game's store pages rate the
    /// game, everything else opens a web page.
    std::string purpose_of(const std::string& url) const;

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
