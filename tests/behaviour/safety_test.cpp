// What keeps a small child inside the game: one scene back per press of the Back key in every
// step scene, no dead end when a scene does not load, a grown-up's answer before any link, store
// page or consent change from any button of any shipped scene, and the end scene's rating
// call-out behind the gate. The scenes come from scenes/build.json, so every scene added to the
// build is covered as soon as its file exists.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ads/mediation.hpp"
#include "behaviour/frame_menus_kit.hpp"
#include "game_state/game_manager.hpp"
#include "game_state/level_table.hpp"
#include "platform/services/services.hpp"

namespace frame_test {
namespace {

/// The shipped build order.
std::vector<sk::SceneEntry> shipped_build() {
    sk::test::TestEngine t;
    return t.e.build_order();
}

bool file_exists(const sk::SceneEntry& s) {
    return fs::exists(fs::path(SK_DATA_DIR) / "scenes" / s.file);
}

const sk::SceneEntry* build_entry(const std::vector<sk::SceneEntry>& build, std::string_view name) {
    for (const auto& e : build)
        if (e.name == name) return &e;
    return nullptr;
}

/// The step number the router opens a scene by; 0 for a scene outside the level table.
int level_of(std::string_view scene) {
    for (size_t k = 0; k < game::kLevelScenes.size(); ++k)
        if (game::kLevelScenes[k] == scene) return int(k) + 1;
    return 0;
}

/// The router's own line when a step does not load.
std::string router_line(const std::string& asked, const std::string& back) {
    return "LoadingScreen1: the scene \"" + asked + "\" did not load; going back to \"" + back +
           "\"";
}

int count_errors(const Stage& s, const std::string& line) {
    int n = 0;
    for (const auto& l : s.t.error_lines) n += l == line;
    return n;
}

/// Routes to `level` from the loading scene, as a finished step does, and plays 5 s and a bit.
void route(Stage& s, int level) {
    game::GameManager::Instance().level = level;
    ASSERT_TRUE(s.load(game::kLoadingScene));
    s.new_scenes();
    s.t.seconds(5.1);
}

// --- no dead ends ---------------------------------------------------------------------------

TEST(NoDeadEnds, EveryEntryOfTheBuildOrderLoadsOrLeadsBackToTheRecipeChoice) {
    const auto build = shipped_build();
    ASSERT_FALSE(build.empty());
    for (const sk::SceneEntry& entry : build) {
        SCOPED_TRACE(entry.name);
        Stage s;
        if (file_exists(entry)) {
            ASSERT_TRUE(s.load(entry.name));
            EXPECT_EQ(s.t.e.scene_name(), entry.name);
            s.t.frames(2);
            for (const auto& l : s.t.error_lines)
                EXPECT_EQ(l.find("scenes/"), std::string::npos) << "a fault in its file: " << l;
            continue;
        }
        // Not there (yet): the router must not leave the child on the loading screen.
        std::cout << "scene file not in this build, routed to instead: " << entry.name << " ("
                  << entry.file << ")\n";
        const int level = level_of(entry.name);
        ASSERT_NE(level, 0) << "only a step of the level table may be missing";
        route(s, level);
        EXPECT_EQ(count_errors(s, router_line(entry.name, "Scene1")), 1);
        EXPECT_EQ(s.new_scenes(), std::vector<std::string>{"Scene1"});
    }
}

TEST(NoDeadEnds, AStepThatDoesNotLoadLeadsBackWithOneErrorLine) {
    struct Case {
        const char* what;
        std::string scene1_file;  // the recipe choice's file in this build
        int level;
        std::string asked, back;
    } cases[] = {
        {"file missing", "fixtures/frame_blank.json", 2, "Watermelon Cup Cake", "Scene1"},
        {"file with a fault", "fixtures/frame_blank.json", 10, "cupcake1", "Scene1"},
        {"the recipe choice itself", "fixtures/safety_broken.json", 1, "Scene1", "MainMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage s({{"LoadingScreen", "fixtures/frame_blank.json"},
                 {"MainMenu", "fixtures/frame_blank.json"},
                 {"LoadingScreen 1", "LoadingScreen1.json"},
                 {"Scene1", c.scene1_file},
                 {"Watermelon Cup Cake", "fixtures/no_such_scene.json"},
                 {"cupcake1", "fixtures/safety_broken.json"}});
        route(s, c.level);
        EXPECT_EQ(count_errors(s, router_line(c.asked, c.back)), 1);
        EXPECT_EQ(s.new_scenes(), std::vector<std::string>{c.back});
        s.t.seconds(6);
        EXPECT_TRUE(s.new_scenes().empty()) << "one way back, no chain of loads";
        EXPECT_EQ(count_errors(s, router_line(c.asked, c.back)), 1);
    }
}

// --- the Back key -----------------------------------------------------------------------------

TEST(BackKey, HeldForASecondInEveryStepSceneGoesBackOneSceneOnly) {
    const auto build = shipped_build();
    int played = 0;
    for (std::string_view step : game::kLevelScenes) {
        SCOPED_TRACE(std::string(step));
        const sk::SceneEntry* entry = build_entry(build, step);
        ASSERT_NE(entry, nullptr) << "a step of the level table outside the build order";
        if (!file_exists(*entry)) {
            std::cout << "Back not tried, no scene file yet: " << step << "\n";
            continue;
        }
        Stage s;
        ASSERT_TRUE(s.load(std::string(step)));
        s.t.frames(1);
        s.new_scenes();
        s.t.back(true);
        s.t.seconds(1);
        s.t.back(false);
        s.t.seconds(0.5);
        const auto scenes = s.new_scenes();
        ASSERT_EQ(scenes.size(), 1u) << "one press, one scene back";
        EXPECT_NE(scenes[0], step);
        ++played;
    }
    EXPECT_GT(played, 0);
}

// --- the grown-ups' decisions ------------------------------------------------------------------

/// Walks a run's events: every address handed on needs a right answer of its own, given after
/// the gate last opened; a consent change needs one too (its call and its stored status count as
/// one change).
struct GrownUpCheck {
    enum class State { None, Asked, Passed, UsedForLink, UsedForConsent } state = State::None;
    int links = 0, consent_changes = 0;

    void walk(const std::vector<std::string>& events, const std::string& where) {
        state = State::None;
        for (const std::string& ev : events) {
            if (ev == "gate open") state = State::Asked;
            if (ev == "gate right") state = State::Passed;
            if (ev == "gate wrong") state = State::None;
            if (ev.rfind("url ", 0) == 0) {
                ++links;
                EXPECT_EQ(state, State::Passed) << where << ": " << ev << " without a grown-up";
                state = State::UsedForLink;
            }
            const bool consent =
                ev == "ad revoke_consent" || ev == "ad grant_consent" ||
                ev.rfind(std::string("pref ") + sk::HouseAds::kConsentKey + " ", 0) == 0;
            if (consent) {
                ++consent_changes;
                EXPECT_TRUE(state == State::Passed || state == State::UsedForConsent)
                    << where << ": " << ev << " without a grown-up";
                state = State::UsedForConsent;
            }
        }
    }
};

/// The buttons a scene's data makes: name and which of the objects of that name.
std::vector<std::pair<std::string, size_t>> scene_buttons(const std::string& scene) {
    Stage probe;
    if (!probe.load(scene)) return {};
    std::vector<std::pair<std::string, size_t>> out;
    std::set<std::string> seen;
    for (sk::ObjectData* d : probe.t.e.objects()) {
        if (!d->button || d->button->on_click.empty() || !seen.insert(d->name).second) continue;
        auto all = probe.t.e.find_all(d->name);
        for (size_t i = 0; i < all.size(); ++i) out.emplace_back(d->name, i);
    }
    return out;
}

TEST(GrownUpsOnly, EveryButtonOfEveryShippedSceneLeavesOrDecidesOnlyAfterARightAnswer) {
    GrownUpCheck check;
    int buttons = 0;
    for (const sk::SceneEntry& entry : shipped_build()) {
        if (!file_exists(entry)) continue;
        for (const auto& [name, index] : scene_buttons(entry.name)) {
            ++buttons;
            // Each button with consent not yet asked and with consent given, each time once
            // with wrong answers and once with right ones.
            for (int pass = 0; pass < 4; ++pass) {
                const bool right = pass % 2 == 1;
                const auto status =
                    pass < 2 ? sk::ConsentStatus::Unknown : sk::ConsentStatus::Consented;
                const std::string where = entry.name + " / " + name + " #" + std::to_string(index) +
                                          ", consent " + sk::to_string(status) +
                                          (right ? ", right" : ", wrong");
                SCOPED_TRACE(where);
                Stage s(Gate::Shipped);
                s.svc->settings.ads.gdpr_applies = sk::RegulationAnswer::Yes;
                s.t.e.prefs->set_int(sk::HouseAds::kConsentKey, static_cast<int32_t>(status));
                ASSERT_TRUE(s.load("LoadingScreen"));  // the ad wrapper lives there
                s.t.frames(1);
                ASSERT_TRUE(s.load(entry.name));
                s.t.frames(1);
                auto all = s.t.e.find_all(name);
                ASSERT_LT(index, all.size());
                sk::Obj button = all[index];
                const size_t from = s.t.events.size();  // what the press sets going
                if (button.data() && button.data()->button)
                    for (const auto& b : button.data()->button->on_click) s.t.e.call(*b);
                // Whatever opens — a gate, the consent question — gets the answer of this pass;
                // a full-screen ad gets a tap on its body, as a child's would be.
                bool ad_tapped = false;
                for (int f = 0; f < 360 && !s.t.e.quit_code(); ++f) {
                    if (s.svc->gate.is_open()) s.svc->gate.answer(right);
                    if (s.svc->ads.consent_dialog_open()) s.svc->ads.answer_consent_dialog(right);
                    if (s.svc->ads.showing_interstitial() && !ad_tapped)
                        ad_tapped = s.svc->ads.click_full_screen();
                    s.t.frames(1);
                }
                check.walk({s.t.events.begin() + long(from), s.t.events.end()}, where);
            }
        }
    }
    std::cout << buttons << " buttons pressed, " << check.links << " links opened, "
              << check.consent_changes << " consent changes\n";
    EXPECT_GT(check.links, 0) << "some button must lead out after a right answer";
    EXPECT_GT(check.consent_changes, 0) << "some button must change consent after one";
}

TEST(GrownUpsOnly, TheMainMenusConsentButtonRevokesOnlyAfterTheRightSum) {
    Stage s(Gate::Shipped);
    s.t.e.prefs->set_int(sk::HouseAds::kConsentKey,
                         static_cast<int32_t>(sk::ConsentStatus::Consented));
    ASSERT_TRUE(s.load("LoadingScreen"));
    s.t.frames(1);
    s.t.e.load_scene("MainMenu");
    s.t.frames(2);
    auto revoked = [&] {
        auto ads = s.events("ad");
        return std::count(ads.begin(), ads.end(), "revoke_consent");
    };
    s.tap("consent");
    ASSERT_TRUE(s.svc->gate.is_open());
    EXPECT_EQ(s.svc->gate.purpose(), sk::ParentalGate::kAdSettings);
    s.svc->gate.answer(false);
    s.t.frames(2);
    EXPECT_EQ(revoked(), 0);
    EXPECT_EQ(s.svc->ads.current_consent_status(), sk::ConsentStatus::Consented);
    s.tap("consent");
    EXPECT_FALSE(s.svc->gate.is_open()) << "shut for a while after a wrong answer";
    s.t.seconds(s.svc->gate.cooldown_left());
    s.tap("consent");
    ASSERT_TRUE(s.svc->gate.is_open());
    s.svc->gate.answer(true);
    s.t.frames(2);
    EXPECT_EQ(revoked(), 1);
    EXPECT_EQ(s.svc->ads.current_consent_status(), sk::ConsentStatus::Denied);
    EXPECT_TRUE(s.svc->alert.is_open());
}

// --- rating -------------------------------------------------------------------------------------

TEST(Rating, TheShippedSettingsOfferThePlatformsDialogInNoScene) {
    Stage s(Gate::Shipped);
    EXPECT_TRUE(s.svc->settings.rating.offer_in_scenes.empty());
    s.t.e.prefs->set_int(sk::RatingDialog::kLaunchesKey, 100);  // long past its launch count
    for (const sk::SceneEntry& entry : shipped_build()) {
        if (!file_exists(entry)) continue;
        SCOPED_TRACE(entry.name);
        ASSERT_TRUE(s.load(entry.name));
        s.t.frames(1);
        EXPECT_FALSE(s.svc->rating.is_open());
    }
    EXPECT_TRUE(s.events("dialog").empty());
}

TEST(Rating, TheCallOutsRateButtonPassesTheGateAndTheCallOutClosesOnceTheStoreOpened) {
    Stage s(Gate::Shipped);
    s.t.e.prefs->set_int("ratecount", 1);  // the next request shows the call-out
    ASSERT_TRUE(s.load("LastScene"));
    s.t.seconds(9.5);  // its authored call for the call-out comes 9 s in
    sk::Obj callout = s.t.e.find_all("callout")[0];
    ASSERT_TRUE(callout.active());
    s.tap("callout_yes");
    ASSERT_TRUE(s.svc->gate.is_open());
    EXPECT_EQ(s.svc->gate.purpose(), sk::ParentalGate::kRating);
    s.svc->gate.answer(false);
    s.t.frames(1);
    EXPECT_TRUE(s.events("url").empty());
    EXPECT_TRUE(callout.active()) << "a wrong answer leaves it for the grown-up";
    s.t.seconds(s.svc->gate.cooldown_left());
    s.tap("callout_yes");
    s.svc->gate.answer(true);
    s.t.frames(1);
    EXPECT_EQ(s.events("url"), std::vector<std::string>{s.links().StoreDetailsUrlPrefix +
                                                        s.svc->links.package_identifier()});
    EXPECT_FALSE(callout.active()) << "sent to the store: the call-out makes room";
    EXPECT_TRUE(game::GameManager::Instance().b_isRateCall);
}

}  // namespace
}  // namespace frame_test
