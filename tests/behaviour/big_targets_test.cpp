// Everything a finger presses is big enough and far enough from what else can be pressed at that
// moment: every scene of the build order, every prefab and every service overlay, walked from
// the data as it plays (left alone for a while, with its pause menu opened).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "app/runner.hpp"
#include "app/script.hpp"
#include "platform/services/overlay.hpp"
#include "platform/services/services.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace sk {
namespace {

constexpr float kSmallest = 0.8f;  // world units on the shorter side: 74 px at 540x960
constexpr float kGap = 0.1f;       // between two things pressable at the same moment
constexpr float kEdge = 0.02f;     // how far past the screen's edge a collider may reach

// Nothing overlaps on purpose once "at the same moment" is read as the walk reads it (both
// switched on, on the screen, at rest, not under a higher collider): a tap area over a treat or a
// drop target under a tool has no press of its own, so it is no neighbour. No pair is excused.

// The banner's strip is as tall as the ad format it stands for (50 dp), and nothing a child
// is meant to press; it still keeps its distance from what is.
bool sized_by_its_format(const std::string& path) {
    return path == "HouseAdBanner/HouseAdBannerStrip";
}

// What a press on the object would do something with: a button, or a class that takes presses.
bool takes_presses(const ObjectData& d) {
    if (!d.collider) return false;
    if (d.button) return true;
    return std::any_of(d.behaviours.begin(), d.behaviours.end(), [](const auto& b) {
        return b && !b->removed_ && b->desc_ && b->desc_->needs_collider;
    });
}

std::string path_of(Engine& e, const ObjectData& d) {
    std::string p = d.name;
    for (const ObjectData* up = e.data(d.parent); up; up = e.data(up->parent))
        p = up->name + "/" + p;
    return p;
}

struct Box {
    std::string path;
    Vec2 min, max;
    float shorter = 0;
};

// The collider's box in the world: its sides' lengths and its bounding rectangle.
Box box_of(Engine& e, const ObjectData& d) {
    const Affine w = e.world_matrix(d);
    const Collider& c = *d.collider;
    const Vec3 ax = w.apply_linear({c.size.x, 0, 0}), ay = w.apply_linear({0, c.size.y, 0});
    const Rect r = e.collider_bounds(d);
    Box b{path_of(e, d), r.min, r.max, 0};
    b.shorter = std::min(std::hypot(ax.x, ax.y), std::hypot(ay.x, ay.y));
    return b;
}

// A button of a scroll bar's content: the bar's window clips it, as it scrolls by.
bool in_scroll_bar(Engine& e, const ObjectData& d) {
    for (const ObjectData* up = e.data(d.parent); up; up = e.data(up->parent))
        if (up->scroll) return true;
    return false;
}

// The sorting order the press goes by.
int order_of(const ObjectData& d) {
    return d.sprite ? d.sprite->order : (d.text ? d.text->order : 0);
}

float gap(const Box& a, const Box& b) {
    return std::max(std::max(b.min.x - a.max.x, a.min.x - b.max.x),
                    std::max(b.min.y - a.max.y, a.min.y - b.max.y));
}

// Walks a scene as it plays and gathers every offender once.
class Walk {
public:
    Walk(test::TestEngine& t, std::string file) : t_(t), file_(std::move(file)) {}
    // The file the next looks are reported under, and the moment of the play they fall on.
    void at(std::string file, std::string moment = {}) {
        file_ = std::move(file);
        moment_ = std::move(moment);
    }

    // One moment: every pressable object now, its size, and its distance to the others. While
    // a finger holds a tool, the tools are where the child puts them, edge or not.
    void look(bool holding = false) {
        std::vector<Box> now;
        std::vector<int> order;
        for (ObjectData* d : t_.e.objects()) {
            if (!takes_presses(*d)) continue;
            Box b = box_of(t_.e, *d);
            const bool pressable = d->collider->enabled && t_.e.active_in_hierarchy(*d) &&
                                   (!d->button || d->button->enabled) && b.shorter > 1e-3f;
            // Spacing is judged where things rest, not while one slides past another.
            const Vec3 at = t_.e.world_matrix(*d).t, rest = t_.e.tweens.resting_position(d->id);
            const bool resting = std::hypot(at.x - rest.x, at.y - rest.y) < 1e-3f;
            // The largest it has been: a button popping in is measured when it has arrived; one
            // still scaled to nothing (or under a panel scaled to nothing) is measured as it is
            // shown, with those scales at 1.
            float& best = largest_[{file_, b.path}];
            best = std::max(best, b.shorter);
            if (b.shorter <= 1e-3f) {
                std::vector<std::pair<ObjectData*, Vec3>> hidden;
                for (ObjectData* up = d; up; up = t_.e.data(up->parent))
                    if (up->local_scale.x == 0 || up->local_scale.y == 0) {
                        hidden.push_back({up, up->local_scale});
                        up->local_scale = {1, 1, 1};
                    }
                best = std::max(best, box_of(t_.e, *d).shorter);
                for (auto& [up, own] : hidden) up->local_scale = own;
            }
            if (pressable) ++seen_;
            // Off the screen nobody presses it.
            const Rect v = overlay::view(t_.e);
            const bool shown =
                b.min.x < v.max.x && v.min.x < b.max.x && b.min.y < v.max.y && v.min.y < b.max.y;
            // What can be pressed shows its whole picture, and enough of its collider for a
            // finger, on the screen (a scroll bar's window clips its own tiles).
            if (pressable && resting && shown && !in_scroll_bar(t_.e, *d) &&
                !(holding && !d->button)) {
                const Rect pic =
                    d->sprite && d->sprite->info() ? t_.e.bounds(*d) : Rect{b.min, b.max};
                const float on_x = std::min(b.max.x, v.max.x) - std::max(b.min.x, v.min.x);
                const float on_y = std::min(b.max.y, v.max.y) - std::max(b.min.y, v.min.y);
                if (pic.min.x < v.min.x - kEdge || v.max.x + kEdge < pic.max.x ||
                    pic.min.y < v.min.y - kEdge || v.max.y + kEdge < pic.max.y ||
                    std::min(on_x, on_y) < std::min(kSmallest, b.shorter) - 1e-4f)
                    cut_.insert({file_ + moment_,
                                 b.path + "\" runs over the screen's edge: its picture x " +
                                     std::to_string(pic.min.x) + " .. " +
                                     std::to_string(pic.max.x) + ", y " +
                                     std::to_string(pic.min.y) + " .. " +
                                     std::to_string(pic.max.y)});
            }
            if (pressable && resting && shown) {
                now.push_back(b);
                order.push_back(order_of(*d));
            }
        }
        // A press lands on the highest collider under the finger: whatever lies wholly under a
        // higher one (a dimmed backdrop, a panel) cannot be pressed.
        std::vector<bool> covered(now.size(), false);
        for (ObjectData* d : t_.e.objects()) {
            if (!d->collider || !d->collider->enabled || !t_.e.active_in_hierarchy(*d)) continue;
            const Box over = box_of(t_.e, *d);
            for (size_t i = 0; i < now.size(); ++i)
                covered[i] =
                    covered[i] || (order_of(*d) > order[i] && over.min.x <= now[i].min.x &&
                                   over.min.y <= now[i].min.y && now[i].max.x <= over.max.x &&
                                   now[i].max.y <= over.max.y);
        }
        for (size_t i = now.size(); i-- > 0;)
            if (covered[i]) now.erase(now.begin() + long(i));
        for (size_t i = 0; i < now.size(); ++i)
            for (size_t j = i + 1; j < now.size(); ++j) {
                const float g = gap(now[i], now[j]);
                if (g >= kGap - 1e-4f) continue;
                auto key = std::minmax(now[i].path, now[j].path);
                auto [it, fresh] = close_.try_emplace({file_ + moment_, key.first, key.second}, g);
                if (!fresh) it->second = std::min(it->second, g);
            }
    }
    // Plays the scene for that long, looking every quarter of a second, while it stays.
    void play(double seconds) {
        const std::string scene = t_.e.scene_name();
        for (int i = 0; i < int(seconds * 4) && t_.e.scene_name() == scene; ++i) {
            t_.frames(15);
            if (t_.e.scene_name() == scene) look();
        }
    }
    int seen() const { return seen_; }
    std::vector<std::string> report() const {
        std::vector<std::string> out;
        for (auto& [where, g] : close_) {
            auto& [file, a, b] = where;
            std::ostringstream s;
            s << file << ": \"" << a << "\" and \"" << b << "\" "
              << (g < 0 ? "overlap by " : "are only ") << std::fabs(g) << (g < 0 ? "" : " apart");
            out.push_back(s.str());
        }
        for (auto& [where, path] : cut_) out.push_back(where + ": \"" + path);
        for (auto& [where, shorter] : largest_)
            if (shorter < kSmallest - 1e-4f && !sized_by_its_format(where.second)) {
                std::ostringstream s;
                s << where.first << ": \"" << where.second << "\" is " << shorter
                  << " on its shorter side";
                out.push_back(s.str());
            }
        return out;
    }

private:
    test::TestEngine& t_;
    std::string file_, moment_;
    std::set<std::pair<std::string, std::string>> cut_;  // cut by the screen's edge
    std::map<std::pair<std::string, std::string>, float> largest_;
    std::map<std::tuple<std::string, std::string, std::string>, float> close_;  // narrowest gap
    int seen_ = 0;
};

void expect_none(const std::vector<std::string>& offenders) {
    std::string all;
    for (auto& o : offenders) all += "\n  " + o;
    EXPECT_TRUE(offenders.empty()) << offenders.size() << " offenders:" << all;
}

// Opens whichever pause menu the scene carries and looks at it open.
void open_pause_menus(test::TestEngine& t, Walk& w) {
    for (auto [cls, op] : {std::pair{"Pause_Menu_New", "pause"}, {"Paused_Menu", "Paused_Fun"}}) {
        if (!t.e.call_op(cls, op, "")) continue;
        w.play(1.5);
    }
}

// Scenes whose treat comes from the scene before, loaded as their way in does.
const std::map<std::string, std::pair<std::string, std::string>> kArrivals = {
    {"cupeat.json", {"cuptoping.json", "cup"}}};

TEST(BigTargets, EveryShippedSceneAndPrefab) {
    std::vector<std::string> offenders;
    std::vector<std::string> files;
    {
        test::TestEngine t;
        for (const SceneEntry& s : t.e.build_order()) files.push_back(s.file);
    }
    for (auto& entry : fs::directory_iterator(fs::path(SK_DATA_DIR) / "scenes" / "prefabs"))
        files.push_back("prefabs/" + entry.path().filename().string());
    std::sort(files.begin() + 1, files.end());
    for (const std::string& file : files) {
        test::TestEngine t;
        Services services(t.e, load_settings(t.e.data_dir, &t.e.log));
        if (auto a = kArrivals.find(file); a != kArrivals.end()) {
            ASSERT_TRUE(t.load(a->second.first));
            t.obj(a->second.second).survive();
        }
        if (file.rfind("prefabs/", 0) == 0) {
            ASSERT_TRUE(t.load_json(R"({"name": "holder", "objects": [{"name": "holder",
                                        "include": ")" +
                                    file + R"("}]})"));
        } else {
            ASSERT_TRUE(t.load(file)) << file;
        }
        // The banner the game shows over every step, where the settings put it.
        services.ads.create_banner("banner", services.settings.ads.bannerPosition);
        services.ads.show_banner("banner", true);
        t.frames(2);
        Walk w(t, "scenes/" + file);
        w.look();
        w.play(6);
        open_pause_menus(t, w);
        auto r = w.report();
        offenders.insert(offenders.end(), r.begin(), r.end());
    }
    expect_none(offenders);
}

// The moments a child acts: after every line of every demo play, from the splash to the end
// scene of each recipe, at every screen shape, things come and go as they do in play.
std::vector<std::string> demo_scripts() {
    std::vector<std::string> out;
    for (auto& entry : fs::directory_iterator(fs::path(SK_DATA_DIR) / "scripts" / "demo"))
        if (entry.path().extension() == ".script") out.push_back(entry.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

class DemoPlay : public ::testing::TestWithParam<std::string> {};

TEST_P(DemoPlay, KeepsEveryTargetBigAndApartAtEveryStep) {
    const std::string name = GetParam() + ".script";
    const app::Script script =
        app::load_script((fs::path(SK_DATA_DIR) / "scripts" / "demo" / name).string());
    ASSERT_TRUE(script.errors.empty()) << name;
    std::vector<std::string> offenders;
    for (test::ScreenShape shape : test::kScreenShapes) {
        const std::string at_shape =
            " at " + std::to_string(shape.w) + "x" + std::to_string(shape.h);
        test::TestEngine t;
        t.e.camera.screen_w = shape.w, t.e.camera.screen_h = shape.h;
        Services services(t.e, load_settings(t.e.data_dir, &t.e.log));
        app::Runner runner(t.e, [](const std::string&) {});
        ASSERT_TRUE(t.e.load_scene_now(t.e.build_order().front().name));
        Walk w(t, "");
        auto file_of = [&](const std::string& scene) {
            for (const SceneEntry& s : t.e.build_order())
                if (s.name == scene) return "scenes/" + s.file;
            return scene;
        };
        int looks = 0;
        for (const app::Command& c : script.commands) {
            runner.execute(c);
            if (runner.stopped()) break;
            w.at(file_of(t.e.scene_name()),
                 " (" + name + " line " + std::to_string(c.line) + at_shape + ")");
            w.look(runner.pointer_held());
            ++looks;
        }
        EXPECT_GT(looks, 5) << at_shape;
        auto r = w.report();
        offenders.insert(offenders.end(), r.begin(), r.end());
    }
    expect_none(offenders);
}

INSTANTIATE_TEST_SUITE_P(Demos, DemoPlay, ::testing::ValuesIn(demo_scripts()),
                         [](const auto& info) { return info.param; });

TEST(BigTargets, EveryServiceOverlay) {
    struct Overlay {
        const char* name;
        std::function<void(Services&, test::TestEngine&)> open;
    };
    const Overlay overlays[] = {
        {"parental gate", [](Services& s, test::TestEngine&) { s.gate.open({}); }},
        {"alert",
         [](Services& s, test::TestEngine&) {
             s.alert.show("GDPR Ads Consent", "GDPR Ads Consent Has Been Revoked", "Ok");
         }},
        {"rating", [](Services& s, test::TestEngine&) { s.rating.show(); }},
        {"consent",
         [](Services& s, test::TestEngine& t) {
             s.ads.load_consent_dialog();
             t.frames(10);
             s.ads.show_consent_dialog();
             s.gate.answer(true);  // the grown-up's question first
         }},
    };
    std::vector<std::string> offenders;
    for (const Overlay& o : overlays) {
        test::TestEngine t;
        ASSERT_TRUE(t.load("fixtures/frame_blank.json"));
        Services services(t.e, load_settings(t.e.data_dir, &t.e.log));
        o.open(services, t);
        t.frames(2);
        Walk w(t, o.name);
        w.look();
        w.play(1);
        EXPECT_GT(w.seen(), 0) << o.name << " shows nothing to press";
        auto r = w.report();
        offenders.insert(offenders.end(), r.begin(), r.end());
    }
    expect_none(offenders);
}

}  // namespace
}  // namespace sk
