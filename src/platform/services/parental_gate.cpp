#include "platform/services/parental_gate.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/data_files.hpp"

namespace sk {

namespace {

constexpr Color kInk{0.25f, 0.2f, 0.3f, 1};
constexpr Color kSoftInk{0.45f, 0.4f, 0.5f, 1};

}  // namespace

std::string ParentalGate::number_word(int n) {
    static const char* const words[] = {
        "zero",     "one",     "two",     "three",     "four",     "five",     "six",
        "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen",
        "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};
    return n >= 0 && n <= 20 ? words[n] : std::to_string(n);
}

ParentalGate::ParentalGate(Engine& e, const Settings& s, overlay::AliveToken alive)
    : e_(e), settings_(s), alive_(std::move(alive)) {}

ParentalGate::~ParentalGate() {
    dismiss();
}

bool ParentalGate::open(std::function<void(bool)> done) {
    if (!enabled()) {
        if (done) done(true);
        return true;
    }
    if (open_) {
        e_.log.debug("parental gate already open; request dropped");
        return false;
    }
    std::uniform_int_distribution<int> term(2, 9);
    int a = term(rng_), b = term(rng_);
    answer_ = a + b;
    question_ = number_word(a) + " plus " + number_word(b);
    // The right sum and three near misses, in a shuffled row.
    choices_ = {answer_};
    std::uniform_int_distribution<int> off(-4, 4);
    while (choices_.size() < 4) {
        int c = answer_ + off(rng_);
        if (c >= 2 && c <= 18 && std::find(choices_.begin(), choices_.end(), c) == choices_.end())
            choices_.push_back(c);
    }
    std::shuffle(choices_.begin(), choices_.end(), rng_);
    done_ = std::move(done);
    open_ = true;
    build();
    e_.emit("gate", "open");
    return true;
}

void ParentalGate::build() {
    using namespace overlay;
    int o = GateLayer;
    root_ = make_root(e_, "ParentalGate", o, true, 0.55f);
    add_sprite(e_, root_, "ParentalGatePanel", art(e_, "ui/gate_panel.svg", "services/panel.svg"),
               {5.6f, 4.6f}, {0, 0, 0}, o + 1);
    add_text(e_, root_, "ParentalGateQuestion", question_, 0.46f, {0, 1.49f, 0}, o + 2, kInk);
    add_text(e_, root_, "ParentalGateTitle", "For grown-ups", 0.34f, {0, 0.6f, 0}, o + 2, kSoftInk);
    float step = 1.25f;
    float x0 = -step * (float(choices_.size()) - 1) / 2;
    for (size_t i = 0; i < choices_.size(); ++i) {
        int value = choices_[i];
        add_button(
            e_, root_, "GateChoice" + std::to_string(i),
            art(e_, "ui/button_round.svg", "services/button.svg"), std::to_string(value),
            {1.1f, 1.1f}, {x0 + step * float(i), -0.55f, 0}, o + 2, {1, 1, 1, 1}, alive_,
            [this, value] { choose(value); }, 0.5f, kInk);
    }
    add_text(e_, root_, "ParentalGateHint", "Tap the answer", 0.28f, {0, -1.7f, 0}, o + 2,
             kSoftInk);
}

bool ParentalGate::choose(int value) {
    if (!open_) return false;
    finish(value == answer_);
    return true;
}

bool ParentalGate::answer(bool right) {
    if (!open_) return false;
    if (right) return choose(answer_);
    for (int c : choices_)
        if (c != answer_) return choose(c);
    return choose(answer_ + 1);
}

void ParentalGate::finish(bool right) {
    open_ = false;
    overlay::close(e_, root_);
    e_.emit("gate", right ? "right" : "wrong");
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(right);
}

void ParentalGate::restore() {
    if (open_ && !root_) build();
}

void ParentalGate::dismiss() {
    open_ = false;
    done_ = nullptr;
    overlay::close(e_, root_);
}

// --- links ----------------------------------------------------------------------------------

Links::Links(Engine& e, const Settings& s, ParentalGate& gate) : e_(e), settings_(s), gate_(gate) {}

bool is_web_link(const std::string& url) {
    auto starts = [&url](std::string_view scheme) {
        if (url.size() <= scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    size_t host = starts("https://") ? 8 : starts("http://") ? 7 : 0;
    if (host == 0 || url[host] == '/') return false;
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

void Links::open(const std::string& url, std::function<void(bool)> done) {
    if (url.empty()) {
        e_.log.error("link not opened: the address is empty");
        if (done) done(false);
        return;
    }
    // Whatever the gate says, only web addresses reach the system.
    if (!is_web_link(url)) {
        e_.log.error("link not opened: \"" + text_excerpt(url) +
                     "\" is not an http or https address");
        if (done) done(false);
        return;
    }
    bool asked = gate_.open([this, url, done](bool passed) {
        if (passed) launch(url);
        if (done) done(passed);
    });
    if (!asked && done) done(false);
}

void Links::launch(const std::string& url) {
    e_.emit("url", url);
    if (opener) opener(url);
}

}  // namespace sk
