// A tool caught while it slides in goes, when let go, where the slide was taking it. Every
// shipped scene is walked: each of its buttons is pressed (its bindings called) and each of its
// authored tween ids played, one at a time on a fresh load, and every draggable tool that some
// move then carries is grabbed half-way, held still until the slide is over, and let go off its
// target. It must come to rest where the same scene, untouched, leaves it.

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "interaction/drag_pattern.hpp"
#include "slice_fixture.hpp"

namespace {

using slice_test::Hands;

constexpr int kWatchFrames = 6 * 60;  // how long a trigger is watched for slides
constexpr int kSettleFrames = 30;     // after the let-go, before the tool is looked at

/// One thing the scene can be made to do: a button's bindings, or an authored tween id.
struct Trigger {
    std::string label;
    std::vector<std::shared_ptr<sk::Binding>> bindings;
    std::string tween_id;
};

std::vector<Trigger> triggers_of(sk::Engine& e) {
    std::vector<Trigger> out{{"the scene's own start", {}, {}}};
    for (sk::ObjectData* d : e.objects())
        if (d->button && !d->button->on_click.empty())
            out.push_back({"button " + d->name, d->button->on_click, {}});
    std::set<std::string> ids;
    for (const sk::Tween& tw : e.tweens.all())
        if (tw.authored && !tw.id.empty() && ids.insert(tw.id).second)
            out.push_back({"tween id " + tw.id, {}, tw.id});
    return out;
}

void fire(Hands& h, const Trigger& t) {
    for (const auto& b : t.bindings) h.t.e.call(*b);
    if (!t.tween_id.empty()) sk::tw::play(t.tween_id);
}

/// The draggable tools of the scene that go home when let go, by name.
std::vector<sk::Obj> homing_tools(sk::Engine& e) {
    std::vector<sk::Obj> out;
    for (sk::ObjectData* d : e.objects()) {
        sk::Obj o(&e, d->id);
        auto* drag = o.get<game::DragPattern>();
        if (drag && drag->takes_home() && o.active() && o.collider().enabled) out.push_back(o);
    }
    return out;
}

/// A slide seen while watching: the trigger, the tool, and the frames (counted from the
/// trigger) of the first and the last frame the tool was being moved.
struct Slide {
    std::string scene;
    const Trigger* trigger;
    std::string tool;
    int first = -1, last = -1;
};

/// Loads the scene afresh and fires the trigger at its first frame.
bool start(Hands& h, const std::string& scene, const Trigger& t) {
    if (!h.t.e.load_scene_now(scene)) return false;
    h.t.frames(1);
    fire(h, t);
    return true;
}

/// The collider centre, where a finger lands on the tool.
sk::Vec3 grip_of(sk::Obj o) {
    const sk::Vec2 off = o.collider().offset;
    return o.world_matrix().apply({off.x, off.y, 0});
}

bool on_screen(Hands& h, sk::Vec3 w) {
    const sk::Camera& c = h.t.e.camera;
    return std::abs(w.x - c.position.x) < c.half_width() - 0.2f &&
           std::abs(w.y - c.position.y) < c.half_height() - 0.2f;
}

TEST(DragHome, EverySlidingToolOfEveryShippedSceneRestsWhereItsSlideEndsWhenLetGoMidSlide) {
    std::vector<Slide> slides;
    std::vector<std::unique_ptr<std::vector<Trigger>>> triggers;  // the slides point into these
    std::set<std::string> scenes_seen;
    {
        Hands probe;
        probe.t.e.load_build_order();
        for (const sk::SceneEntry& entry : probe.t.e.build_order()) {
            SCOPED_TRACE(entry.name);
            // Scenes of recipes still being written are in the build order before their files.
            if (!std::filesystem::exists(probe.t.e.data_dir + "/scenes/" + entry.file)) continue;
            Hands first;
            ASSERT_TRUE(first.t.e.load_scene_now(entry.name));
            first.t.frames(1);
            triggers.push_back(std::make_unique<std::vector<Trigger>>(triggers_of(first.t.e)));
            std::set<std::string> tools_found;
            for (const Trigger& t : *triggers.back()) {
                Hands h;
                if (!start(h, entry.name, t)) continue;
                std::map<std::string, Slide> seen;
                for (int f = 0; f < kWatchFrames && h.t.e.scene_name() == entry.name; ++f) {
                    for (sk::Obj tool : homing_tools(h.t.e)) {
                        if (!h.t.e.tweens.moving(tool.id())) continue;
                        Slide& s = seen[tool.name()];
                        if (s.first < 0) s = {entry.name, &t, tool.name(), f, f};
                        if (s.last >= f - 1) s.last = f;  // the first slide only
                    }
                    h.t.frames(1);
                }
                for (auto& [name, s] : seen)
                    if (s.last - s.first >= 4 && tools_found.insert(name).second)
                        slides.push_back(s);
            }
            if (!tools_found.empty()) scenes_seen.insert(entry.name);
        }
    }
    // The slice's first bar, its mixer, its cutter, its pots and its brush all slide.
    EXPECT_GE(scenes_seen.size(), 3u);
    EXPECT_GE(slides.size(), 7u);

    int checked = 0;
    std::vector<std::string> unreachable;
    for (const Slide& s : slides) {
        SCOPED_TRACE(s.scene + ": " + s.tool + " after " + s.trigger->label);
        const int mid = (s.first + s.last) / 2, end = s.last + 3 + kSettleFrames;

        Hands untouched;
        ASSERT_TRUE(start(untouched, s.scene, *s.trigger));
        untouched.t.frames(end);
        const sk::Vec3 rest = untouched.obj(s.tool).position();

        Hands child;
        ASSERT_TRUE(start(child, s.scene, *s.trigger));
        child.t.frames(mid);
        sk::Obj tool = child.obj(s.tool);
        // Half-way may still be beyond the screen's edge: the child grabs it once it shows.
        int at = mid;
        for (; at < s.last - 2 && !on_screen(child, grip_of(tool)); ++at) child.t.frames(1);
        auto* drag = tool.get<game::DragPattern>();
        ASSERT_NE(drag, nullptr);
        const int presses = drag->i;
        const sk::Vec3 grip = grip_of(tool);
        child.press(grip);  // held still where it was caught
        if (drag->i != presses + 1) {
            // Something lies over it while it slides: no finger can catch it there.
            unreachable.push_back(s.scene + ": " + s.tool);
            continue;
        }
        child.t.frames(s.last + 3 - at - 1);
        ASSERT_EQ(tool.get<game::DragPattern>(), drag) << "let go on its target: not this test";
        child.let_go();
        child.t.frames(kSettleFrames - 1);
        slice_test::expect_near(tool.position(), rest);
        ++checked;
    }
    // Every slice tool that slides is caught in its slide.
    EXPECT_GE(checked, 7) << testing::PrintToString(unreachable);
}

}  // namespace
