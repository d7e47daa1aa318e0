// The platform services: parental gate and links, alert and rating dialogs, and the house-ad
// service with its late events, banners, full-screen ads and consent.

#include "platform/services/services.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>

#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace sk {
namespace {

// Counts exact matches of a whole event line, so an event that carries arguments has to be given
// in full; events_of below is the helper that matches by kind.
int count_of(const std::vector<std::string>& v, const std::string& x) {
    return int(std::count(v.begin(), v.end(), x));
}

// The fixture keeps one engine for the whole test and lets make() replace the services on it.
// Whatever the engine holds, such as prefs and the recorded events, carries over from one make()
// to the next. That lets repeated make() calls play the part of several launches, and it is why
// tests that loop clear the events or delete keys first.
class ServicesTest : public ::testing::Test {
protected:
    void make(Settings s = {}) {
        // The old services are destroyed before the new ones are built. The assignment alone would
        // construct the new object first, leaving two sets of services on the same engine for a
        // moment.
        svc.reset();
        svc = std::make_unique<Services>(t.e, std::move(s));
    }

    /// Presses and releases the pointer on an object, as a finger would.
    void tap(const std::string& name) {
        // The position is looked up at the moment of the tap. The ASSERT returns only from this
        // helper, so after a failed lookup the test itself runs on.
        Obj o = t.obj(name);
        ASSERT_TRUE(o) << "no object " << name;
        tap_at(o.position());
    }
    void tap_at(Vec3 p) {
        // A frame runs after the press and another after the release, so every tap moves the
        // engine on by two frames. Tests that count frames have to compare absolute frame numbers
        // to allow for this.
        t.pointer_down(p);
        t.frames(1);
        t.pointer_up();
        t.frames(1);
    }

    bool has_event(const std::string& ev) const {
        return std::find(t.events.begin(), t.events.end(), ev) != t.events.end();
    }
    std::vector<std::string> events_of(const std::string& kind) const {
        std::vector<std::string> out;
        for (auto& ev : t.events)
            if (ev.rfind(kind + " ", 0) == 0) out.push_back(ev.substr(kind.size() + 1));
        return out;
    }

    // Services are built on t.e, and members are destroyed in reverse order, so declaring the
    // engine first makes the services go before it.
    test::TestEngine t;
    std::unique_ptr<Services> svc;
};

// --- gate and links --------------------------------------------------------------------------

TEST_F(ServicesTest, GateOpensTheLinkOnlyAfterTheRightAnswer) {
    struct Case {
        bool right;
        bool opened;
        const char* gate_line;
    };
    for (Case c : {Case{true, true, "gate right"}, Case{false, false, "gate wrong"}}) {
        SCOPED_TRACE(c.right ? "right" : "wrong");
        // Events stay with the engine when the services are replaced. Without this, the address
        // opened in the first pass would still be listed when the wrong answer is checked.
        t.events.clear();
        make();
        std::vector<std::string> handed;
        // The opener receives the address that is really handed on, while the "url" event is only
        // the trace of it. Comparing the two lists later shows that both carry the same address
        // exactly once.
        svc->links.opener = [&](const std::string& u) { handed.push_back(u); };
        svc->links.open(svc->settings.links.MakerPageUrl);
        t.frames(1);
        ASSERT_TRUE(svc->gate.is_open());
        EXPECT_TRUE(t.obj("ParentalGate"));
        EXPECT_TRUE(events_of("url").empty()) << "nothing opens before the answer";
        // answer() reports whether a gate was open to take the answer, not whether the answer was
        // right: it returns true in the wrong case too, and false in the last check of the loop,
        // where no gate is left.
        EXPECT_TRUE(svc->gate.answer(c.right));
        t.frames(1);
        EXPECT_FALSE(svc->gate.is_open());
        EXPECT_FALSE(t.obj("ParentalGate")) << "the gate closes after any answer";
        EXPECT_TRUE(has_event("gate open"));
        EXPECT_TRUE(has_event(c.gate_line));
        auto urls = events_of("url");
        if (c.opened) {
            EXPECT_EQ(urls, std::vector<std::string>{svc->settings.links.MakerPageUrl});
            EXPECT_EQ(handed, urls);
        } else {
            EXPECT_TRUE(urls.empty());
            EXPECT_TRUE(handed.empty());
        }
        EXPECT_FALSE(svc->gate.answer(true)) << "no gate is open any more";
    }
}

/// The value of a number the gate wrote in words ("fifty-eight"); -1 when it is none.
int word_value(const std::string& word) {
    // Inverts number_word by trying every value it might have been given. A word that matches
    // nothing yields -1, which then fails the check that each number is over fifty.
    for (int n = 0; n <= 99; ++n)
        if (ParentalGate::number_word(n) == word) return n;
    return -1;
}

TEST_F(ServicesTest, GatePadTypesTheSumInWordsAndTheSceneBelowGetsNoPress) {
    make();
    int scene_clicks = 0;
    // A clickable object of the scene, built by hand with its own sprite, collider and button. Its
    // counter is read again after the whole keypad sequence, so a key press that also reached it
    // would show up as a click.
    Obj under = t.e.create("SceneButton");
    under.set_position({0, -0.55f, 0});
    under.add_collider().size = {6, 6};
    under.data()->sprite = std::make_unique<Sprite>();
    under.data()->sprite->order = 10;
    under.data()->button = std::make_unique<Button>();
    under.data()->button->on_click_fns.push_back([&] { ++scene_clicks; });

    svc->links.open("https://example.org/a");
    t.frames(1);
    // The question is a sum of two numbers over fifty in words: its answer has three digits.
    const std::string q = svc->gate.question();
    // The two numbers are cut out around " plus ", which is six characters long. For "fifty-eight
    // plus sixty-one", plus is 11: the first 11 characters give 58, the text from 17 on gives 61,
    // and the correct answer must be 119.
    size_t plus = q.find(" plus ");
    ASSERT_NE(plus, std::string::npos) << q;
    int a = word_value(q.substr(0, plus)), b = word_value(q.substr(plus + 6));
    // Both bounds are needed for the three-digit answer. The smallest sum is 51 + 51 = 102, and as
    // word_value only knows numbers up to 99 the largest is 198.
    EXPECT_GT(a, 50);
    EXPECT_GT(b, 50);
    EXPECT_EQ(a + b, svc->gate.correct_answer());

    // A press on the shade beside the panel: the scene's button lies below and gets nothing.
    tap_at({2.85f, -4.8f, 0});
    EXPECT_EQ(scene_clicks, 0);
    EXPECT_TRUE(svc->gate.is_open());

    // A typo, cleared, then the answer; a fourth digit is not taken.
    tap("GateKey9");
    tap("GateKeyClear");
    EXPECT_EQ(svc->gate.typed(), "");
    const std::string answer = std::to_string(svc->gate.correct_answer());
    // For an answer of 119 this taps 1, 1, 9 and 7, and the typed text has to stay "119". If the
    // extra digit pushed out an older one or was added, the comparison below would fail.
    for (char c : answer + "7") tap(std::string("GateKey") + c);
    EXPECT_EQ(svc->gate.typed(), answer);
    EXPECT_TRUE(events_of("url").empty()) << "nothing before OK";
    tap("GateKeyOk");
    EXPECT_FALSE(svc->gate.is_open());
    EXPECT_EQ(events_of("url"), std::vector<std::string>{"https://example.org/a"});
    EXPECT_EQ(scene_clicks, 0);
}

// links.open works out the purpose from the address it is given: the store addresses ask for a
// rating, the privacy page is an ordinary web page. The consent case passes its purpose to the
// gate directly, with an empty callback.
TEST_F(ServicesTest, GateSaysWhatItGuards) {
    struct Case {
        const char* what;
        std::function<void(Services&)> ask;
        const char* purpose;
    } cases[] = {
        {"privacy page", [](Services& s) { s.links.open(s.settings.links.PrivacyPolicyUrl); },
         ParentalGate::kWebPage},
        {"store page", [](Services& s) { s.links.open(s.settings.links.StorePageUrlB); },
         ParentalGate::kRating},
        {"store details",
         [](Services& s) {
             // This is the address the rating dialog opens after a right answer, put together from
             // a prefix and the package identifier, so the purpose has to be recognised for a
             // built address as well as for a fixed one.
             s.links.open(s.settings.links.StoreDetailsUrlPrefix + s.settings.package_identifier);
         },
         ParentalGate::kRating},
        {"consent", [](Services& s) { s.gate.open({}, ParentalGate::kAdSettings); },
         ParentalGate::kAdSettings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make();
        c.ask(*svc);
        t.frames(1);
        ASSERT_TRUE(svc->gate.is_open());
        EXPECT_EQ(svc->gate.purpose(), c.purpose);
        std::string shown;
        // The purpose may be wrapped over several numbered text objects, and those that do not
        // exist are skipped. A space is added after each line so that a phrase broken at the wrap
        // reads as one again before it is searched for.
        for (int line = 0; line < 4; ++line)
            if (Obj o = t.obj("ParentalGatePurpose" + std::to_string(line)))
                shown += o.text().text + " ";
        EXPECT_NE(shown.find(c.purpose), std::string::npos) << shown;
        svc->gate.dismiss();
    }
}

TEST_F(ServicesTest, GateAsksSomethingNewEachTimeAndASeedRepeatsIt) {
    // Each call builds new services, which stands for a new launch, and collects eight questions
    // in a row. A seed has to be set before the first open(), since that is where a question is
    // made.
    auto questions = [&](std::optional<uint32_t> seed) {
        make();
        if (seed) svc->gate.seed(*seed);
        std::vector<std::string> out;
        for (int i = 0; i < 8; ++i) {
            svc->gate.open({});
            out.push_back(svc->gate.question());
            // A right answer closes the gate without a waiting time. After a wrong one the next
            // open() would be refused and the loop would not get a new question.
            svc->gate.answer(true);
        }
        return out;
    };
    auto first = questions(std::nullopt);
    std::set<std::string> distinct(first.begin(), first.end());
    // The numbers are drawn at random, so a repeat among eight questions is allowed: six different
    // ones are enough to pass.
    EXPECT_GE(distinct.size(), 6u) << "a new question every time";
    EXPECT_NE(questions(std::nullopt), first) << "seeded from the clock: each launch differs";
    EXPECT_EQ(questions(7u), questions(7u)) << "a seed makes the run repeatable";
}

TEST_F(ServicesTest, GateShutsForLongerAfterEachWrongAnswer) {
    make();
    // The shut times after the 1st to 6th wrong answer in a row, then a right one starts over.
    const double want[] = {5, 10, 20, 40, 60, 60};
    // The wait doubles from 5 seconds and is capped at 60, as the fifth wrong answer would
    // otherwise cost 80. Each turn of the loop adds one more failure to the same unbroken row, so
    // the order of the values matters.
    for (double wait : want) {
        SCOPED_TRACE(wait);
        ASSERT_TRUE(svc->gate.open({}));
        svc->gate.answer(false);
        EXPECT_NEAR(svc->gate.cooldown_left(), wait, 1e-9);
        EXPECT_FALSE(svc->gate.open({})) << "shut right after the wrong answer";
        // The wait is split to test both sides of its end: for the first wrong answer, open() is
        // still refused at 4.5 seconds and the time left is exactly 0 at 5. The two refused
        // requests in between must not lengthen the wait, or the last check would fail.
        t.seconds(wait - 0.5);
        bool called = false;
        EXPECT_FALSE(svc->gate.open([&](bool) { called = true; })) << "still shut";
        EXPECT_FALSE(called) << "a dropped request never answers";
        EXPECT_FALSE(svc->gate.is_open());
        t.seconds(0.5);
        EXPECT_EQ(svc->gate.cooldown_left(), 0);
    }
    // After six failures a right answer has to clear the count. The close() that follows then
    // costs 5 seconds as a first failure does, not the 60 that a seventh in a row would.
    ASSERT_TRUE(svc->gate.open({}));
    svc->gate.answer(true);
    EXPECT_EQ(svc->gate.failures(), 0);
    ASSERT_TRUE(svc->gate.open({}));
    svc->gate.close();  // the close button counts as a wrong answer
    EXPECT_NEAR(svc->gate.cooldown_left(), 5, 1e-9);
    // Six wrong answers from the loop and one from the close button; the refused requests leave no
    // such event.
    EXPECT_EQ(count_of(t.events, "gate wrong"), 7);
}

TEST_F(ServicesTest, RandomTappingPassesTheGateFarLessThanOnceInAThousandTries) {
    // A child who cannot read hits the gate's keys at random, a tap at a time, until the gate
    // closes (OK with whatever was typed, or the close button). Every tap goes through the
    // engine's pointer, as a finger's would.
    make();
    // The gate and the tapping child both have fixed seeds, so a run repeats itself on the same
    // standard library. The standard fixes the output of mt19937 but not how
    // uniform_int_distribution uses it, so the exact count of passes may differ elsewhere.
    svc->gate.seed(20261225u);
    std::mt19937 child(424242u);
    // With the ten digits added below there are 13 targets, each equally likely, and only OK and
    // the close button can end an attempt.
    std::vector<std::string> keys{"GateKeyClear", "GateKeyOk", "ParentalGateClose"};
    for (int d = 0; d <= 9; ++d) keys.push_back("GateKey" + std::to_string(d));
    constexpr int kAttempts = 10000;
    int passed = 0, taps = 0;
    for (int i = 0; i < kAttempts; ++i) {
        // The callback writes to this local through a reference, which holds because the loop
        // below does not leave the attempt until the gate has closed. If the gate is closed
        // without a right answer, the value stays false or is set to it.
        bool right = false;
        ASSERT_TRUE(svc->gate.open([&](bool ok) { right = ok; })) << "attempt " << i;
        t.frames(1);  // the panel is built: its keys take presses
        while (svc->gate.is_open()) {
            std::uniform_int_distribution<size_t> pick(0, keys.size() - 1);
            tap(keys[pick(child)]);
            ++taps;
        }
        // The bool counts as 0 or 1.
        passed += right;
        // Wrong answers in a row soon reach the 60 second wait, which would be 3,600 ordinary
        // frames for each attempt. One long frame passes it at once, and the extra millisecond
        // puts the clock just beyond the end of the wait, so that the next open() is accepted.
        t.e.frame(svc->gate.cooldown_left() + 0.001);  // one long frame: the gate opens again
        svc->gate.dismiss();
    }
    std::cout << "random tapping: " << passed << " passes in " << kAttempts << " attempts (" << taps
              << " taps)\n";
    // Multiplying instead of dividing keeps the comparison in whole numbers: with 10,000 attempts
    // up to 10 passes are accepted and 11 fail.
    EXPECT_LE(passed * 1000, kAttempts) << "at most 1 in 1,000";
}

TEST_F(ServicesTest, GateSwitchedOffOpensLinksAtOnce) {
    Settings s;
    // With the switch off, links.open hands the address on within the call itself, which is why no
    // frame is run before the checks. The gate must not even leave an event.
    s.parental_gate = false;
    make(s);
    svc->links.open(svc->settings.links.PrivacyPolicyUrl);
    EXPECT_FALSE(svc->gate.is_open());
    EXPECT_EQ(events_of("url"), std::vector<std::string>{s.links.PrivacyPolicyUrl});
    EXPECT_TRUE(events_of("gate").empty());
}

// --- alert ------------------------------------------------------------------------------------

TEST_F(ServicesTest, AlertShowsTracesAndClosesOnItsButtonInTurn) {
    make();
    int closed = 0;
    // The first alert brings a callback that runs when it is closed, the second has none. Both are
    // requested before any frame runs, so the second has to be queued rather than replace the
    // first.
    svc->alert.show("GDPR Ads Consent", "GDPR Ads Consent Has Been Revoked", "Ok",
                    [&] { ++closed; });
    svc->alert.show("Second", "Waits its turn", "Fine");
    t.frames(1);
    // An alert is traced when it appears, not when it is requested: only the first is listed here,
    // and the second joins it once the first has been closed.
    EXPECT_EQ(
        events_of("dialog"),
        std::vector<std::string>{"GDPR Ads Consent | GDPR Ads Consent Has Been Revoked | Ok"});
    EXPECT_EQ(t.obj("AlertDialogButtonLabel").text().text, "Ok");
    tap("AlertDialogButton");
    EXPECT_EQ(closed, 1);
    // The queued alert takes over during the two frames of the tap that closed the first, with no
    // further call needed.
    ASSERT_TRUE(svc->alert.is_open());
    EXPECT_EQ(svc->alert.title(), "Second");
    EXPECT_EQ(t.obj("AlertDialogButtonLabel").text().text, "Fine");
    tap("AlertDialogButton");
    EXPECT_FALSE(svc->alert.is_open());
    EXPECT_FALSE(t.obj("AlertDialog"));
    EXPECT_EQ(events_of("dialog").size(), 2u);
}

TEST_F(ServicesTest, AlertFromSceneDataShowsAtStartOrWhenCalled) {
    make();
    // The first object shows its alert by itself because of on_start and leaves its button label
    // out, which gives "OK". The second has no on_start, so it stays silent until its Show method
    // is called.
    t.load_json(R"({"name": "AlertScene", "objects": [
        {"name": "hello", "behaviours": [{"class": "SystemAlert", "fields":
            {"title": "Hello", "message": "A long message that the panel wraps onto more lines than one, four in all",
             "on_start": true}}]},
        {"name": "later", "behaviours": [{"class": "SystemAlert", "fields":
            {"title": "Later", "message": "Asked for", "button": "Fine"}}]}]})");
    t.frames(1);
    EXPECT_EQ(events_of("dialog"),
              std::vector<std::string>{"Hello | A long message that the panel wraps onto more "
                                       "lines than one, four in all | OK"});
    // The wrapped message stays between the title and the button.
    float title_y = t.obj("AlertDialogTitle").position().y;
    float button_y = t.obj("AlertDialogButton").position().y;
    for (int i = 0; Obj line = t.obj("AlertDialogMessage" + std::to_string(i)); ++i) {
        EXPECT_LT(line.position().y, title_y - 0.3f) << i;
        EXPECT_GT(line.position().y, button_y + 0.5f) << i;
    }
    ASSERT_TRUE(t.obj("AlertDialogMessage3")) << "the message takes four lines";
    tap("AlertDialogButton");
    // Calls the behaviour by object, class and method name, the way scene data names it, so the
    // test does not need the behaviour's type.
    t.e.call(Binding{"later", "SystemAlert", "Show", {}, {}});
    EXPECT_EQ(svc->alert.title(), "Later");

    // The behaviour stays in the scene after the services are gone. Calling it then has to end in
    // a logged error, not in the use of a dialog that no longer exists.
    svc.reset();
    t.e.call(Binding{"later", "SystemAlert", "Show", {}, {}});
    EXPECT_TRUE(t.errored("SystemAlert: no dialogs"));
}

// --- rating dialog ----------------------------------------------------------------------------

TEST_F(ServicesTest, TheDialogsButtonsAreBigEnoughForAFingerAndApart) {
    make();
    // All three dialogs are opened together, so their buttons can be measured in one pass. Nothing
    // is tapped here; only positions and collider sizes are read.
    svc->alert.show("Title", "A message", "Ok");
    svc->rating.show();
    svc->ads.load_consent_dialog();
    // The consent dialog can be shown only after its load event, which arrives on a later frame.
    t.frames(10);
    svc->ads.show_consent_dialog();
    svc->gate.answer(true);  // the grown-up's question first
    t.frames(1);
    std::vector<Rect> boxes;
    for (const char* name :
         {"AlertDialogButton", "RatingDialogRate", "RatingDialogLater", "RatingDialogNoThanks",
          "ConsentDialogAgree", "ConsentDialogDecline"}) {
        SCOPED_TRACE(name);
        Obj b = t.obj(name);
        ASSERT_TRUE(b && b.has(Component::Collider));
        // The collider is what takes the press, so its size is measured and not that of the
        // picture. The shorter side has to reach 0.8, as a long but thin button would be just as
        // hard to hit.
        const Vec2 size = b.collider().size;
        EXPECT_GE(std::min(size.x, size.y), 0.8f);
        const Vec3 c = b.position();
        // Boxes are stored in the order of the names: 0 is the alert, 1 to 3 the rating dialog, 4
        // and 5 the consent dialog. The ranges used below rely on this order, and the ASSERT above
        // ends the test before a missing button could shift it.
        boxes.push_back(
            {{c.x - size.x / 2, c.y - size.y / 2}, {c.x + size.x / 2, c.y + size.y / 2}});
    }
    // The rating dialog's three, and the consent dialog's two: each at least 0.1 from the others
    // of its dialog.
    const std::pair<size_t, size_t> dialogs[] = {{1, 4}, {4, 6}};
    // Each pair is a first index and an end index that is not included. Buttons are compared only
    // within one dialog, because the dialogs are open on top of each other and their buttons may
    // overlap.
    for (auto [from, to] : dialogs)
        for (size_t i = from; i < to; ++i)
            for (size_t j = i + 1; j < to; ++j) {
                // The gap on each axis is positive when the boxes are apart and negative when they
                // overlap, and being apart on one axis is enough. Boxes from 0 to 1 and from 1.2
                // to 2.2 in x, at the same height of 1, give 0.2 in x and -1 in y, so the gap is
                // 0.2.
                const float gap = std::max(
                    std::max(boxes[j].min.x - boxes[i].max.x, boxes[i].min.x - boxes[j].max.x),
                    std::max(boxes[j].min.y - boxes[i].max.y, boxes[i].min.y - boxes[j].max.y));
                // The small allowance absorbs float rounding when a layout places its buttons
                // exactly 0.1 apart.
                EXPECT_GE(gap, 0.1f - 1e-4f) << i << " and " << j;
            }
}

// A delegate that records the order of its calls and answers as told. The dialog pointer has to be
// set before the first show(), because OnBeforeShowingRateMyAppDialog uses it without a check.
struct Delegate : RateMyAppDelegate {
    RatingDialog* dialog = nullptr;
    bool allow = true;
    std::vector<std::string> calls;
    bool open_during_before = false;
    bool CanShowRateMyAppDialog() override {
        calls.push_back("CanShow");
        return allow;
    }
    void OnBeforeShowingRateMyAppDialog() override {
        calls.push_back("OnBefore");
        open_during_before = dialog->is_open();
        // Changing the message at the last moment checks that the dialog reads its settings after
        // this call. If it had copied them earlier, the default text would appear.
        dialog->settings().message = "My own localised message";
    }
};

TEST_F(ServicesTest, RatingDialogAsksItsDelegateFirst) {
    for (bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "allowed" : "refused");
        t.events.clear();
        make();
        Delegate d;
        d.dialog = &svc->rating;
        d.allow = allow;
        svc->rating.set_delegate(&d);
        // show() returns whether the dialog was opened, so a refusal by the delegate comes back to
        // the caller as false.
        EXPECT_EQ(svc->rating.show(), allow);
        t.frames(1);
        EXPECT_EQ(svc->rating.is_open(), allow);
        EXPECT_EQ(bool(t.obj("RatingDialog")), allow);
        if (!allow) {
            EXPECT_EQ(d.calls, std::vector<std::string>{"CanShow"});
            EXPECT_TRUE(events_of("dialog").empty());
            continue;
        }
        EXPECT_EQ(d.calls, (std::vector<std::string>{"CanShow", "OnBefore"}));
        EXPECT_FALSE(d.open_during_before) << "OnBefore comes just before the dialog appears";
        auto dialogs = events_of("dialog");
        ASSERT_EQ(dialogs.size(), 1u);
        // The trace separates its fields with bars. Searching with a bar on both sides makes sure
        // that the new text is the whole message field and not just a part of it.
        EXPECT_NE(dialogs[0].find("| My own localised message |"), std::string::npos) << dialogs[0];
        EXPECT_EQ(t.obj("RatingDialogMessage0").text().text, "My own localised message");
        svc->rating.clear_delegate(&d);
    }
}

TEST_F(ServicesTest, RatingDialogFollowsItsOwnRules) {
    Settings s;
    // An offer needs at least three launches and 24 hours since the last one. The values are set
    // here so that the test does not depend on the defaults.
    s.rating.launches_before_prompt = 3;
    s.rating.hours_between_prompts = 24;
    int64_t now = 1'700'000'000;
    // A launch is a new set of services on the same engine. The clock belongs to the rating
    // dialog, so it has to be put back after each make(); it reads now by reference, so moving now
    // also moves time for services that are already running.
    auto launch = [&] {
        make(s);
        svc->rating.now_seconds = [&] { return now; };
    };
    launch();
    launch();
    // The count survives although the services were replaced, which shows that it is stored
    // outside them.
    EXPECT_EQ(svc->rating.launches(), 2);
    EXPECT_FALSE(svc->rating.offer()) << "too few launches";
    launch();
    EXPECT_TRUE(svc->rating.offer());
    svc->rating.later();
    EXPECT_FALSE(svc->rating.is_open());
    // 23 hours after the first offer the dialog still refuses. The two hours added below make it
    // 25, and the same launch may then offer again.
    now += 23 * 3600;
    launch();
    EXPECT_FALSE(svc->rating.offer()) << "at most once a day";
    now += 2 * 3600;
    EXPECT_TRUE(svc->rating.offer());

    // Rate: through the gate; a wrong answer counts as "later", the right one ends the asking.
    svc->rating.rate();
    // rate() does not open the store page itself but asks the gate first. Its answer then decides
    // between opening the page and counting the attempt as "later".
    ASSERT_TRUE(svc->gate.is_open());
    svc->gate.answer(false);
    EXPECT_TRUE(events_of("url").empty());
    // Two clocks run in this test: the gate's wait follows engine time, the rating dialog's
    // interval follows now. Both have to be moved on, or either the next offer or the next gate
    // would be refused.
    t.seconds(svc->gate.cooldown_left());  // the gate is shut for a while after a wrong answer
    now += 25 * 3600;
    EXPECT_TRUE(svc->rating.offer());
    svc->rating.rate();
    svc->gate.answer(true);
    EXPECT_EQ(events_of("url"),
              std::vector<std::string>{s.links.StoreDetailsUrlPrefix + s.package_identifier});
    now += 100 * 24 * 3600;
    launch();
    EXPECT_FALSE(svc->rating.offer()) << "never again after a rating";

    // "No thanks" ends it too.
    t.e.prefs->delete_key(RatingDialog::kDoneKey);
    // Deleting the key takes back the finished state left by the rating. Launches and hours are
    // already sufficient, so the dialog asks again, and "No thanks" can be tested from there.
    EXPECT_TRUE(svc->rating.offer());
    t.frames(1);
    tap("RatingDialogNoThanks");
    EXPECT_FALSE(svc->rating.is_open());
    now += 100 * 24 * 3600;
    EXPECT_FALSE(svc->rating.offer());
}

TEST_F(ServicesTest, RatingDialogIsOfferedWhenItsSceneLoads) {
    Settings s;
    // One launch is enough here, so the single make() meets the rule and only the name of the
    // scene decides whether the dialog is offered.
    s.rating.launches_before_prompt = 1;
    s.rating.offer_in_scenes = {"RateHere"};
    make(s);
    Delegate d;
    d.dialog = &svc->rating;
    svc->rating.set_delegate(&d);
    t.load_json(R"({"name": "Elsewhere", "objects": []})");
    EXPECT_FALSE(svc->rating.is_open());
    t.load_json(R"({"name": "RateHere", "objects": []})");
    EXPECT_TRUE(svc->rating.is_open());
    // An offer made by a scene load passes through the delegate just as a direct show() does.
    // Loading the other scene first has not asked it at all.
    EXPECT_EQ(d.calls, (std::vector<std::string>{"CanShow", "OnBefore"}));
    t.load_json(R"({"name": "Elsewhere", "objects": []})");
    EXPECT_TRUE(t.obj("RatingDialog")) << "an open dialog outlives a scene load";
    // The delegate is a local while the services belong to the fixture and live longer, so the
    // pointer is taken back before it dangles.
    svc->rating.clear_delegate(&d);
}

// --- house ads: events --------------------------------------------------------------------------

/// Records every event as "NAME args" with the frame it arrived in.
struct Recorder {
    // Events in the order they arrived, each with its frame number. Most tests compare only the
    // names; the one about delays needs the frames too.
    std::vector<std::pair<std::string, int64_t>> seen;
    // The callbacks refer to this recorder and to the engine. Neither may be moved or destroyed
    // while events can still arrive.
    AdListener listener(Engine& e) {
        AdListener l;
        auto rec = [this, &e](std::string s) { seen.emplace_back(std::move(s), e.frame_count()); };
        l.on_sdk_initialized = [rec](const std::string& u) { rec("initialized " + u); };
        l.on_ad_loaded = [rec](const std::string& u, int h) {
            rec("banner loaded " + u + " " + std::to_string(h));
        };
        l.on_ad_failed = [rec](const std::string& u, const std::string& m) {
            // A failure text is reduced to whether there is one. Tests then do not depend on its
            // wording but still notice an empty message.
            rec("banner failed " + u + (m.empty() ? "" : " with message"));
        };
        l.on_ad_clicked = [rec](const std::string& u) { rec("banner clicked " + u); };
        l.on_interstitial_loaded = [rec](const std::string& u) { rec("interstitial loaded " + u); };
        l.on_interstitial_failed = [rec](const std::string& u, const std::string& m) {
            rec("interstitial failed " + u + (m.empty() ? "" : " with message"));
        };
        l.on_interstitial_shown = [rec](const std::string& u) { rec("interstitial shown " + u); };
        l.on_interstitial_clicked = [rec](const std::string& u) {
            rec("interstitial clicked " + u);
        };
        l.on_interstitial_dismissed = [rec](const std::string& u) {
            rec("interstitial dismissed " + u);
        };
        l.on_interstitial_expired = [rec](const std::string& u) {
            rec("interstitial expired " + u);
        };
        l.on_rewarded_video_loaded = [rec](const std::string& u) { rec("rewarded loaded " + u); };
        l.on_rewarded_video_failed = [rec](const std::string& u, const std::string& m) {
            rec("rewarded failed " + u + (m.empty() ? "" : " with message"));
        };
        l.on_rewarded_video_shown = [rec](const std::string& u) { rec("rewarded shown " + u); };
        l.on_rewarded_video_failed_to_play = [rec](const std::string& u, const std::string&) {
            rec("rewarded failed to play " + u);
        };
        l.on_rewarded_video_received_reward = [rec](const std::string& u, const std::string& label,
                                                    float amount) {
            // The amount is cut to a whole number for a stable text, so a reward of 1.0 "star" for
            // unit r reads "rewarded reward r star 1".
            rec("rewarded reward " + u + " " + label + " " + std::to_string(int(amount)));
        };
        l.on_rewarded_video_closed = [rec](const std::string& u) { rec("rewarded closed " + u); };
        l.on_consent_dialog_loaded = [rec] { rec("consent dialog loaded"); };
        l.on_consent_dialog_failed = [rec](const std::string& m) {
            rec(std::string("consent dialog failed") + (m.empty() ? "" : " with message"));
        };
        l.on_consent_dialog_shown = [rec] { rec("consent dialog shown"); };
        l.on_consent_status_changed = [rec](ConsentStatus a, ConsentStatus b, bool personal) {
            rec(std::string("consent ") + to_string(a) + " -> " + to_string(b) +
                (personal ? " personal" : ""));
        };
        return l;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (auto& [s, f] : seen) n.push_back(s);
        return n;
    }
};

TEST_F(ServicesTest, AdEventsArriveOnALaterFrameInCallOrder) {
    // A delay of 1 is the smallest the settings accept, where delivery in the same frame would be
    // the likeliest mistake. A delay of 4 shows that the setting is followed and not just "the
    // next frame".
    for (int delay : {1, 4}) {
        SCOPED_TRACE("delay " + std::to_string(delay));
        Settings s;
        s.ads.event_delay_frames = delay;
        s.ads.gdpr_applies = RegulationAnswer::Yes;
        t.e.prefs->delete_key(HouseAds::kConsentKey);  // each pass starts with no answer
        make(s);
        Recorder r;
        svc->ads.subscribe(r.listener(t.e));
        int64_t call_frame = -1;
        // The calls come from inside a frame, after the services' own end-of-frame work, the
        // latest moment a frame could still deliver them.
        bool called = false;
        t.e.end_of_frame_hooks.push_back([&] {
            // The hook runs at the end of every frame, so this keeps the calls to the first one.
            // Repeated calls would add events and overwrite the frame number.
            if (called) return;
            called = true;
            call_frame = t.e.frame_count();
            auto& ads = svc->ads;
            ads.initialize("u0");
            ads.request_interstitial("i1");
            ads.create_banner("b1", 1);
            ads.load_consent_dialog();
            ads.grant_consent();
        });
        t.frames(1);
        ASSERT_EQ(call_frame, t.e.frame_count());
        // Nothing may arrive within the frame of the calls, so a caller can finish its own work
        // before any listener is told.
        EXPECT_TRUE(r.seen.empty());
        t.frames(delay + 2);
        // Five different kinds of event are expected in exactly the order of the calls, so they
        // have to share one queue order rather than be sorted by kind.
        EXPECT_EQ(r.names(),
                  (std::vector<std::string>{"initialized u0", "interstitial loaded i1",
                                            "banner loaded b1 50", "consent dialog loaded",
                                            "consent unknown -> consented personal"}));
        // Every event has the same due frame: with calls in frame 10 and a delay of 4, all five
        // arrive in frame 14, neither spread out nor early.
        for (auto& [name, frame] : r.seen) EXPECT_EQ(frame, call_frame + delay) << name;
        // The hook refers to locals of this pass and has to go before they do. It is the last one
        // in the list only as long as nothing else has been added since.
        t.e.end_of_frame_hooks.pop_back();
    }
}

TEST_F(ServicesTest, EveryAdRequestIsChildDirectedAndTraced) {
    make();
    auto& ads = svc->ads;
    ads.create_banner("b", 0);
    ads.request_interstitial("i", "", "");
    ads.request_rewarded_video("r", {}, "kids", "", 1.5, 2.5, "player");
    auto lines = events_of("ad");
    ASSERT_EQ(lines.size(), 3u);
    // The three kinds of request were made with different arguments, and the marks have to stand
    // in each line even though no caller asked for them.
    for (auto& l : lines)
        EXPECT_NE(l.find("child_directed=1 non_personalised=1"), std::string::npos) << l;
    EXPECT_EQ(lines[2],
              "request_rewarded_video \"r\" mediation_settings=none keywords=\"kids\" "
              "user_data_keywords=\"\" latitude=1.5 longitude=2.5 customer_id=\"player\" "
              "child_directed=1 non_personalised=1");
}

TEST_F(ServicesTest, FailingLoadsRaiseFailureEventsWithAMessage) {
    Settings s;
    s.ads.fail_ad_loads = true;
    make(s);
    Recorder r;
    svc->ads.subscribe(r.listener(t.e));
    svc->ads.create_banner("b", 1);
    svc->ads.request_interstitial("i");
    svc->ads.request_rewarded_video("r", {}, "", "", 0, 0, "");
    svc->ads.load_consent_dialog();
    // Failures are as late as successes: they too arrive on a later frame and in call order. Ten
    // frames leave room for the default delay.
    t.frames(10);
    EXPECT_EQ(r.names(),
              (std::vector<std::string>{
                  "banner failed b with message", "interstitial failed i with message",
                  "rewarded failed r with message", "consent dialog failed with message"}));
    // A failed load leaves nothing behind that could be shown by a later call.
    EXPECT_FALSE(svc->ads.banner_visible("b"));
    EXPECT_FALSE(svc->ads.interstitial_ready("i"));
    EXPECT_FALSE(svc->ads.consent_dialog_loaded());
}

TEST_F(ServicesTest, UnsubscribedListenerHearsNothing) {
    make();
    Recorder kept, dropped;
    svc->ads.subscribe(kept.listener(t.e));
    int id = svc->ads.subscribe(dropped.listener(t.e));
    svc->ads.initialize("u");
    // The listener leaves after the call but before its event is due. Delivery has to look at who
    // is subscribed when the event arrives, not at who was there when it was requested.
    svc->ads.unsubscribe(id);
    t.frames(10);
    EXPECT_EQ(kept.names(), std::vector<std::string>{"initialized u"});
    EXPECT_TRUE(dropped.seen.empty());
}

// --- house ads: banners
// ---------------------------------------------------------------------------

TEST_F(ServicesTest, BannerShowsOnceLoadedHidesShowsAndGoes) {
    make();
    auto& ads = svc->ads;
    ads.create_banner("b", 1);
    EXPECT_FALSE(ads.banner_visible("b")) << "nothing before the load event";
    t.frames(10);
    ASSERT_TRUE(ads.banner_visible("b"));
    // Hiding keeps the banner and remembers the choice. Creating the same unit again must not undo
    // it; only an explicit show does.
    ads.show_banner("b", false);
    EXPECT_FALSE(ads.banner_visible("b"));
    EXPECT_FALSE(t.obj("HouseAdBanner")) << "a hidden banner is not on screen";
    ads.create_banner("b", 1);
    t.frames(10);
    EXPECT_FALSE(ads.banner_visible("b")) << "creating again keeps it hidden";
    ads.show_banner("b", true);
    EXPECT_TRUE(ads.banner_visible("b"));
    t.load_json(R"({"name": "Next", "objects": []})");
    EXPECT_TRUE(ads.banner_visible("b")) << "banners outlive scene loads";
    ads.destroy_banner("b");
    // The object on screen is checked after a frame, since its removal need not be finished within
    // the call.
    t.frames(1);
    EXPECT_FALSE(ads.banner_exists("b"));
    EXPECT_FALSE(t.e.try_find("HouseAdBanner"));
}

TEST_F(ServicesTest, BannerSitsAtItsPosition) {
    struct Case {
        int position;
        // The expected side of the screen for each position. Positions 0 to 2 run from left to
        // right along the top, 3 is the centre, and 4 to 6 run along the bottom.
        int col, row;  // -1 left/bottom, 0 centre, 1 right/top
    };
    const Case cases[] = {{0, -1, 1},  {1, 0, 1},  {2, 1, 1}, {3, 0, 0},
                          {4, -1, -1}, {5, 0, -1}, {6, 1, -1}};
    make();
    Rect v = overlay::view(t.e);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        std::string unit = "b";
        unit += std::to_string(c.position);  // "b" + ... draws a false g++ 12 warning
        svc->ads.create_banner(unit, c.position);
        t.frames(10);
        Obj strip;
        // More than one object may carry this name, so the active one is taken as the banner on
        // screen.
        for (Obj o : t.e.find_all("HouseAdBanner"))
            if (o.active()) strip = o;
        ASSERT_TRUE(strip);
        Rect b = strip.child(0).bounds();
        // Compares one axis of the strip with the view. In a view from -3 to 3, a strip from 1 to
        // 3 touches the far edge and gives 1, and one from -1 to 1 has the same centre and gives
        // 0. A strip that fits neither gives 99, which no case expects. The near edge is tested
        // first, so a strip as wide as the view would give -1.
        auto side = [](float lo, float hi, float vlo, float vhi) {
            if (std::abs(lo - vlo) < 0.01f) return -1;
            if (std::abs(hi - vhi) < 0.01f) return 1;
            return std::abs((lo + hi) - (vlo + vhi)) < 0.01f ? 0 : 99;
        };
        EXPECT_EQ(side(b.min.x, b.max.x, v.min.x, v.max.x), c.col);
        EXPECT_EQ(side(b.min.y, b.max.y, v.min.y, v.max.y), c.row);
        // The banner is removed before the next position is tried, so only one strip can be active
        // in each pass.
        svc->ads.destroy_banner(unit);
        t.frames(1);
    }
    svc->ads.create_banner("b7", 7);
    t.frames(10);
    // 7 is the first number beyond the valid positions. The request is dropped, so even after the
    // frames a load takes there is no banner of that name.
    EXPECT_FALSE(svc->ads.banner_exists("b7"));
}

// --- house ads: full-screen ads ----------------------------------------------------------------

TEST_F(ServicesTest, InterstitialShowsWhenLoadedAndClosesOnItsButton) {
    for (double delay : {0.0, 2.0}) {
        SCOPED_TRACE("close delay " + std::to_string(delay));
        Settings s;
        s.ads.interstitial_close_delay = delay;
        make(s);
        Recorder r;
        svc->ads.subscribe(r.listener(t.e));
        auto& ads = svc->ads;
        // Showing an interstitial that is not loaded is silently ignored: the event list at the
        // end has no entry for it. The rewarded video differs here and reports a failure to play.
        ads.show_interstitial("i");
        t.frames(10);
        EXPECT_FALSE(ads.showing_interstitial()) << "nothing loaded, nothing shown";
        ads.request_interstitial("i");
        t.frames(10);
        ASSERT_TRUE(ads.interstitial_ready("i"));
        ads.show_interstitial("i");
        t.frames(10);
        ASSERT_TRUE(t.obj("HouseAdInterstitial"));
        // A tap on the body counts as a click but leaves the ad open, so the close button still
        // has to be used.
        tap("HouseAdPromotion");
        if (delay > 0) {
            // The button may already be there during the delay, but a press on it must have no
            // effect. With a delay of 0 this step is left out, and the first press closes.
            tap("HouseAdClose");
            EXPECT_TRUE(ads.showing_interstitial()) << "the close button waits its delay";
            t.seconds(delay);
        }
        tap("HouseAdClose");
        EXPECT_FALSE(ads.showing_interstitial());
        t.frames(10);
        EXPECT_FALSE(t.obj("HouseAdInterstitial"));
        // Showing uses up the loaded ad, so the unit has to be requested again before it can be
        // shown a second time.
        EXPECT_FALSE(ads.interstitial_ready("i")) << "a shown interstitial is used up";
        EXPECT_EQ(r.names(),
                  (std::vector<std::string>{"interstitial loaded i", "interstitial shown i",
                                            "interstitial clicked i", "interstitial dismissed i"}));
    }
}

/// Every object below root, root first.
std::vector<Obj> overlay_objects(Obj root) {
    // Walks the tree level by level, with the list serving as its own queue. It grows while it is
    // being read, so it is walked by index: an iterator could become invalid when push_back moves
    // the elements.
    std::vector<Obj> out{root};
    for (size_t i = 0; i < out.size(); ++i)
        for (int c = 0; c < out[i].child_count(); ++c) out.push_back(out[i].child(c));
    return out;
}

TEST_F(ServicesTest, InterstitialLooksLikeAnAdAndClosesItselfShowingTheTimeLeft) {
    for (double seconds : {5.0, 2.0}) {
        SCOPED_TRACE("closes after " + std::to_string(seconds));
        Settings s;
        // The setting is left alone when the wanted time is already the default, so such a pass
        // also tests the default value itself.
        if (seconds != Settings{}.ads.full_screen_seconds) s.ads.full_screen_seconds = seconds;
        make(s);
        Recorder r;
        svc->ads.subscribe(r.listener(t.e));
        svc->ads.request_interstitial("i");
        t.frames(10);
        svc->ads.show_interstitial("i");
        // The countdown is measured from this frame. All later checks use absolute frame numbers,
        // so the frames spent on taps do not shift the expected end.
        const int64_t shown_at = t.e.frame_count();
        t.frames(1);
        Obj root = t.obj("HouseAdInterstitial");
        ASSERT_TRUE(root);

        // Its own look: the small "Ad" mark, its own card and colours, and nothing of the
        // game's: no title, no text but the mark and the time, no game art but the close cross.
        EXPECT_EQ(t.obj("HouseAdMarkText").text().text, HouseAds::kAdMark);
        // Every object of the ad is checked, not just the known ones, so a text or picture added
        // later has to follow the rule too. A text passes as the mark or as a time such as "5 s",
        // a picture by the name of its file.
        for (Obj o : overlay_objects(root)) {
            SCOPED_TRACE(o.name());
            if (o.data()->text) {
                const std::string& words = o.data()->text->text;
                EXPECT_TRUE(words == HouseAds::kAdMark || words.find(" s") != std::string::npos)
                    << words;
            }
            if (o.data()->sprite && o.data()->sprite->sprites.size() > 0) {
                const std::string& file = o.data()->sprite->sprites.front().file;
                EXPECT_TRUE(file.rfind("services/ad_", 0) == 0 || file == "ui/close.svg" ||
                            file == "services/shade.svg")
                    << file;
            }
        }
        Obj close = t.obj("HouseAdClose");
        EXPECT_GE(close.data()->collider->size.x, 0.8f);
        EXPECT_GE(close.data()->collider->size.y, 0.8f);
        EXPECT_EQ(t.obj("HouseAdCloseTime").text().text, std::to_string(int(seconds)) + " s");

        // A tap on its body is a click event and nothing else.
        tap("HouseAdPromotion");
        EXPECT_TRUE(svc->ads.showing_interstitial());
        EXPECT_TRUE(events_of("url").empty());

        // The close button counts down; the ad goes by itself on the frame its time is up.
        while (t.e.frame_count() < shown_at + 60) t.frames(1);
        // 60 frames are one second, so the label has dropped by one: from "5 s" to "4 s", or from
        // "2 s" to "1 s".
        EXPECT_EQ(t.obj("HouseAdCloseTime").text().text, std::to_string(int(seconds) - 1) + " s");
        // 5 seconds end 300 frames after the ad was shown, 2 seconds 120 frames after. One frame
        // before that the ad is still open.
        const int64_t ends = shown_at + int64_t(seconds * 60);
        while (t.e.frame_count() < ends - 1) t.frames(1);
        EXPECT_TRUE(svc->ads.showing_interstitial());
        // The remaining time is rounded up: with a sixtieth of a second left the label still reads
        // "1 s", and "0 s" is not shown while the ad is open.
        EXPECT_EQ(t.obj("HouseAdCloseTime").text().text, "1 s");
        t.frames(1);
        EXPECT_FALSE(svc->ads.showing_interstitial());
        t.frames(10);
        EXPECT_FALSE(t.obj("HouseAdInterstitial"));
        EXPECT_EQ(r.names(),
                  (std::vector<std::string>{"interstitial loaded i", "interstitial shown i",
                                            "interstitial clicked i", "interstitial dismissed i"}));
    }
}

TEST_F(ServicesTest, BannerCarriesTheAdMarkAndNoWordsOfTheGame) {
    make();
    svc->ads.create_banner("b", 1);
    t.frames(10);
    Obj banner = t.obj("HouseAdBanner");
    ASSERT_TRUE(banner);
    std::vector<std::string> words;
    for (Obj o : overlay_objects(banner))
        if (o.data()->text) words.push_back(o.data()->text->text);
    // The whole list is compared, so any second text in the banner fails the test, even another ad
    // mark.
    EXPECT_EQ(words, std::vector<std::string>{HouseAds::kAdMark});
}

TEST_F(ServicesTest, TwoInterstitialsShowOneAfterTheOther) {
    make();
    auto& ads = svc->ads;
    ads.request_interstitial("a");
    ads.request_interstitial("b");
    t.frames(10);
    ads.show_interstitial("a");
    // The second request is made while the first ad is open. It has to wait its turn without
    // replacing the first or being dropped.
    ads.show_interstitial("b");
    EXPECT_EQ(ads.showing_ad_unit(), "a");
    EXPECT_TRUE(ads.close_full_screen());
    // The waiting ad takes over within the closing call: no frame is run between the two checks.
    EXPECT_EQ(ads.showing_ad_unit(), "b");
    EXPECT_TRUE(ads.close_full_screen());
    EXPECT_FALSE(ads.showing_interstitial());
}

TEST_F(ServicesTest, LoadedInterstitialExpires) {
    Settings s;
    s.ads.expiry_seconds = 2;
    make(s);
    Recorder r;
    svc->ads.subscribe(r.listener(t.e));
    svc->ads.request_interstitial("i");
    t.frames(10);
    ASSERT_TRUE(svc->ads.interstitial_ready("i"));
    // The 2 seconds count from loading, and the ten frames above have used only a small part of
    // them. Once the time is up the ad is gone by itself and its listener is told, without anyone
    // having tried to show it.
    t.seconds(2.5);
    EXPECT_FALSE(svc->ads.interstitial_ready("i"));
    EXPECT_EQ(r.names(),
              (std::vector<std::string>{"interstitial loaded i", "interstitial expired i"}));
}

TEST_F(ServicesTest, RewardedVideoCountsDownRewardsThenCloses) {
    Settings s;
    s.ads.rewarded_seconds = 3;
    make(s);
    Recorder r;
    svc->ads.subscribe(r.listener(t.e));
    auto& ads = svc->ads;
    // Nothing has been requested yet, so this call leads to the "failed to play" event that opens
    // the expected list.
    ads.show_rewarded_video("r");
    ads.request_rewarded_video("r", {}, "", "", 0, 0, "");
    t.frames(10);
    ads.show_rewarded_video("r");
    ASSERT_TRUE(ads.showing_rewarded_video());
    t.frames(10);
    // After ten frames about 2.8 seconds are left, and the countdown, rounded up, still shows 3.
    EXPECT_EQ(t.obj("HouseAdCountdown").text().text, "3");
    // close_full_screen() returns false and changes nothing while the reward is outstanding. For
    // an interstitial the same call returns true.
    EXPECT_FALSE(ads.close_full_screen()) << "no closing before the reward";
    t.seconds(3);
    EXPECT_TRUE(t.obj("HouseAdClose").active());
    tap("HouseAdClose");
    EXPECT_FALSE(ads.showing_rewarded_video());
    t.frames(10);
    EXPECT_EQ(r.names(), (std::vector<std::string>{"rewarded failed to play r", "rewarded loaded r",
                                                   "rewarded shown r", "rewarded reward r star 1",
                                                   "rewarded closed r"}));

    // Left alone, it closes itself its full-screen time after the reward.
    ads.request_rewarded_video("r", {}, "", "", 0, 0, "");
    t.frames(10);
    ads.show_rewarded_video("r");
    const int64_t shown_at = t.e.frame_count();
    // Two times follow each other here: 3 seconds until the reward, then the full-screen time
    // during which the ad may be closed. With a full-screen time of 5 seconds that makes 480
    // frames.
    const int64_t ends = shown_at + int64_t((3 + s.ads.full_screen_seconds) * 60);
    while (t.e.frame_count() < ends - 1) t.frames(1);
    EXPECT_TRUE(ads.showing_rewarded_video());
    EXPECT_EQ(t.obj("HouseAdCloseTime").text().text, "1 s");
    t.frames(1);
    EXPECT_FALSE(ads.showing_rewarded_video());
    t.frames(10);
    // The recorder still holds the events of the first showing, so only the last entry is looked
    // at.
    EXPECT_EQ(r.names().back(), "rewarded closed r");
}

// --- house ads: consent
// ---------------------------------------------------------------------------

TEST_F(ServicesTest, ConsentStatusIsKeptAcrossRuns) {
    std::string templ = (fs::temp_directory_path() / "sk-consent-XXXXXX").string();
    // mkdtemp replaces the X characters inside the string itself, so it needs writable memory, and
    // afterwards templ holds the real directory name.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    std::string path = templ + "/prefs.json";
    {
        // The prefs are exchanged before make(), so the services built on this engine find the
        // file-backed ones from the start.
        t.e.prefs = std::make_unique<Prefs>(path, &t.e.log);
        make();
        EXPECT_EQ(svc->ads.current_consent_status(), ConsentStatus::Unknown);
        svc->ads.grant_consent();
        EXPECT_EQ(svc->ads.current_consent_status(), ConsentStatus::Consented);
        svc.reset();
    }
    {
        // A second engine with its own prefs plays the next run of the program. It shares nothing
        // with the first but the file, so the status can have come only from there.
        test::TestEngine next;
        next.e.prefs = std::make_unique<Prefs>(path, &next.e.log);
        Services again(next.e, Settings{});
        EXPECT_EQ(again.ads.current_consent_status(), ConsentStatus::Consented);
        Recorder r;
        again.ads.subscribe(r.listener(next.e));
        again.ads.revoke_consent();
        again.ads.revoke_consent();  // no change, no event
        next.frames(10);
        EXPECT_EQ(r.names(), std::vector<std::string>{"consent consented -> denied"});
    }
    test::TestEngine third;
    third.e.prefs = std::make_unique<Prefs>(path, &third.e.log);
    Services last(third.e, Settings{});
    // A third run confirms that the revocation was written too, and not only the first grant.
    EXPECT_EQ(last.ads.current_consent_status(), ConsentStatus::Denied);
    fs::remove_all(templ);
}

TEST_F(ServicesTest, ConsentIsAskedOnceAndEitherAnswerCountsOnlyBehindTheGate) {
    struct Case {
        bool agree, gate_right;
        ConsentStatus status;
    };
    for (Case c :
         {Case{true, true, ConsentStatus::Consented}, Case{false, true, ConsentStatus::Denied},
          Case{true, false, ConsentStatus::Unknown}, Case{false, false, ConsentStatus::Unknown}}) {
        SCOPED_TRACE(std::string(c.agree ? "agree" : "decline") +
                     (c.gate_right ? ", right" : ", wrong"));
        // Both the answer and the fact that the question was asked are kept in the engine's prefs.
        // If either stayed from the pass before, the dialog would not appear again.
        t.e.prefs->delete_key(HouseAds::kConsentKey);
        t.e.prefs->delete_key(HouseAds::kConsentAskedKey);
        t.events.clear();
        make();
        Recorder r;
        svc->ads.subscribe(r.listener(t.e));
        svc->ads.show_consent_dialog();
        // The early call must not use up the one question that is allowed: the dialog still opens
        // below once it is loaded.
        EXPECT_FALSE(svc->ads.consent_dialog_open()) << "not loaded: nothing shows";
        svc->ads.load_consent_dialog();
        t.frames(10);
        svc->ads.show_consent_dialog();
        ASSERT_TRUE(svc->ads.consent_dialog_open()) << "the screen that says what it is for";
        EXPECT_FALSE(svc->gate.is_open()) << "no gate before a grown-up asks for one";
        EXPECT_EQ(events_of("dialog").size(), 1u);
        // Both answers weigh the same on screen.
        Obj yes = t.obj("ConsentDialogAgree"), no = t.obj("ConsentDialogDecline");
        EXPECT_EQ(yes.sprite().color.r, no.sprite().color.r);
        EXPECT_EQ(yes.sprite().color.g, no.sprite().color.g);
        EXPECT_EQ(yes.sprite().color.b, no.sprite().color.b);
        EXPECT_EQ(yes.data()->collider->size.x, no.data()->collider->size.x);
        EXPECT_EQ(yes.data()->collider->size.y, no.data()->collider->size.y);
        tap(c.agree ? "ConsentDialogAgree" : "ConsentDialogDecline");
        EXPECT_FALSE(svc->ads.consent_dialog_open());
        ASSERT_TRUE(svc->gate.is_open());
        EXPECT_EQ(svc->gate.purpose(), ParentalGate::kAdSettings);
        // The tap only chooses an answer. It takes effect after the gate has been passed, and a
        // wrong answer there leaves the status as unknown for agreeing and declining alike.
        EXPECT_EQ(svc->ads.current_consent_status(), ConsentStatus::Unknown) << "not before";
        svc->gate.answer(c.gate_right);
        t.frames(10);
        EXPECT_EQ(svc->ads.current_consent_status(), c.status);

        // Asked once: loading and showing again puts no second question, answered or not.
        t.seconds(svc->gate.cooldown_left());
        // The wait above lets the shut time of a wrong answer run out. A gate that stays closed in
        // the checks below then means that nobody asked for it, not that it was refused.
        svc->ads.load_consent_dialog();
        t.frames(10);
        svc->ads.show_consent_dialog();
        EXPECT_FALSE(svc->ads.consent_dialog_open());
        EXPECT_FALSE(svc->gate.is_open());
        auto names = r.names();
        // The count covers both rounds, so exactly one showing is reported even where the gate was
        // failed and the question is still unanswered.
        EXPECT_EQ(std::count(names.begin(), names.end(), "consent dialog shown"), 1);
    }
}

TEST_F(ServicesTest, AnAnsweredConsentIsNeverAskedAgain) {
    // These are answers other than Unknown. The mark that the question was asked is deleted in
    // each pass, so the stored answer alone has to keep the dialog away.
    for (ConsentStatus st : {ConsentStatus::Denied, ConsentStatus::DoNotTrack,
                             ConsentStatus::PotentialWhitelist, ConsentStatus::Consented}) {
        SCOPED_TRACE(to_string(st));
        t.e.prefs->delete_key(HouseAds::kConsentAskedKey);
        // The status is stored as its integer value and has to be there before make(), so that the
        // new services start from it.
        t.e.prefs->set_int(HouseAds::kConsentKey, static_cast<int32_t>(st));
        make();
        svc->ads.load_consent_dialog();
        t.frames(10);
        svc->ads.show_consent_dialog();
        EXPECT_FALSE(svc->ads.consent_dialog_open());
        EXPECT_FALSE(svc->gate.is_open());
    }
}

// --- settings
// ---------------------------------------------------------------------------

TEST(SettingsFile, ShippedFileIsCleanAndRead) {
    test::TestEngine t;
    Settings s = load_settings(t.e.data_dir, &t.e.log);
    // The message is evaluated only when the check fails. The list is then not empty, so front()
    // is valid.
    EXPECT_TRUE(t.error_lines.empty()) << t.error_lines.front();
    Settings d;
    EXPECT_EQ(s.links.StorePageUrlA, d.links.StorePageUrlA);
    EXPECT_EQ(s.ads.banner_ad_units.size(), 1u);
    EXPECT_EQ(s.ads.rewarded_ad_units, std::vector<std::string>{""});
    EXPECT_TRUE(s.parental_gate);
}

TEST(SettingsFile, BadFieldIsNamedAndKeepsItsDefaultWhileGoodOnesApply) {
    // Each case holds one bad value and the single error line it must cause. The line gives the
    // path to the field, with the index for a list entry as in "/ads/banner_ad_units/0", and says
    // what was expected there.
    struct Case {
        const char* json;
        const char* error;  // the one error line expected, after "cfg.json: "
    } cases[] = {
        {R"({"links": {"MakerPageUrl": 5}})", "/links/MakerPageUrl: expected a string"},
        {R"({"ads": {"banner_ad_units": ["5E3B1C0D8A7F4E2B9C6D1A0F3E8B7C45"]}})",
         "/ads/banner_ad_units/0: expected 32 lowercase hexadecimal characters"},
        {R"({"ads": {"interstitial_ad_units": "a41f7c2e9b3d4f608e1c5a7b2d9f0e63"}})",
         "/ads/interstitial_ad_units: expected a list of strings"},
        {R"({"ads": {"interstitial_close_delay": 6}})",
         "/ads/interstitial_close_delay: expected a number from 0 to 5"},
        {R"({"ads": {"event_delay_frames": 0}})",
         "/ads/event_delay_frames: expected an integer from 1 to 30"},
        {R"({"ads": {"bannerPosition": 1.5}})", "/ads/bannerPosition: expected an integer"},
        {R"({"ads": {"gdpr_applies": "maybe"}})",
         "/ads/gdpr_applies: expected \"yes\", \"no\" or \"unknown\""},
        {R"({"ads": {"rewarded_targeting": {"latitude": 91}}})",
         "/ads/rewarded_targeting/latitude: expected a number from -90 to 90"},
        {R"({"parental_gate": "no"})", "/parental_gate: expected true or false"},
        {R"({"window": {"width": 10}})", "/window/width: expected an integer from 64 to 16384"},
        {R"({"art_cache_mb": 2})", "/art_cache_mb: expected an integer from 8 to 65536"},
        {R"({"rating": {"titel": "Hello"}})", "/rating/titel: unknown field"},
        {R"({"rating": []})", "/rating: expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Every case also carries good values beside the bad one: they still apply.
        nlohmann::json doc = nlohmann::json::parse(c.json);
        doc["package_identifier"] = "org.example.other";
        // Adds a good value right next to the bad one. If a bad field made the parser drop its
        // whole section, hideAds would be lost and the check below would fail.
        if (doc.contains("ads") && doc["ads"].is_object()) doc["ads"]["hideAds"] = true;
        test::TestEngine t;
        Settings s = parse_settings(doc.dump(), "cfg.json", &t.e.log);
        // Exactly one line: the bad value must not cause follow-up errors, and the good values
        // must not be reported.
        ASSERT_EQ(t.error_lines.size(), 1u);
        EXPECT_NE(t.error_lines[0].find(std::string("cfg.json: ") + c.error), std::string::npos)
            << t.error_lines[0];
        EXPECT_EQ(s.package_identifier, "org.example.other");
        if (doc.contains("ads") && doc["ads"].is_object()) {
            EXPECT_TRUE(s.ads.hideAds);
        }

        Settings d;
        // Every field that some case spoils is compared with its default in every pass, so a bad
        // value cannot leak into a neighbouring field either. A position of 1.5 cut to 1 would
        // equal the default and go unnoticed here; there the error line is what shows that it was
        // refused.
        EXPECT_EQ(s.links.MakerPageUrl, d.links.MakerPageUrl);
        EXPECT_EQ(s.ads.banner_ad_units, d.ads.banner_ad_units);
        EXPECT_EQ(s.ads.interstitial_ad_units, d.ads.interstitial_ad_units);
        EXPECT_EQ(s.ads.interstitial_close_delay, d.ads.interstitial_close_delay);
        EXPECT_EQ(s.ads.event_delay_frames, d.ads.event_delay_frames);
        EXPECT_EQ(s.ads.bannerPosition, d.ads.bannerPosition);
        EXPECT_EQ(s.ads.gdpr_applies, d.ads.gdpr_applies);
        EXPECT_EQ(s.ads.rewarded_targeting.latitude, d.ads.rewarded_targeting.latitude);
        EXPECT_EQ(s.parental_gate, d.parental_gate);
        EXPECT_EQ(s.window.width, d.window.width);
        EXPECT_EQ(s.art_cache_mb, d.art_cache_mb);
        EXPECT_EQ(s.rating.title, d.rating.title);
    }
}

TEST(SettingsFile, UnreadableFilesGiveTheDefaults) {
    // The first text breaks off in the middle and cannot be parsed at all. The second is valid
    // JSON of the wrong kind, so it has to be caught by a separate check with its own message.
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"{ \"links\": ", "cfg.json: not valid JSON"},
        {"[1, 2]", "cfg.json: expected an object"},
    };
    for (const Case& c : cases) {
        test::TestEngine t;
        Settings s = parse_settings(c.text, "cfg.json", &t.e.log);
        ASSERT_EQ(t.error_lines.size(), 1u) << c.text;
        EXPECT_NE(t.error_lines[0].find(c.error), std::string::npos) << t.error_lines[0];
        EXPECT_EQ(s.package_identifier, Settings{}.package_identifier);
    }
    test::TestEngine t;
    // The path to read and the name used in messages are given separately, and the error names
    // only the second.
    Settings s = load_settings_file("/nonexistent-dir/settings.json", "cfg.json", &t.e.log);
    EXPECT_TRUE(t.errored("cfg.json: cannot be read"));
    EXPECT_EQ(s.ads.bannerPosition, 1);
}

TEST(SettingsFile, ValuesTheWrapperJudgesPassThrough) {
    // A banner position of 7 is the wrapper's to refuse; the regulation answer and the gate
    // switch take their values; comments are allowed in the file; a window side of 0 leaves
    // the size to the desktop.
    test::TestEngine t;
    // A width of 0 is accepted although the range starts at 64 and 10 is refused, so 0 has to be
    // treated as a special value before the range check. The comment line inside the text is there
    // to be skipped by the parser.
    Settings s = parse_settings(R"({
        // kiosk build
        "parental_gate": false,
        "window": {"width": 0, "height": 1280},
        "ads": {"bannerPosition": 7, "gdpr_applies": "yes", "rewarded_ad_units": ["", "x"]}
    })",
                                "cfg.json", &t.e.log);
    EXPECT_TRUE(t.error_lines.empty());
    EXPECT_EQ(s.window.width, 0);
    EXPECT_EQ(s.window.height, 1280);
    EXPECT_FALSE(s.parental_gate);
    // The parser keeps the 7 without an error because it checks only that the value is an integer.
    // The ad service refuses it later, when a banner is created at that position.
    EXPECT_EQ(s.ads.bannerPosition, 7);
    EXPECT_EQ(s.ads.gdpr_applies, RegulationAnswer::Yes);
    EXPECT_EQ(s.ads.rewarded_ad_units, (std::vector<std::string>{"", "x"}));
}

}  // namespace
}  // namespace sk
