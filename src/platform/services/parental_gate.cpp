/*
 * Puts a sum written in words between a child and whatever a caller wants guarded, and sends web
 * addresses through the same barrier. A request draws two terms, stores the callback and builds
 * the number pad. The keys edit the typed digits, and OK or the close button ends in finish(),
 * which takes the panel down, settles the cooldown and then calls back. Links checks an address
 * before it asks the gate, and launches it from that callback.
 */
#include "platform/services/parental_gate.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <string_view>

#include "platform/data_files.hpp"

namespace sk {

namespace {

constexpr Color kInk{0.25f, 0.2f, 0.3f, 1};
constexpr Color kSoftInk{0.45f, 0.4f, 0.5f, 1};

}  // namespace

std::string ParentalGate::number_word(int n) {
    static const char* const small[] = {"zero",    "one",     "two",       "three",    "four",
                                        "five",    "six",     "seven",     "eight",    "nine",
                                        "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                        "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* const tens[] = {"",      "",      "twenty",  "thirty", "forty",
                                       "fifty", "sixty", "seventy", "eighty", "ninety"};
    // Anything outside 0 to 99 comes back in digits, which keeps the lookups below within their
    // tables. 64 gives tens[6] and small[4], so "sixty-four"; 70 has no unit and stays "seventy".
    if (n < 0 || n > 99) return std::to_string(n);
    if (n < 20) return small[n];
    std::string w = tens[n / 10];
    if (n % 10) w += std::string("-") + small[n % 10];
    return w;
}

namespace {

/// A seed from the clock, different at every launch.
uint32_t clock_seed() {
    auto wall = std::chrono::system_clock::now().time_since_epoch().count();
    auto mono = std::chrono::steady_clock::now().time_since_epoch().count();
    std::seed_seq seq{uint32_t(wall), uint32_t(uint64_t(wall) >> 32), uint32_t(mono),
                      uint32_t(uint64_t(mono) >> 32)};
    uint32_t out = 0;
    seq.generate(&out, &out + 1);
    return out;
}

}  // namespace

ParentalGate::ParentalGate(Engine& e, const Settings& s, overlay::AliveToken alive)
    : e_(e), settings_(s), alive_(std::move(alive)), rng_(clock_seed()) {}

ParentalGate::~ParentalGate() {
    dismiss();
}

double ParentalGate::cooldown_left() const {
    // The game clock adds up frame times: a hair of a second left is none.
    double left = shut_until_ - e_.time();
    // Before any failure shut_until_ is -1, so with a clock at 0 or above the difference is
    // negative and also gives 0.
    return left > 1e-6 ? left : 0.0;
}

bool ParentalGate::open(std::function<void(bool)> done, const std::string& purpose) {
    if (!enabled()) {
        if (done) done(true);
        return true;
    }
    // Going on would overwrite done_, and the first caller would never hear its answer.
    if (open_) {
        e_.log.debug("parental gate already open; request dropped");
        return false;
    }
    if (cooldown_left() > 0) {
        e_.log.debug("parental gate shut for " + std::to_string(int(std::ceil(cooldown_left()))) +
                     " s after a wrong answer; request dropped");
        return false;
    }
    std::uniform_int_distribution<int> term(kSmallestTerm, kLargestTerm);
    // Terms from 51 to 99 give sums from 102 to 198, which always fill kAnswerDigits places. The
    // draws run in this order, a first, so a seeded run asks the same sums again.
    int a = term(rng_), b = term(rng_);
    answer_ = a + b;
    terms_ = {a, b};
    question_ = number_word(a) + " plus " + number_word(b);
    purpose_ = purpose;
    typed_.clear();
    done_ = std::move(done);
    open_ = true;
    build();
    e_.emit("gate", "open");
    return true;
}

std::string ParentalGate::drawn_question() const {
    // A number of two words ("noventa y nueve") stays on one line.
    auto held = [this](int n) {
        std::string w = e_.words(number_word(n)), out;
        for (char c : w) out += c == ' ' ? std::string("\u00a0") : std::string(1, c);
        return out;
    };
    return e_.words.fill(kSum, {{"a", held(terms_[0])}, {"b", held(terms_[1])}});
}

void ParentalGate::build() {
    using namespace overlay;
    int o = GateLayer;
    root_ = make_root(e_, "ParentalGate", o, true, 0.55f);
    add_sprite(e_, root_, "ParentalGatePanel", art(e_, "ui/dialog_panel.svg", "services/panel.svg"),
               {5.6f, 8.9f}, {0, 0, 0}, o + 1);
    add_text(e_, root_, "ParentalGateTitle", kTitle, 0.3f, {0, 3.95f, 0}, o + 2, kSoftInk);
    // From the top down: what the gate guards, the sum, the typed digits and the pad; a longer
    // sentence in another language moves the rest down.
    constexpr float kWidth = 4.4f, kLine = 1.25f;
    const std::string ask = "To " + purpose_ + ", type the answer:";
    const float ask_size = paragraph_size(e_.words(ask), 0.24f, kWidth, 2, 0.2f);
    const size_t ask_lines = paragraph_lines(e_.words(ask), ask_size, kWidth).size();
    float y = 3.5f;  // the first line's centre
    const float ask_h = ask_size * kLine * float(ask_lines);
    // The paragraph is placed by its middle, so extra lines push it down by half their height: two
    // lines at size 0.24 make ask_h 0.6, and the middle moves from 3.5 to 3.35 while the first
    // line stays put.
    add_paragraph(e_, root_, "ParentalGatePurpose", ask, ask_size, kWidth,
                  {0, y - (ask_h - ask_size * kLine) / 2, 0}, o + 2, kInk);
    y -= ask_h - ask_size * kLine / 2 + 0.18f;  // now the sum's top edge
    const std::string sum = drawn_question();
    float size = paragraph_size(sum, 0.32f, kWidth, 1, 0.28f);
    if (paragraph_lines(sum, size, kWidth).size() > 1)
        size = paragraph_size(sum, 0.32f, kWidth, 2, 0.24f);
    const float sum_h = size * kLine * float(paragraph_lines(sum, size, kWidth).size());
    add_paragraph(e_, root_, "ParentalGateQuestion", sum, size, kWidth, {0, y - sum_h / 2, 0},
                  o + 2, kInk);
    // The typed digits sit at 1.55 unless the text above needs the room: with y at 2.87 and sum_h
    // at 0.8 they move to 1.52. The tile is 0.8 high, so 0.55 keeps 0.15 clear under the sum.
    const float typed_y = std::min(1.55f, y - sum_h - 0.55f);
    add_sprite(e_, root_, "ParentalGateTypedBack",
               art(e_, "ui/choice_tile.svg", "services/button.svg"), {2.6f, 0.8f}, {0, typed_y, 0},
               o + 2, {1, 1, 1, 1});
    typed_text_ =
        add_text(e_, root_, "ParentalGateTyped", "", 0.5f, {0, typed_y + 0.07f, 0}, o + 3, kInk);
    // After restore() typed_ may already hold digits, and the new text has to show them.
    show_typed();
    // A phone's pad: 1 2 3 / 4 5 6 / 7 8 9 / C 0 OK.
    constexpr float kKey = 1.05f, kStep = 1.2f;
    const float top = typed_y - 1.05f;
    auto at = [&](int col, int row) {
        return Vec3{kStep * float(col - 1), top - kStep * float(row), 0};
    };
    const std::string key_art = art(e_, "ui/button_round.svg", "services/button.svg");
    for (int d = 0; d <= 9; ++d) {
        // Digits 1 to 9 fill the rows from the left: 6 gives column 5 % 3 = 2 and row 5 / 3 = 1.
        // Zero goes under the 8.
        Vec3 p = d == 0 ? at(1, 3) : at((d - 1) % 3, (d - 1) / 3);
        add_button(
            e_, root_, "GateKey" + std::to_string(d), key_art, std::to_string(d), {kKey, kKey}, p,
            o + 2, {1, 1, 1, 1}, alive_, [this, d] { type_digit(d); }, 0.5f, kInk);
    }
    add_button(
        e_, root_, "GateKeyClear", key_art, kClearLabel, {kKey, kKey}, at(0, 3), o + 2,
        {0.85f, 0.82f, 0.9f, 1}, alive_, [this] { clear(); }, 0.42f, kInk);
    add_button(
        e_, root_, "GateKeyOk", key_art, kOkLabel, {kKey, kKey}, at(2, 3), o + 2,
        {0.85f, 0.82f, 0.9f, 1}, alive_, [this] { submit(); }, 0.42f, kInk);
    add_button(e_, root_, "ParentalGateClose", art(e_, "ui/close.svg", "services/button.svg"), "",
               {0.8f, 0.8f}, {2.3f, 3.95f, 0}, o + 3, {}, alive_, [this] { close(); });
}

void ParentalGate::show_typed() {
    std::string shown;
    for (int i = 0; i < kAnswerDigits; ++i) {
        if (i) shown += ' ';
        shown += i < int(typed_.size()) ? typed_[size_t(i)] : '_';
    }
    if (typed_text_) typed_text_.text().text = shown;
}

bool ParentalGate::type_digit(int digit) {
    if (!open_ || digit < 0 || digit > 9) return false;
    if (int(typed_.size()) < kAnswerDigits) typed_ += char('0' + digit);
    show_typed();
    return true;
}

bool ParentalGate::clear() {
    if (!open_) return false;
    typed_.clear();
    show_typed();
    return true;
}

bool ParentalGate::submit() {
    if (!open_) return false;
    // Compared as text, so an empty or short entry counts as a wrong answer and starts the
    // cooldown.
    finish(typed_ == std::to_string(answer_));
    return true;
}

bool ParentalGate::close() {
    if (!open_) return false;
    // Giving up costs the same as a wrong sum: it adds a failure and shuts the gate for a while.
    finish(false);
    return true;
}

bool ParentalGate::answer(bool right) {
    if (!open_) return false;
    // Digits typed earlier would take up places. The wrong number is at most 199, so it still fits
    // in three digits.
    clear();
    for (char c : std::to_string(right ? answer_ : answer_ + 1)) type_digit(c - '0');
    return submit();
}

void ParentalGate::finish(bool right) {
    open_ = false;
    overlay::close(e_, root_);
    typed_text_ = {};
    if (right) {
        failures_ = 0;
        shut_until_ = -1;
    } else {
        ++failures_;
        double wait = kFirstCooldown;
        // The wait runs 5, 10, 20, 40 and then 80, which the min below cuts to 60. The loop stops
        // there, so a long row of failures cannot overflow it.
        for (int i = 1; i < failures_ && wait < kLongestCooldown; ++i) wait *= 2;
        shut_until_ = e_.time() + std::min(wait, kLongestCooldown);
    }
    e_.emit("gate", right ? "right" : "wrong");
    // The callback may call open() again, which stores a new done_, so the old one is moved out
    // first. open_ and the cooldown are already settled for the same reason.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(right);
}

void ParentalGate::restore() {
    // root_ tests false once its object is gone, while terms_, purpose_ and typed_ survive, so the
    // same sum returns and the callback keeps waiting.
    if (open_ && !root_) build();
}

void ParentalGate::dismiss() {
    open_ = false;
    done_ = nullptr;
    typed_text_ = {};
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
    // The lambda copies url and done because the answer usually comes after this call has
    // returned, and done is still needed below if the request is dropped.
    bool asked = gate_.open(
        [this, url, done](bool passed) {
            if (passed) launch(url);
            if (done) done(passed);
        },
        purpose_of(url));
    // The gate never calls back for a dropped request, so the caller is told here; otherwise the
    // lambda does it, and done runs once.
    if (!asked && done) done(false);
}

std::string Links::purpose_of(const std::string& url) const {
    const LinkSettings& l = settings_.links;
    auto starts = [&](const std::string& prefix) {
        // An empty prefix matches every address, which would label them all as rating the game.
        return !prefix.empty() && url.rfind(prefix, 0) == 0;
    };
    if (url == l.StorePageUrlA || url == l.StorePageUrlB || starts(l.StoreDetailsUrlPrefix) ||
        (!settings_.rating.store_url.empty() && url == settings_.rating.store_url))
        return ParentalGate::kRating;
    return ParentalGate::kWebPage;
}

void Links::launch(const std::string& url) {
    e_.emit("url", url);
    if (opener) opener(url);
}

}  // namespace sk
