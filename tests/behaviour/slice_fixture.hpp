#pragma once
// A kitchen for the drag and slice tests: a test engine with a fresh game state, and the few
// things a child does (press, carry, let go) and the tests look at (tweens played, sounds).

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "game_state/game_manager.hpp"
#include "platform/engine.hpp"
#include "support/test_support.hpp"

namespace slice_test {

/// One frame at the runner's 60 Hz: timings are asserted on the frame they fall on.
constexpr double kFrame = 1.0 / 60;

/// The hands and eyes of a test; a table test makes one per row.
class Hands {
public:
    Hands() { game::GameManager::reset_for_tests(); }

    sk::test::TestEngine t;

    void load(const std::string& fixture) { ASSERT_TRUE(t.load(fixture)); }
    sk::Obj obj(std::string_view name) { return t.obj(name); }

    /// Pointer down on a point; the press happens in the frame that follows.
    void press(sk::Vec3 at) {
        t.pointer_down(at);
        t.frames(1);
    }
    /// Pointer down on an object's position.
    void press(std::string_view name) { press(obj(name).position()); }
    /// Moves the held pointer to a point and runs frames (each one a drag step).
    void carry(sk::Vec3 to, int frames = 1) {
        t.pointer_move(to);
        t.frames(frames);
    }
    /// Moves the held pointer onto an object's position.
    void carry(std::string_view name, int frames = 1) { carry(obj(name).position(), frames); }
    void let_go() {
        t.pointer_up();
        t.frames(1);
    }
    /// Runs frames until s seconds have passed since the time `from`.
    void run_until(double from, double s) {
        while (t.e.time() - from < s - 1e-6) t.frames(1);
    }
    /// Press on the object, carry it onto a point for some frames, let go.
    void drag_to(std::string_view name, sk::Vec3 to, int frames = 1) {
        press(name);
        carry(to, frames);
        let_go();
    }

    /// Some authored tween of that id has been started.
    bool played(const std::string& id) const {
        for (const sk::Tween& tw : t.e.tweens.all())
            if (tw.authored && tw.id == id && tw.state != sk::TweenState::Idle) return true;
        return false;
    }
    /// Every authored tween of that id is paused.
    bool paused(const std::string& id) const {
        bool any = false;
        for (const sk::Tween& tw : t.e.tweens.all())
            if (tw.authored && tw.id == id) {
                if (!tw.paused) return false;
                any = true;
            }
        return any;
    }
    /// Authored tweens that have been started so far.
    int started_authored() const {
        int n = 0;
        for (const sk::Tween& tw : t.e.tweens.all())
            n += tw.authored && tw.state != sk::TweenState::Idle;
        return n;
    }
    /// Live tweens of that property on the object.
    int tweens_on(std::string_view name, sk::TweenProp prop) {
        const sk::ObjectId id = obj(name).id();
        int n = 0;
        for (const sk::Tween& tw : t.e.tweens.all())
            n += tw.target == id && tw.prop == prop && tw.state != sk::TweenState::Done;
        return n;
    }
    int sounds(std::string_view name) { return obj(name).audio().plays(); }
    int sparkles(std::string_view name) { return obj(name).particles().plays(); }
    float alpha(std::string_view name) { return obj(name).sprite().alpha(); }
    int logged(std::string_view line) const {
        int n = 0;
        for (auto& l : t.debug_lines) n += l == line;
        return n;
    }
    bool loaded(std::string_view scene) const {
        return t.count_events("scene " + std::string(scene)) > 0;
    }
    /// A load was asked for: it happened, or the scene's file is not there yet.
    bool load_asked(std::string_view scene) const {
        for (const sk::SceneEntry& s : t.e.build_order())
            if (s.name == scene) return loaded(scene) || t.errored("scenes/" + s.file);
        return loaded(scene);
    }
};

class Kitchen : public ::testing::Test, public Hands {};

inline void expect_near(sk::Vec3 a, sk::Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace slice_test
