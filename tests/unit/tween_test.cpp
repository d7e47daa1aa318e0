// Tween timing, properties, loops, ids, targets and the key-value form.

#include "platform/tween.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace sk {
namespace {

// Slack for values reached by stepping in floats. Where a tween has ended, many checks use
// EXPECT_EQ instead, because the end value has to be exactly the one that was given.
constexpr float kTol = 1e-4f;

// GoogleTest builds a new fixture for each TEST_F, so every test gets its own engine and a frame
// count of zero. Within one test, looped rows share the engine and have to remove their own
// objects.
class TweenTest : public ::testing::Test {
protected:
    test::TestEngine t;
    // Bound to a member of t, so it has to stay declared after t: members are initialised in
    // declaration order.
    Engine& e = t.e;
    // Only to_frame and the loops test advance this. A direct t.frames call leaves it behind, so
    // the two ways of stepping can't be mixed when absolute frame numbers matter. Tests that make
    // new tweens per row set it back to 0.
    int frame_ = 0;  // frames run since the test's tweens were made

    Obj make(const char* name, Vec3 pos = {}) {
        Obj o = e.create(name);
        o.set_position(pos);
        return o;
    }
    Obj make_sprite(const char* name) {
        Obj o = make(name);
        // The fade and colour tweens work on the object's sprite, which make alone doesn't attach.
        o.data()->sprite = std::make_unique<Sprite>();
        return o;
    }
    /// Runs up to the given frame; frame 1 is the first one after the tweens were made.
    void to_frame(int f) {
        // Frames can't be run backwards. A failed ASSERT returns from this helper only, so the
        // calling test goes on without having stepped.
        ASSERT_GE(f, frame_);
        t.frames(f - frame_);
        frame_ = f;
    }
    // Builds a tween that is idle until its id is played, and leaves adding it to e.tweens to the
    // caller. Only to.x is filled in, so a test that wants another property changes prop and the
    // matching part of to before adding it.
    Tween authored(Obj o, const char* id, float to_x, float duration) {
        Tween tw;
        tw.target = o.id();
        tw.prop = TweenProp::MoveX;
        tw.to.x = to_x;
        tw.duration = duration;
        tw.ease = Ease::Linear;
        tw.authored = true;
        tw.state = TweenState::Idle;
        tw.id = id;
        return tw;
    }
};

// Checks each axis on its own, so a failure shows which one is off, and what tells which table row
// or frame it came from.
void expect_vec(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kTol) << what;
    EXPECT_NEAR(got.y, want.y, kTol) << what;
    EXPECT_NEAR(got.z, want.z, kTol) << what;
}

// --- eases ----------------------------------------------------------------------------------

TEST(Ease, PinnedAtStartMiddleAndEnd) {
    struct Row {
        Ease ease;
        float mid;
    };
    // The value at one half tells the curves apart where both ends are the same. In and Out
    // partners mirror each other and add up to 1: InCubic 0.125 with OutCubic 0.875, InBack
    // -0.0876975 with OutBack 1.0876975. The InOut curves all pass through 0.5. Back, elastic and
    // Spring values may lie outside 0 to 1.
    const Row rows[] = {
        {Ease::Linear, 0.5f},       {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},    {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},   {Ease::InQuart, 0.0625f},      {Ease::OutQuart, 0.9375f},
        {Ease::InOutQuart, 0.5f},   {Ease::InQuint, 0.03125f},     {Ease::OutQuint, 0.96875f},
        {Ease::InOutQuint, 0.5f},   {Ease::InSine, 0.2928932f},    {Ease::OutSine, 0.7071068f},
        {Ease::InOutSine, 0.5f},    {Ease::InExpo, 0.03125f},      {Ease::OutExpo, 0.96875f},
        {Ease::InOutExpo, 0.5f},    {Ease::InCirc, 0.1339746f},    {Ease::OutCirc, 0.8660254f},
        {Ease::InOutCirc, 0.5f},    {Ease::InBack, -0.0876975f},   {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},    {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
        {Ease::InOutElastic, 0.5f}, {Ease::InBounce, 0.234375f},   {Ease::OutBounce, 0.765625f},
        {Ease::InOutBounce, 0.5f},  {Ease::Spring, 1.0510158f},
    };
    // Relies on Spring being the last enumerator and on values counting up from 0. An ease added
    // before it without a row stops the test here.
    ASSERT_EQ(std::size(rows), size_t(Ease::Spring) + 1) << "every ease has a row";
    for (const auto& r : rows) {
        SCOPED_TRACE(to_string(r.ease));
        // Exact at both ends, so an eased value starts and lands on the given numbers with no
        // rounding left over.
        EXPECT_EQ(ease(r.ease, 0.0f), 0.0f);
        EXPECT_EQ(ease(r.ease, 1.0f), 1.0f);
        EXPECT_NEAR(ease(r.ease, 0.5f), r.mid, 1e-5f);
        // Times outside 0 to 1 are held at the nearer end, even for curves that overshoot in
        // between.
        EXPECT_EQ(ease(r.ease, -0.5f), 0.0f);
        EXPECT_EQ(ease(r.ease, 1.5f), 1.0f);
    }
}

TEST(Ease, ParsesTheSpellingsOfScenesAndMenus) {
    struct Row {
        const char* text;
        Ease want;
    };
    // Letter case is ignored and one leading "ease" is optional, so "easeoutback" and "OutBack"
    // mean the same.
    const Row ok[] = {{"outQuad", Ease::OutQuad},
                      {"OutQuad", Ease::OutQuad},
                      {"easeOutQuad", Ease::OutQuad},
                      {"EaseOutQuad", Ease::OutQuad},
                      {"linear", Ease::Linear},
                      {"easeInOutSine", Ease::InOutSine},
                      {"easeoutback", Ease::OutBack},
                      {"SPRING", Ease::Spring},
                      {"inOutElastic", Ease::InOutElastic}};
    for (const auto& r : ok) {
        Ease got = Ease::Spring;
        EXPECT_TRUE(parse_ease(r.text, got)) << r.text;
        EXPECT_EQ(got, r.want) << r.text;
    }
    // Nothing at all, the prefix alone, trailing letters, an unknown word and a doubled prefix are
    // all refused; the prefix is stripped at most once.
    for (const char* bad : {"", "ease", "outQuadx", "punch", "easeeaseOutQuad"}) {
        // Loaded with a known value so that a write on the failing path would show. Callers can
        // keep their default in the variable and ignore the result.
        Ease got = Ease::InBack;
        EXPECT_FALSE(parse_ease(bad, got)) << bad;
        EXPECT_EQ(got, Ease::InBack) << "left alone on " << bad;
    }
    // Round trip over the whole enum: each name that to_string gives has to be readable by
    // parse_ease.
    for (int i = 0; i <= int(Ease::Spring); ++i) {
        Ease got = Ease::Linear;
        ASSERT_TRUE(parse_ease(to_string(Ease(i)), got));
        EXPECT_EQ(got, Ease(i));
    }
}

// --- timing ---------------------------------------------------------------------------------

TEST_F(TweenTest, OneSecondEndsSixtyFramesAfterTheFrameItWasMadeIn) {
    Obj o = make("box");
    int done = 0;
    // With a linear ease the position is 6 * (frame - 1) / 60, since the first frame counts as
    // time zero. Frame 60 is therefore 59 steps in, at 5.9, and frame 61 is the first at the full
    // second.
    TweenRef r = tw::move(o, {6, 0, 0}, 1).ease(Ease::Linear).on_complete([&] { ++done; });
    to_frame(1);
    EXPECT_EQ(o.position().x, 0) << "the creation frame's phase advances by nothing";
    to_frame(60);
    EXPECT_NEAR(o.position().x, 6 * 59.0f / 60, kTol);
    EXPECT_EQ(done, 0);
    to_frame(61);
    EXPECT_EQ(o.position(), (Vec3{6, 0, 0}));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(r.get()) << "a finished code tween is dropped";
    // Runs on for about another second to show that the completion isn't called a second time.
    to_frame(120);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, ZeroAndNegativeDurationsApplyInTheSameFrame) {
    // A negative duration behaves like zero: the end value is written and the completion is called
    // in the first frame.
    for (float d : {0.0f, -1.0f}) {
        Obj o = make("box", {1, 1, 0});
        int done = 0;
        tw::move(o, {3, 4, 0}, d).on_complete([&] { ++done; });
        tw::rotate(o, {0, 0, 90}, d);
        tw::scale(o, {2, 2, 2}, d);
        t.frames(1);
        SCOPED_TRACE(d);
        EXPECT_EQ(o.position(), (Vec3{3, 4, 0}));
        EXPECT_EQ(o.rotation(), (Vec3{0, 0, 90}));
        EXPECT_EQ(o.scale(), (Vec3{2, 2, 2}));
        EXPECT_EQ(done, 1);
    }
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    Obj o = make("box");
    // The delay takes 30 steps, so the move proper begins at frame 31 and ends at frame 91.
    // Starting from x = 1, it is half way to 5 at frame 61, which gives 3. Had the start been read
    // at creation, frame 61 would show 2.5.
    tw::move_x(o, 5, 1).delay(0.5f).ease(Ease::Linear);
    to_frame(10);
    o.set_position({1, 2, 0});  // moved by someone else while the tween waits
    to_frame(30);
    EXPECT_EQ(o.position(), (Vec3{1, 2, 0})) << "nothing is written during the delay";
    to_frame(31);
    EXPECT_NEAR(o.position().x, 1, kTol) << "starts from where the object stands now";
    to_frame(61);
    EXPECT_NEAR(o.position().x, 3, kTol);
    to_frame(91);
    // y keeps the 2 set during the delay, because an x tween writes x alone.
    EXPECT_EQ(o.position(), (Vec3{5, 2, 0}));
}

TEST_F(TweenTest, OfTwoTweensOnOnePropertyTheLaterMadeWins) {
    struct Row {
        const char* what;
        std::function<void(Obj)> first, second;
        Vec3 want;
    };
    // Tweens are applied in the order they were made, so the later one overwrites what both touch.
    // In the third row the full move writes (1, 1) and the x tween then replaces only x, giving
    // (3, 1); in the last row the full move replaces both.
    const Row rows[] = {
        {"two immediate moves",
         [](Obj o) {
             tw::move(o, {1, 0, 0}, 0);
         },
         [](Obj o) {
             tw::move(o, {2, 0, 0}, 0);
         },
         {2, 0, 0}},
        {"immediate after a running one",
         [](Obj o) {
             tw::move(o, {5, 5, 0}, 1);
         },
         [](Obj o) {
             tw::move(o, {-1, 0, 0}, 0);
         },
         {-1, 0, 0}},
        {"world x after a full move",
         [](Obj o) {
             tw::move(o, {1, 1, 0}, 0);
         },
         [](Obj o) { tw::move_x(o, 3, 0); },
         {3, 1, 0}},
        {"full move after world x",
         [](Obj o) { tw::move_x(o, 3, 0); },
         [](Obj o) {
             tw::move(o, {1, 1, 0}, 0);
         },
         {1, 1, 0}},
    };
    for (const auto& r : rows) {
        Obj o = make("box");
        r.first(o);
        r.second(o);
        t.frames(1);
        expect_vec(o.position(), r.want, r.what);
    }
}

// --- loops ----------------------------------------------------------------------------------

TEST_F(TweenTest, LoopsRestartOrPingPong) {
    struct Sample {
        int frame;
        float x;
    };
    struct Row {
        const char* what;
        int count;
        LoopType type;
        std::vector<Sample> samples;
        // Zero can stand for never because done_frame also starts at 0 and frames count from 1.
        int completes_at;  // 0: never
    };
    // x moves 0.1 per frame. The last frame of a restarting pass is the first of the next, so
    // frame 61 reads 0 and not 6; only the final pass shows 6, at frame 181. For Yoyo the count is
    // in single legs, so 2 means out and back, ending at 0. A count of -1 never ends: frame 601 is
    // 600 steps, ten whole legs, and so back at 0.
    const std::vector<Row> rows = {
        {"restart x3",
         3,
         LoopType::Restart,
         {{31, 3}, {60, 5.9f}, {61, 0}, {91, 3}, {121, 0}, {151, 3}, {181, 6}, {240, 6}},
         181},
        {"ping-pong x2", 2, LoopType::Yoyo, {{31, 3}, {61, 6}, {91, 3}, {121, 0}, {200, 0}}, 121},
        {"ping-pong forever",
         -1,
         LoopType::Yoyo,
         {{31, 3}, {61, 6}, {91, 3}, {121, 0}, {151, 3}, {601, 0}, {631, 3}},
         0},
        {"restart forever", -1, LoopType::Restart, {{31, 3}, {61, 0}, {571, 3}}, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Obj o = make("box");
        int done = 0, done_frame = 0;
        // Each row makes a new tween, and its samples count from that tween's creation.
        frame_ = 0;
        tw::move_x(o, 6, 1).ease(Ease::Linear).loops(r.count, r.type).on_complete([&] {
            ++done;
            done_frame = frame_;
        });
        for (const auto& s : r.samples) {
            // Track the frame number for the completion while stepping one frame at a time.
            while (frame_ < s.frame) {
                // Raised before the frame runs, so that a completion called inside the frame
                // records that frame's own number.
                ++frame_;
                t.frames(1);
            }
            EXPECT_NEAR(o.position().x, s.x, kTol) << "frame " << s.frame;
        }
        EXPECT_EQ(done, r.completes_at ? 1 : 0);
        EXPECT_EQ(done_frame, r.completes_at);
        // The endless rows would otherwise keep running; a tween goes away with its target.
        e.destroy(o);
        t.frames(1);
    }
}

// --- rotation -------------------------------------------------------------------------------

TEST_F(TweenTest, RotationShortestWayOrFullDifference) {
    struct Row {
        float from, to;
        bool full;
        float mid;
    };
    // Without full, the difference is taken the short way round. 350 to 10 becomes +20, so half
    // way is 360; with full it is -340, giving 180. 0 to 185 turns -175, half way -87.5, against
    // 92.5 in full. Angles aren't wrapped while the tween runs.
    const Row rows[] = {
        {350, 10, false, 360},    {350, 10, true, 180},    {0, -175, false, -87.5f},
        {0, -175, true, -87.5f},  {0, 185, false, -87.5f}, {0, 185, true, 92.5f},
        {-170, 170, false, -180}, {90, 90, false, 90},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.from << " -> " << r.to << (r.full ? " full" : ""));
        Obj o = make("door");
        o.set_rotation({0, 0, r.from});
        tw::rotate(o, {0, 0, r.to}, 1, r.full).ease(Ease::Linear);
        t.frames(31);
        expect_vec(o.rotation(), {0, 0, r.mid}, "half way");
        t.frames(30);
        // The short way from 350 would finish at 370, but the angle stored at the end is the
        // requested 10.
        EXPECT_EQ(o.rotation(), (Vec3{0, 0, r.to})) << "ends at the angle as given";
    }
}

// --- authored tweens and ids ----------------------------------------------------------------

TEST_F(TweenTest, PlayStartsUnstartedResumesPausedAndLeavesOthersAlone) {
    Obj a = make("a"), b = make("b");
    int done = 0;
    Tween ta = authored(a, "27", 6, 1);
    ta.on_complete = [&] { ++done; };
    // The uid is kept because the tween is moved into the engine, and it is looked up again after
    // it has finished.
    uint32_t uid = e.tweens.add(std::move(ta)).uid();
    e.tweens.add(authored(b, "28", 6, 1));

    to_frame(30);
    EXPECT_EQ(a.position().x, 0) << "unstarted: waits for play";
    tw::play("27");
    // Play is called after frame 30, so frame 31 is time zero and frame 61 is 30 steps in: half of
    // 6.
    to_frame(61);
    EXPECT_NEAR(a.position().x, 3, kTol);
    EXPECT_EQ(b.position().x, 0) << "another id is not touched";

    // Had this restarted the tween, frame 76 would show 1.5. Left alone it is 45 steps in, at 4.5.
    tw::play("27");  // running: not restarted
    to_frame(76);
    EXPECT_NEAR(a.position().x, 4.5f, kTol);

    tw::pause("27");
    to_frame(100);
    EXPECT_NEAR(a.position().x, 4.5f, kTol) << "paused";
    tw::play("27");  // resumes where it stood
    // 45 steps were done before the pause and 15 remain. The first frame after a resume advances
    // at once, unlike the first frame after a start, so frames 101 to 115 finish it and frame 114
    // is one step short.
    to_frame(114);
    EXPECT_EQ(done, 0);
    to_frame(115);
    EXPECT_EQ(a.position().x, 6);
    EXPECT_EQ(done, 1);

    // Moved off the end value so that a replay, or any late write, would be visible.
    a.set_position({0, 0, 0});
    tw::play("27");  // finished: kept, and not played again
    to_frame(200);
    EXPECT_EQ(a.position().x, 0);
    EXPECT_EQ(done, 1);
    // A finished authored tween stays in the list as Done, whereas one made in code is dropped.
    auto kept = e.tweens.find(uid);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->state, TweenState::Done);
}

TEST_F(TweenTest, PlayAlsoStartsAPausedUnstartedTween) {
    Obj a = make("a");
    e.tweens.add(authored(a, "paint", 2, 0));
    // Pausing a tween that has not begun must not stop a later play from starting it. With zero
    // duration, a single frame after play is enough to see the end value.
    tw::pause("paint");
    t.frames(2);
    EXPECT_EQ(a.position().x, 0);
    tw::play("paint");
    t.frames(1);
    EXPECT_EQ(a.position().x, 2);
}

TEST_F(TweenTest, PauseByTargetStopsOnlyThatObject) {
    Obj a = make("a"), b = make("b");
    tw::move(a, {4, 0, 0}, 1);
    tw::scale(a, {3, 3, 3}, 1);
    tw::move(b, {4, 0, 0}, 1);
    t.frames(10);
    // Compared exactly afterwards, since paused tweens write nothing. b is the control, still
    // moving in the same frames.
    Vec3 pa = a.position(), sa = a.scale();
    tw::pause_target(a);
    t.frames(10);
    EXPECT_EQ(a.position(), pa);
    EXPECT_EQ(a.scale(), sa);
    EXPECT_GT(b.position().x, pa.x);
}

TEST_F(TweenTest, TweensDieWithTheirTargetHoweverItGoes) {
    struct Case {
        const char* how;
        std::function<void(Engine&, Obj a, Obj holder)> go;
    };
    const std::vector<Case> cases = {
        {"destroyed", [](Engine& e, Obj a, Obj) { e.destroy(a); }},
        {"its parent destroyed", [](Engine& e, Obj, Obj holder) { e.destroy(holder); }},
        {"the scene replaced",
         [](Engine& e, Obj, Obj) {
             e.load_scene_text(R"({"name": "next", "objects": []})", "next");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        e.load_scene_text(R"({"name": "here", "objects": []})", "here");
        Obj holder = make("holder");
        // a hangs under holder, so destroying the holder takes a with it.
        Obj a = e.create("a", holder), b = make("b");
        // Keeps b through the scene replacement, so each case leaves the same single tween to
        // count.
        b.data()->survives = true;
        int done = 0;
        TweenRef ra = tw::move(a, {4, 0, 0}, 0.5f).on_complete([&] { ++done; });
        // A second tween on a, idle and not yet played, has to go as well, not just the running
        // one.
        e.tweens.add(authored(a, "27", 6, 1));
        tw::move(b, {4, 0, 0}, 0.5f);
        t.frames(5);
        c.go(e, a, holder);
        t.frames(1);
        EXPECT_FALSE(ra.get());
        ASSERT_EQ(e.tweens.all().size(), 1u) << "only b's tween is left";
        EXPECT_EQ(e.tweens.all()[0].target, b.id());
        EXPECT_EQ(e.tweens.live_count(), 1u);
        // A tween bound to a reused slot would move one of these new objects. Playing the dead
        // tween's id must also find nothing to start.
        Obj n1 = make("n1"), n2 = make("n2");  // may take the dead objects' slots
        tw::play("27");
        // Longer than the half second both moves need, so b has arrived and a surviving completion
        // would have been called.
        t.frames(60);
        EXPECT_EQ(done, 0);
        EXPECT_EQ(n1.position(), (Vec3{0, 0, 0}));
        EXPECT_EQ(n2.position(), (Vec3{0, 0, 0}));
        EXPECT_EQ(b.position(), (Vec3{4, 0, 0}));
        // b outlives scene loads, so it has to be removed by hand before the next case counts
        // tweens.
        e.destroy(b);
        t.frames(1);
    }
}

TEST_F(TweenTest, CompletionsThatStartTweensApplyInTheSamePhase) {
    Obj o = make("bowl");
    // The fillers last 5 seconds and stay in the list throughout, so the completions below add
    // tweens to a list that is already long and being walked.
    for (int i = 0; i < 200; ++i) tw::move(make("filler"), {1, 1, 0}, 5);  // room to grow
    // An authored tween made before the chain: its turn in the phase comes first.
    Tween early = authored(o, "late", 0, 0);
    early.prop = TweenProp::MoveY;
    early.to.y = 7;
    // Idle until the chain plays it. By then the phase has passed its place, so it applies in that
    // frame only if the phase comes back to it.
    e.tweens.add(std::move(early));
    std::vector<std::string> order;
    std::string tag = "first";
    // tag is captured by copy, so the callback owns a string that has to be intact when it runs.
    // The tweens made inside have zero duration and complete in the same phase, each calling the
    // next link.
    tw::move_x(o, 2, 0.5f).on_complete([&, tag] {
        order.push_back(tag);
        tw::scale(o, {2, 2, 2}, 0).on_complete([&] {
            order.push_back("second");
            // Adds many tweens while a completion is still running, and the lines after it go on
            // using the callback's captures.
            for (int i = 0; i < 100; ++i) tw::move(make("more"), {0, 0, 0}, 1);
            tw::move_x(o, 5, 0).on_complete([&] { order.push_back("third"); });
            tw::play("late");
        });
    });
    // Half a second is 30 steps, which makes frame 31 the completing one; after 30 frames nothing
    // may have been called.
    t.frames(30);
    EXPECT_TRUE(order.empty());
    t.frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(o.scale(), (Vec3{2, 2, 2}));
    // x comes from the last link, 5 over the earlier 2, and y from the authored tween played
    // inside the chain.
    EXPECT_EQ(o.position(), (Vec3{5, 7, 0}));
}

TEST_F(TweenTest, AuthoredCompletionCallsItsBindings) {
    Obj a = make("a");
    std::vector<std::string> calls;
    // Stands in for the real dispatch and records each call as class and operation, so the final
    // comparison also catches a second call.
    e.tweens.call_binding = [&](const Binding& b) { calls.push_back(b.cls + "." + b.op); };
    Tween tw = authored(a, "4", 1, 0.1f);
    auto b = std::make_shared<Binding>();
    b->object = "a";
    b->cls = "SceneFour";
    b->op = "next";
    tw.bindings.push_back(b);
    e.tweens.add(std::move(tw));
    tw::play("4");
    t.frames(30);
    EXPECT_EQ(calls, (std::vector<std::string>{"SceneFour.next"}));
}

// --- properties -----------------------------------------------------------------------------

TEST_F(TweenTest, MovesWorkInWorldAndLocalSpace) {
    struct Row {
        const char* what;
        std::function<void(Obj)> start;
        // World is parent position plus twice the local position. Moving to world (3, 5) therefore
        // means local (1, 2), and local x = 2 means world x = 5. The single-axis rows leave the
        // other axis at its start, 2 in world and 0.5 in local space.
        Vec3 world, local;
    };
    // The child sits under a parent at (1, 1) scaled by 2, at local (0.5, 0.5): world (2, 2).
    const Row rows[] = {
        {"move",
         [](Obj o) {
             tw::move(o, {3, 5, 0}, 0.2f);
         },
         {3, 5, 0},
         {1, 2, 0}},
        {"move_x", [](Obj o) { tw::move_x(o, 5, 0.2f); }, {5, 2, 0}, {2, 0.5f, 0}},
        {"move_y", [](Obj o) { tw::move_y(o, -1, 0.2f); }, {2, -1, 0}, {0.5f, -1, 0}},
        {"local_move",
         [](Obj o) {
             tw::local_move(o, {1, 1, 0}, 0.2f);
         },
         {3, 3, 0},
         {1, 1, 0}},
        {"local_move_x", [](Obj o) { tw::local_move_x(o, 2, 0.2f); }, {5, 2, 0}, {2, 0.5f, 0}},
        {"local_move_y", [](Obj o) { tw::local_move_y(o, 0, 0.2f); }, {2, 1, 0}, {0.5f, 0, 0}},
    };
    for (const auto& r : rows) {
        Obj parent = make("parent", {1, 1, 0});
        parent.set_scale({2, 2, 2});
        Obj child = e.create("child", parent);
        child.set_local_position({0.5f, 0.5f, 0});
        r.start(child);
        // 0.2 s is 12 steps, done by frame 13, so every row has come to rest.
        t.frames(20);
        expect_vec(child.position(), r.world, std::string(r.what) + " world");
        expect_vec(child.local_position(), r.local, std::string(r.what) + " local");
        // The child goes with its parent, which clears the scene for the next row.
        e.destroy(parent);
        t.frames(1);
    }
}

TEST_F(TweenTest, FadeAndColourStartFromTheSpritesColourAtStart) {
    Obj a = make_sprite("a"), b = make_sprite("b");
    a.sprite().color.a = 0.4f;
    tw::fade(a, 0, 1).ease(Ease::Linear);
    b.sprite().color = {1, 0, 0, 1};
    tw::color(b, {0, 0, 1, 0.5f}, 1).ease(Ease::Linear);
    // Frame 31 is half way. Alpha goes from 0.4 to 0, so 0.2; b's red falls and its blue rises to
    // 0.5, and its alpha from 1 to 0.5 gives 0.75.
    t.frames(31);
    EXPECT_NEAR(a.sprite().color.a, 0.2f, kTol);
    EXPECT_EQ(a.sprite().color.r, 1) << "fade leaves the colour";
    EXPECT_NEAR(b.sprite().color.r, 0.5f, kTol);
    EXPECT_NEAR(b.sprite().color.b, 0.5f, kTol);
    EXPECT_NEAR(b.sprite().color.a, 0.75f, kTol);
    t.frames(30);
    EXPECT_EQ(a.sprite().color.a, 0);
    EXPECT_EQ(b.sprite().color, (Color{0, 0, 1, 0.5f}));
}

TEST_F(TweenTest, JumpArcsPowerHighAndLandsAtTheEnd) {
    Obj o = make("frog");
    tw::jump(o, {4, 0, 0}, 2, 2, 1).ease(Ease::Linear);
    // Two jumps share the second, so each takes 30 steps. Frames 16 and 46 are the tops, at the
    // full height of 2; frame 31 is the touchdown between them, with x half way.
    const std::pair<int, Vec3> samples[] = {
        {16, {1, 2, 0}}, {31, {2, 0, 0}}, {46, {3, 2, 0}}, {61, {4, 0, 0}}};
    for (const auto& [f, want] : samples) {
        to_frame(f);
        expect_vec(o.position(), want, "frame " + std::to_string(f));
    }

    Obj p = make("pea", {0.3f, 0.2f, 0});
    const Vec3 end{1.3f, 0.9f, 0.1f};
    tw::jump(p, end, 1.5f, 1, 0.7f);  // default ease
    float peak = -1e9f;
    // 0.7 s is 42 steps, so 50 frames include both the top and the landing.
    for (int i = 0; i < 50; ++i) {
        t.frames(1);
        peak = std::max(peak, p.position().y);
    }
    EXPECT_EQ(p.position(), end);
    EXPECT_GT(peak, end.y + 1) << "rises well above the line from start to end";
}

TEST_F(TweenTest, ShakeStaysWithinStrengthRepeatsBySeedAndEndsAtTheStart) {
    // Fills in the tween by hand so that the seed can be chosen. It isn't marked authored and its
    // state is left at the default, so it runs without a play.
    auto shake = [&](uint32_t seed) {
        Obj o = make("hint");
        o.set_scale({1, 1, 1});
        Tween tw;
        tw.target = o.id();
        tw.prop = TweenProp::ShakeScale;
        // Strength is per axis. z has none, which is why it is expected to stay exactly 1.
        tw.to = {0.3f, 0.2f, 0};
        tw.p1 = 10;
        tw.p2 = 90;
        tw.duration = 0.5f;
        tw.seed = seed;
        e.tweens.add(std::move(tw));
        return o;
    };
    Obj a = shake(7), b = shake(7), c = shake(8);
    bool moved = false, same = true, differs = false;
    // These 30 frames are the shake itself; frame 31, run after the loop, is the end. All three
    // objects advance together, so their scales can be compared frame by frame.
    for (int i = 0; i < 30; ++i) {
        t.frames(1);
        Vec3 s = a.scale();
        EXPECT_LE(std::fabs(s.x - 1), 0.3f + kTol);
        EXPECT_LE(std::fabs(s.y - 1), 0.2f + kTol);
        EXPECT_EQ(s.z, 1);
        // Guards against a shake that stays within its limits by hardly moving.
        moved |= std::fabs(s.x - 1) > 0.05f || std::fabs(s.y - 1) > 0.05f;
        same &= s == b.scale();
        differs |= !(s == c.scale());
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(same) << "one seed, one shake";
    EXPECT_TRUE(differs) << "another seed, another shake";
    t.frames(1);
    EXPECT_EQ(a.scale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(c.scale(), (Vec3{1, 1, 1}));
}

// --- key-value form -------------------------------------------------------------------------

TEST_F(TweenTest, KeyValueForm) {
    struct Sample {
        int frame;
        Vec3 want;
    };
    struct Row {
        const char* what;
        bool scale;
        KV kv;
        std::vector<Sample> samples;
    };
    // Every object starts at (0, 1, 0) with zero scale, and 0.5 s is 30 steps. Axes that aren't
    // named keep their value. With defaults, frame 31 is half of one second: 2 * 0.96875 = 1.9375.
    // Out-back gives 2 * 1.0876975 = 2.175395. Both loop types run on without a count, and both
    // spellings, easetype and easeType, are accepted.
    const std::vector<Row> rows = {
        {"x only",
         false,
         {{"x", 2.0f}, {"time", 0.5f}, {"easetype", std::string("linear")}},
         {{16, {1, 1, 0}}, {31, {2, 1, 0}}}},
        {"position",
         false,
         {{"position", Vec3{1, 2, 0}}, {"time", 0.5f}, {"easeType", std::string("linear")}},
         {{16, {0.5f, 1.5f, 0}}, {31, {1, 2, 0}}}},
        {"defaults: 1 s, out-expo", false, {{"x", 2.0f}}, {{31, {1.9375f, 1, 0}}, {61, {2, 1, 0}}}},
        {"delay",
         false,
         {{"x", 2.0f}, {"time", 0.5f}, {"delay", 0.5f}, {"easetype", std::string("linear")}},
         {{31, {0, 1, 0}}, {46, {1, 1, 0}}, {61, {2, 1, 0}}}},
        {"out-back overshoots",
         false,
         {{"x", 2.0f}, {"time", 0.5f}, {"easetype", std::string("easeOutBack")}},
         {{16, {2.175395f, 1, 0}}, {31, {2, 1, 0}}}},
        {"ping-pong forever",
         false,
         {{"position", Vec3{0, 1.1f, 0}},
          {"time", 0.5f},
          {"easeType", std::string("linear")},
          {"loopType", std::string("pingPong")}},
         {{31, {0, 1.1f, 0}}, {61, {0, 1, 0}}, {91, {0, 1.1f, 0}}, {601, {0, 1, 0}}}},
        {"loop restarts",
         false,
         {{"x", 2.0f},
          {"time", 0.5f},
          {"easetype", std::string("linear")},
          {"looptype", std::string("loop")}},
         {{16, {1, 1, 0}}, {31, {0, 1, 0}}, {46, {1, 1, 0}}}},
        {"loop none",
         false,
         {{"x", 2.0f},
          {"time", 0.5f},
          {"easetype", std::string("linear")},
          {"looptype", std::string("none")}},
         {{31, {2, 1, 0}}, {61, {2, 1, 0}}}},
        {"scale with delay",
         true,
         {{"scale", Vec3{1, 1, 1}},
          {"time", 0.5f},
          {"easeType", std::string("linear")},
          {"delay", 0.5f}},
         {{31, {0, 0, 0}}, {46, {0.5f, 0.5f, 0.5f}}, {61, {1, 1, 1}}}},
    };
    for (const auto& r : rows) {
        Obj o = make("ExitDialog", {0, 1, 0});
        o.set_scale({0, 0, 0});
        if (r.scale)
            tw::scale_to(o, r.kv);
        else
            tw::move_to(o, r.kv);
        // Has to come before the first to_frame of the row, or the steps would be counted from the
        // previous row's last sample.
        frame_ = 0;
        for (const auto& s : r.samples) {
            to_frame(s.frame);
            expect_vec(r.scale ? o.scale() : o.position(), s.want,
                       std::string(r.what) + " at frame " + std::to_string(s.frame));
        }
        e.destroy(o);
        t.frames(1);
    }
    // Covers the whole table: no key or value used above may be reported as an error.
    EXPECT_TRUE(t.error_lines.empty());
}

TEST_F(TweenTest, KeyValueFormReportsBadKeys) {
    Obj o = make("P_Bg");
    // Two separate problems in one call, an unknown key and a known key with an unreadable value.
    // Each is reported under its key, so the first doesn't hide the second.
    tw::move_to(o, {{"x", 1.0f}, {"speed", 3.0f}, {"easetype", std::string("wobbly")}});
    EXPECT_TRUE(t.errored("speed"));
    EXPECT_TRUE(t.errored("easetype"));
    // Without a scale value there is nothing to tween to, so the returned reference is empty as
    // well as the error being logged.
    EXPECT_FALSE(tw::scale_to(o, {{"time", 1.0f}}).get());
    EXPECT_TRUE(t.errored("scale"));
}

}  // namespace
}  // namespace sk
