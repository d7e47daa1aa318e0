// The engine's frame, objects, routines, pointer dispatch, drop test, camera and scene files.

#include "platform/engine.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "support/test_support.hpp"

using namespace sk;
using sk::test::TestEngine;

namespace {

// Null outside an EngineTest, which makes note() do nothing in the plain TEST cases. The fixture's
// list is destroyed before its engine, so TearDown must clear this pointer first, or a destroy
// hook run by the engine's teardown would write into a dead vector.
std::vector<std::string>* g_calls = nullptr;
void note(const std::string& s) {
    if (g_calls) g_calls->push_back(s);
}

// Writes every hook it gets into the call list, tagged with its object's name.
class Recorder : public Behaviour {
public:
    int32_t count = 0;
    std::string label;
    Obj other;
    // When set, press() removes this behaviour from its own object. The note is written first, and
    // nothing in the hook touches the instance after the removal.
    bool remove_self_on_press = false;
    void awake() override { note(object().name() + ".awake"); }
    void start() override { note(object().name() + ".start"); }
    void update() override { note(object().name() + ".update"); }
    void press() override {
        note(object().name() + ".press");
        if (remove_self_on_press) object().remove<Recorder>();
    }
    void drag() override { note(object().name() + ".drag"); }
    void release() override { note(object().name() + ".release"); }
    void on_destroy() override { note(object().name() + ".destroy"); }
    void ping() { note(object().name() + ".ping"); }
    void with_sprite(const std::string& s) { note(object().name() + ".sprite:" + s); }
    void with_int(int32_t i) { note(object().name() + ".int:" + std::to_string(i)); }
};

// Both routines write frame numbers into one list. chain() adds them as they are and ticks() adds
// them negated, so a test can tell them apart by sign as long as the frame number is above zero.
class Sequencer : public Behaviour {
public:
    std::vector<int64_t> marks;
    // At 60 frames a second the waits of 3, 1 and 1 seconds put the marks 0, 180, 240 and 300
    // frames after the start.
    Routine chain() {
        marks.push_back(engine_->frame_count());
        co_await seconds(3);
        marks.push_back(engine_->frame_count());
        co_await seconds(1);
        marks.push_back(engine_->frame_count());
        co_await seconds(1);
        marks.push_back(engine_->frame_count());
    }
    // Started on frame 5, this marks -5, -6 and -7. The wait after the last mark keeps the routine
    // alive for one more frame, so it ends on its third resume.
    Routine ticks() {
        for (int i = 0; i < 3; ++i) {
            marks.push_back(-engine_->frame_count());
            co_await next_frame();
        }
    }
};

// Runs whatever the test hands it in its hooks.
class Phases : public Behaviour {
public:
    // An empty function is skipped, so a test can set either hook at any time, also after the
    // behaviour has started.
    std::function<void(Phases&)> on_start, on_update;
    void start() override {
        if (on_start) on_start(*this);
    }
    void update() override {
        if (on_update) on_update(*this);
    }
    void on_destroy() override { note(object().name() + ".destroy"); }
    // The tag is taken by value because the coroutine outlives the call that made it: a reference
    // to the caller's temporary would dangle once the routine resumes a frame later.
    Routine wait_frame(std::string tag) {
        co_await next_frame();
        note(tag);
    }
};

// One authored field of every kind, and ops taking a float and an object.
class Kinds : public Behaviour {
public:
    // The order must match the name list given at registration, where the third name, "Sleepy",
    // stands for the third value.
    enum class Mood { Calm, Busy, Sleepy };
    bool flag = false;
    float speed = 0;
    Mood mood = Mood::Calm;
    std::vector<Obj> parts;
    std::vector<std::string> names;
    Vec3 spot;
    // std::to_string writes six decimals, so the cut to four characters turns "0.250000" into
    // "0.25" and "1.500000" into "1.50".
    void with_float(float f) { note(object().name() + ".float:" + std::to_string(f).substr(0, 4)); }
    void with_object(Obj o) { note(object().name() + ".object:" + (o ? o.name() : "<none>")); }
};

// The strings are what scene files use for classes, fields and ops. A C++ member can be renamed
// freely, but changing its string here breaks the JSON in the tests below.
sk::AutoRegister reg([](Registry& r) {
    r.add<Recorder>("Recorder")
        .field("count", &Recorder::count)
        .field("label", &Recorder::label)
        .field("other", &Recorder::other)
        .field("remove_self_on_press", &Recorder::remove_self_on_press)
        .op("ping", &Recorder::ping)
        .op("with_sprite", &Recorder::with_sprite)
        .op("with_int", &Recorder::with_int);
    r.add<Sequencer>("Sequencer");
    r.add<Phases>("Phases");
    r.add<Kinds>("Kinds")
        .field("flag", &Kinds::flag)
        .field("speed", &Kinds::speed)
        .enum_field("mood", &Kinds::mood, {"Calm", "Busy", "Sleepy"})
        .field("parts", &Kinds::parts)
        .field("names", &Kinds::names)
        .field("spot", &Kinds::spot)
        .op("with_float", &Kinds::with_float)
        .op("with_object", &Kinds::with_object);
});

// Gives a test its own engine and call list, and points the shared recorder at that list while the
// test runs.
struct EngineTest : ::testing::Test {
    TestEngine t;
    std::vector<std::string> calls;
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
    // SIZE_MAX means the call was not recorded. It also sorts after every real index, so in a
    // less-than check the left-hand call must have been recorded for the check to pass.
    size_t index_of(const std::string& s) {
        auto it = std::find(calls.begin(), calls.end(), s);
        return it == calls.end() ? SIZE_MAX : static_cast<size_t>(it - calls.begin());
    }
    /// A press and a release at the centre of the world, a frame each.
    void click() {
        // Press and release need a frame each, because the engine sees the pointer's state once a
        // frame: both in the same frame would leave no held frame between the two edges.
        t.pointer_down({0, 0, 0});
        t.frames(1);
        t.pointer_up();
        t.frames(1);
    }
};

// "low" covers x from -1 to 1 and "high" from -0.5 to 1.5, so they overlap around the origin.
// "low" also refers to "high" before that object appears in the file, which makes loading resolve
// a forward reference.
const char* kTwoBoxes = R"({
  "name": "fixture",
  "objects": [
    { "name": "low", "position": [0, 0, 0],
      "sprite": { "sprites": ["ui/button_round.svg"], "size": [2, 2], "order": 1 },
      "collider": { "size": [2, 2] },
      "behaviours": [ { "class": "Recorder", "fields": { "count": 3, "label": "x", "other": "high" } } ] },
    { "name": "high", "position": [0.5, 0, 5],
      "sprite": { "sprites": ["ui/button_round.svg"], "size": [2, 2], "order": 2 },
      "collider": { "size": [2, 2] },
      "behaviours": [ { "class": "Recorder" } ] }
  ]
})";

}  // namespace

TEST_F(EngineTest, SceneLoadWakesEveryObjectThenStartsThemAndSetsFields) {
    ASSERT_TRUE(t.load_json(kTwoBoxes));
    // "high" is the last object in the file and "low" the first, so this order shows two passes:
    // all the waking is done before the starting begins. Waking each object and starting it at
    // once would fail here.
    EXPECT_LT(index_of("high.awake"), index_of("low.start"));
    auto* r = t.obj("low").get<Recorder>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->count, 3);
    EXPECT_EQ(r->label, "x");
    EXPECT_EQ(r->other, t.obj("high"));
    t.frames(1);
    EXPECT_NE(index_of("low.update"), SIZE_MAX);
}

TEST_F(EngineTest, PressGoesToTheTopmostColliderAndDragRunsEveryHeldFrame) {
    ASSERT_TRUE(t.load_json(kTwoBoxes));
    // The hooks of the load are dropped, so what follows counts calls from the press onwards.
    calls.clear();
    t.pointer_down({0.2f, 0, 0});  // inside both; "high" has the higher sorting order
    t.frames(1);
    EXPECT_NE(index_of("high.press"), SIZE_MAX);
    EXPECT_EQ(index_of("low.press"), SIZE_MAX);
    t.frames(3);  // no movement: the drag step still runs every frame
    // Four frames have run since the press and three drags are counted, so the frame of the press
    // gives no drag of its own.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "high.drag"), 3);
    t.pointer_up();
    t.frames(1);
    EXPECT_NE(index_of("high.release"), SIZE_MAX);
}

TEST_F(EngineTest, ABehaviourRemovedDuringItsPressGetsNoDragAndNoRelease) {
    ASSERT_TRUE(t.load_json(kTwoBoxes));
    // The press hook now takes the behaviour off its own object while the engine is in the middle
    // of dispatching to it. The pointer stays down for two more frames and is then let go, so a
    // target kept from the press would show up as a drag or a release.
    t.obj("high").get<Recorder>()->remove_self_on_press = true;
    calls.clear();
    t.pointer_down({0.2f, 0, 0});
    t.frames(3);
    t.pointer_up();
    t.frames(2);
    EXPECT_NE(index_of("high.press"), SIZE_MAX);
    EXPECT_EQ(index_of("high.drag"), SIZE_MAX);
    EXPECT_EQ(index_of("high.release"), SIZE_MAX);
    EXPECT_EQ(t.obj("high").get<Recorder>(), nullptr);
}

TEST_F(EngineTest, DestroyTakesEffectAtTheEndOfTheFrameWithChildren) {
    ASSERT_TRUE(t.load_json(R"({"objects": [
        {"name": "parent", "children": [{"name": "kid", "behaviours": [{"class": "Recorder"}]},
            {"name": "k1", "behaviours": [{"class": "Recorder"}]}, {"name": "k2"}]}]})"));
    // This handle is kept past the object's removal on purpose, to see it turn false and then to
    // use it while stale.
    Obj p = t.obj("parent");
    // One child going leaves its brothers listed in order.
    t.e.destroy(t.obj("k1"));
    t.frames(1);
    EXPECT_NE(index_of("k1.destroy"), SIZE_MAX);
    // Before the destroy the list was kid, k1, k2. Closing the gap must keep the order, since
    // child(1) is expected to be "k2" afterwards.
    ASSERT_EQ(p.data()->children.size(), 2u);
    EXPECT_EQ(p.child(0).name(), "kid");
    EXPECT_EQ(p.child(1).name(), "k2");
    t.e.destroy(p);
    EXPECT_TRUE(t.obj("kid"));  // still there until the frame ends
    t.frames(1);
    EXPECT_FALSE(p);
    EXPECT_FALSE(t.obj("kid"));
    EXPECT_FALSE(t.obj("k2"));
    EXPECT_NE(index_of("kid.destroy"), SIZE_MAX);
    // A stale handle does nothing.
    p.set_position({1, 2, 3});
    // Reading through a dead handle gives a zero vector, so neither the write above nor this read
    // reaches memory of the freed object.
    EXPECT_EQ(p.position(), Vec3{});
}

TEST_F(EngineTest, ClassAddedAtRunTimeWakesAtOnceAndStartsBeforeItsFirstUpdate) {
    ASSERT_TRUE(t.load_json(R"({"objects": [{"name": "host"}]})"));
    calls.clear();
    auto* r = t.obj("host").add<Recorder>();
    ASSERT_NE(r, nullptr);
    // add() runs awake before it returns, while start waits for the next frame and comes ahead of
    // that frame's update. A caller can therefore set fields after add() and have them in place
    // for start.
    EXPECT_EQ(calls, std::vector<std::string>{"host.awake"});
    EXPECT_EQ(r->count, 0);
    t.frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"host.awake", "host.start", "host.update"}));
}

TEST_F(EngineTest, MissingNamesAreLoggedOncePerSceneAndUseDoesNothing) {
    ASSERT_TRUE(t.load_json(R"({"name": "here", "objects": [{"name": "a"}]})"));
    // The lookup hands back an empty handle. Its sprite() and audio() can still be used, so game
    // code may chain calls on a missing object without testing it first.
    Obj none = find("nobody");
    none.set_position({1, 1, 1});
    none.sprite().set_alpha(0.5f);
    none.audio().play();
    find("nobody");
    int n = 0;
    // The comparison adds 1 for a matching line, so n counts repeats exactly. The second find of
    // the same name must not raise it above one.
    for (auto& l : t.error_lines) n += l == "missing object nobody in here";
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(none);
}

TEST_F(EngineTest, FindSeesOnlyActiveObjectsAndPrefersTheSceneOverSurvivors) {
    ASSERT_TRUE(t.load_json(R"({"objects": [
        {"name": "keep", "survive": true, "position": [1, 0, 0]},
        {"name": "hidden", "active": false}]})"));
    EXPECT_FALSE(t.e.try_find("hidden"));
    ASSERT_TRUE(t.load_json(R"({"objects": [{"name": "keep", "position": [2, 0, 0]}]})"));
    // Two active objects are now called "keep", the survivor at x = 1 and the new one at x = 2. A
    // lookup by name gives the one of the current scene, while find_all lists both.
    EXPECT_FLOAT_EQ(t.obj("keep").position().x, 2);
    EXPECT_EQ(t.e.find_all("keep").size(), 2u);
}

// The name index is made again at a scene change: the old scene's names are gone for good,
// and what has the same name is found in creation order, survivors first.
TEST_F(EngineTest, ASceneChangeLeavesTheNamesOfTheNewSceneAndTheSurvivorsOnly) {
    ASSERT_TRUE(t.load_json(R"({"objects": [
        {"name": "keep", "survive": true, "children": [{"name": "cup"}]},
        {"name": "cup"}, {"name": "bowl", "children": [{"name": "spoon"}]}]})"));
    ASSERT_TRUE(
        t.load_json(R"({"objects": [{"name": "cup"}, {"name": "spoon", "active": false}]})"));
    // "bowl" had no survivor above it and is gone. The "cup" under "keep" lived on with its
    // parent, and it is listed ahead of the new scene's "cup" because it was created earlier.
    EXPECT_TRUE(t.e.find_all("bowl").empty());
    ASSERT_EQ(t.e.find_all("cup").size(), 2u);
    EXPECT_EQ(t.e.find_all("cup")[0].parent().name(), "keep");
    EXPECT_FALSE(t.e.find_all("cup")[1].parent());
    // find_all also returns inactive objects, unlike try_find, so the hidden "spoon" of the new
    // scene is counted. The old "spoon" went with its parent "bowl".
    ASSERT_EQ(t.e.find_all("spoon").size(), 1u);
    EXPECT_FALSE(t.e.find_all("spoon")[0].active_self());
    // A renamed and a new object are found, the old name no longer.
    t.e.rename(t.e.find_all("cup")[1], "mug");
    t.e.create("plate");
    EXPECT_EQ(t.e.find_all("cup").size(), 1u);
    EXPECT_TRUE(t.e.try_find("mug"));
    EXPECT_TRUE(t.e.try_find("plate"));
}

// Many objects of few names (long runs of slots, the table growing several times), some
// destroyed and some renamed in a seeded order: every name finds its living objects, in the
// order they were named, as a plain list per name does.
TEST_F(EngineTest, TheNameIndexAgreesWithAListPerNameThroughGrowthRemovalAndRenaming) {
    const std::vector<std::string> names = {"", "s", "cup", "bite", "Container", "a", "b"};
    // The model to compare with: for each name, the ids in the order the objects got that name.
    std::map<std::string, std::vector<ObjectId>> want;
    std::vector<Obj> living;
    uint32_t seed = 7;
    // Unsigned arithmetic wraps, so the sequence is the same on every run. The low eight bits are
    // shifted away because the lowest bit of such a generator merely alternates, which would make
    // next(2) switch between destroy and rename in turn. The argument must not be zero.
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    // Must run while the object still has its old name, since the name picks the list to erase
    // from. The id has to be in that list, as erasing at end() is undefined.
    auto forget = [&](Obj o) {
        auto& list = want[o.name()];
        list.erase(std::find(list.begin(), list.end(), o.id()));
    };
    for (int round = 0; round < 6; ++round) {
        // Six rounds create 900 objects over seven names, so a name gets well over a hundred on
        // average. Each round adds 150 to the living list and takes 40 out, so a pick from it has
        // something to choose from.
        for (int i = 0; i < 150; ++i) {
            Obj o = t.e.create(names[next(uint32_t(names.size()))]);
            want[o.name()].push_back(o.id());
            living.push_back(o);
        }
        for (int i = 0; i < 40; ++i) {
            const size_t k = next(uint32_t(living.size()));
            Obj o = living[k];
            // A renamed object leaves this list too, so it is not picked a second time. It stays
            // in the model and must still be found in later rounds.
            living.erase(living.begin() + long(k));
            forget(o);
            if (next(2)) {
                t.e.destroy(o);
            } else {
                const std::string to = names[next(uint32_t(names.size()))];
                t.e.rename(o, to);
                // A renamed object goes to the end of its new list, even when the name drawn is
                // the one it had before.
                want[to].push_back(o.id());
            }
        }
        // Destroys are carried out at the end of a frame, so the comparison has to wait for one.
        t.frames(1);
        for (const auto& n : names) {
            SCOPED_TRACE("round " + std::to_string(round) + ", name \"" + n + "\"");
            std::vector<ObjectId> got;
            for (Obj o : t.e.find_all(n)) got.push_back(o.id());
            EXPECT_EQ(got, want[n]);
        }
    }
    EXPECT_FALSE(t.e.try_find("nobody"));
}

TEST_F(EngineTest, SceneLoadIsDeferredToTheEndOfTheFrame) {
    ASSERT_TRUE(t.load_json(R"({"name": "one", "objects": [{"name": "a"}]})"));
    t.e.load_scene("fixtures/engine_empty.json");
    // The call only asks for the scene. The old one stays in place for the rest of the frame, so
    // code that runs after the request can still use its objects.
    EXPECT_EQ(t.e.scene_name(), "one");
    t.frames(1);
    EXPECT_EQ(t.e.scene_name(), "empty");
    EXPECT_FALSE(t.obj("a"));
}

TEST_F(EngineTest, ReparentKeepsTheWorldPosition) {
    ASSERT_TRUE(t.load_json(R"({"objects": [
        {"name": "box", "position": [2, 1, 0], "scale": [2, 2, 1]},
        {"name": "item", "position": [3, 3, 0]}]})"));
    Obj item = t.obj("item");
    // The box sits at (2, 1) with scale 2, so keeping the item at (3, 3) gives it a local x of (3
    // - 2) / 2 = 0.5.
    item.set_parent(t.obj("box"));
    EXPECT_FLOAT_EQ(item.position().x, 3);
    EXPECT_FLOAT_EQ(item.position().y, 3);
    EXPECT_FLOAT_EQ(item.local_position().x, 0.5f);
    EXPECT_EQ(t.obj("box").child_count(), 1);
    EXPECT_EQ(t.obj("box").child(0), item);
}

TEST_F(EngineTest, InstantiateCopiesTheTreeAtAPositionWithNoRotation) {
    ASSERT_TRUE(t.load_json(R"({"objects": [
        {"name": "tmpl", "rotation": [0, 0, 45], "sprite": {"sprites": ["ui/button_round.svg"]},
         "behaviours": [{"class": "Recorder", "fields": {"count": 7}}],
         "children": [{"name": "tmpl_child"}]}]})"));
    // Clearing the load's calls leaves those of the copy alone. No frame follows, so the list
    // below has one awake and no start, and the copied child adds nothing because it has no
    // Recorder.
    calls.clear();
    Obj c = instantiate(t.obj("tmpl"), {1, 2, 0});
    EXPECT_EQ(c.position(), (Vec3{1, 2, 0}));
    // The template is turned by 45 degrees, so a zero here shows that the copy does not take over
    // its rotation. The field value 7 is carried over.
    EXPECT_EQ(c.rotation(), (Vec3{0, 0, 0}));
    EXPECT_EQ(c.child_count(), 1);
    EXPECT_EQ(c.get<Recorder>()->count, 7);
    EXPECT_EQ(calls, std::vector<std::string>{"tmpl.awake"});
}

TEST_F(EngineTest, RoutinesRunAtOnceAndResumeOnExactFrames) {
    ASSERT_TRUE(
        t.load_json(R"({"objects": [{"name": "s", "behaviours": [{"class": "Sequencer"}]}]})"));
    auto* s = t.obj("s").get<Sequencer>();
    t.frames(5);  // frame numbers above 0, so the tick marks (negated) stay apart
    int64_t f0 = t.e.frame_count();
    s->start_routine(s->chain());
    s->start_routine(s->ticks());
    EXPECT_EQ(s->marks, (std::vector<int64_t>{f0, -f0}));  // both ran to their first wait
    // The last mark of chain() falls on frame 300 after the start, so this is just enough: a wait
    // that ran one frame long would leave that mark out.
    t.frames(300);
    std::vector<int64_t> chain;
    for (auto m : s->marks)
        if (m >= 0) chain.push_back(m - f0);
    EXPECT_EQ(chain, (std::vector<int64_t>{0, 180, 240, 300}));
    EXPECT_EQ(std::count_if(s->marks.begin(), s->marks.end(), [](int64_t m) { return m < 0; }), 3);
}

TEST_F(EngineTest, RoutinesEndWithTheirOwner) {
    ASSERT_TRUE(
        t.load_json(R"({"objects": [{"name": "s", "behaviours": [{"class": "Sequencer"}]}]})"));
    auto* s = t.obj("s").get<Sequencer>();
    s->start_routine(s->chain());
    // The routine is suspended in its first wait and will use its behaviour when it resumes, so it
    // must be dropped together with the owner. The 400 frames below go past the 300 it would have
    // needed to finish.
    EXPECT_EQ(t.e.routine_count(), 1u);
    t.e.destroy(t.obj("s"));
    t.frames(1);
    EXPECT_EQ(t.e.routine_count(), 0u);
    t.frames(400);  // nothing resumes into the freed behaviour (ASan would tell)
}

TEST_F(EngineTest, DropTestIsStrictIgnoresDepthAndReadsBoundsAfresh) {
    ASSERT_TRUE(t.load_json(R"({"objects": [
        {"name": "target", "position": [0, 0, 7],
         "sprite": {"sprites": ["ui/button_round.svg"], "size": [2, 4]}}]})"));
    // A size of 2 by 4 around the origin puts the edges at x = ±1 and y = ±2. Points on an edge
    // count as outside, and the depth of 7 plays no part.
    Rect b = t.obj("target").bounds();
    struct Case {
        float x, y;
        bool inside;
    };
    for (Case c : {Case{0, 0, true}, Case{-1, 0, false}, Case{1, 0, false}, Case{0, 2, false},
                   Case{0, -2, false}, Case{0.99f, 1.99f, true}, Case{1.01f, 0, false}})
        EXPECT_EQ(b.contains_strict(c.x, c.y), c.inside) << c.x << "," << c.y;
    // bounds() returned a value, so b still describes the old place. The next lines ask again
    // after the move and after the turn, and a cached rectangle would fail both.
    t.obj("target").set_position({5, 0, 0});
    EXPECT_TRUE(t.obj("target").bounds().contains_strict(5, 0));
    // The cosine of 60 degrees is 0.5, so the height of 4 is seen as 2.
    t.obj("target").set_rotation({60, 0, 0});  // turned about x: half as tall on screen
    Rect r = t.obj("target").bounds();
    EXPECT_NEAR(r.max.y - r.min.y, 2.0f, 1e-4f);
}

TEST_F(EngineTest, CameraRoundTripAndSafeArea) {
    // Two portrait sizes of the same ratio, one landscape and one very tall screen, so the safe
    // area is tested where the width is scarce and where the height is.
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{1920, 1080},
                        std::pair{600, 1600}}) {
        t.e.camera.screen_w = w;
        t.e.camera.screen_h = h;
        Vec3 p = t.e.camera.screen_to_world(t.e.camera.world_to_screen({1.5f, -2.5f, 0}));
        EXPECT_NEAR(p.x, 1.5f, 1e-3f);
        EXPECT_NEAR(p.y, -2.5f, 1e-3f);
        // The visible half sizes may be larger than the safe area but not smaller, apart from a
        // small allowance for float rounding.
        EXPECT_GE(t.e.camera.half_width() + 1e-4f, Camera::safe_half_w);
        EXPECT_GE(t.e.camera.half_height() + 1e-4f, Camera::safe_half_h);
    }
}

// The button has a sprite and no collider, so the click at the origin has to land by the sprite's
// size. Its two bindings check that a number and a string each reach an op of the matching type.
TEST_F(EngineTest, ButtonClickCallsItsBindingsOnlyWhenEnabled) {
    ASSERT_TRUE(t.load_json(R"({"objects": [
        {"name": "ctl", "behaviours": [{"class": "Recorder"}]},
        {"name": "btn", "sprite": {"sprites": ["ui/button_round.svg"], "size": [1, 1]},
         "button": {"on_click": [{"object": "ctl", "class": "Recorder", "op": "with_int", "arg": 4},
                                 {"object": "ctl", "class": "Recorder", "op": "with_sprite", "arg": "bowl2"}]}}]})"));
    click();
    EXPECT_NE(index_of("ctl.int:4"), SIZE_MAX);
    EXPECT_NE(index_of("ctl.sprite:bowl2"), SIZE_MAX);
    calls.clear();
    // Switching the button off must stop the click itself: the sprite stays in place and the
    // pointer does the same as before.
    t.obj("btn").button().enabled = false;
    click();
    EXPECT_EQ(index_of("ctl.int:4"), SIZE_MAX);
}

TEST_F(EngineTest, EveryClickIsHeardTheSoftClickOnlyWhenTheClickPlaysNothingOfItsOwn) {
    ASSERT_TRUE(t.load_json(R"({"objects": [
        {"name": "ctl", "behaviours": [{"class": "Recorder"}]},
        {"name": "ding", "audio": {"clip": "ding.wav"}},
        {"name": "btn", "sprite": {"sprites": ["ui/button_round.svg"], "size": [1, 1]},
         "button": {"on_click": [{"object": "ctl", "class": "Recorder", "op": "with_int", "arg": 4}]}}]})"));
    click();
    EXPECT_EQ(t.count_events("sound btn click.wav"), 1) << "a silent button gets the soft click";
    // A function added at run time is called next to the authored binding. It plays a sound during
    // the click, and that is what holds the soft click back.
    t.obj("btn").button().on_click_fns.push_back([&] { t.obj("ding").audio().play(); });
    click();
    EXPECT_EQ(t.count_events("sound ding ding.wav"), 1);
    // The events add up over the whole test, so a count still at 1 means that the second click
    // added no soft click.
    EXPECT_EQ(t.count_events("sound btn click.wav"), 1) << "its own sound, and no click over it";
    t.pointer_down({0, 0, 0});  // pressed, then let go beside it: no click, no sound
    t.frames(1);
    // The button reaches 0.5 from its centre, so letting go at (3, 3) is well outside it. The
    // total stays at one soft click and one ding.
    t.pointer_move({3, 3, 0});
    t.pointer_up();
    t.frames(1);
    EXPECT_EQ(t.count_events("sound"), 2);
}

TEST(SceneFileErrors, NameTheFileAndTheJsonPath) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // Each row has a single fault in an otherwise loadable scene. The expected line starts with
    // the label passed to the loader, followed by the path to the faulty value, with list
    // positions counted from zero.
    const Case cases[] = {
        {R"({"objects": [{"name": "a", "behaviours": [{"class": "Nope"}]}]})",
         "bad: /objects/0/behaviours/0/class: unknown class \"Nope\""},
        {R"({"objects": [{"name": "a", "behaviours": [{"class": "Recorder", "fields": {"cnt": 1}}]}]})",
         "bad: /objects/0/behaviours/0/fields/cnt: unknown field"},
        {R"({"objects": [{"name": "a", "behaviours": [{"class": "Recorder", "fields": {"count": "x"}}]}]})",
         "bad: /objects/0/behaviours/0/fields/count: expected an integer"},
        {R"({"objects": [{"name": "a", "button": {"on_click": [{"object": "a", "class": "Recorder", "op": "pong"}]}}]})",
         "bad: /objects/0/button/on_click/0/op: unknown op \"pong\""},
        {R"({"objects": [{"name": "a", "button": {"on_click": [{"object": "a", "class": "Recorder", "op": "with_int", "arg": "x"}]}}]})",
         "bad: /objects/0/button/on_click/0/arg: Recorder.with_int needs an integer"},
        {R"({"objects": [{"name": "a", "children": [{"name": "b", "positon": [0, 0]}]}]})",
         "bad: /objects/0/children/0/positon: unknown key"},
        {R"({"objects": [{"name": "a", "sprite": {"sprites": ["no/such.svg"]}}]})",
         "bad: /objects/0/sprite/sprites/0: no such art file"},
        {R"({"objects": [{"name": "a"}], "tweens": [{"target": "b", "type": "move", "to": [0, 0]}]})",
         "bad: /tweens/0/target: no object named \"b\""},
        {R"({"objects": [{"name": "a"}], "tweens": [{"target": "a", "type": "move", "to": [0, 0], "ease": "wobbly"}]})",
         "bad: /tweens/0/ease: unknown ease"},
        {R"({"objects": [{"name": "a", "behaviours": [{"class": "Kinds", "fields": {"mood": "Angry"}}]}]})",
         "bad: /objects/0/behaviours/0/fields/mood: expected one of Calm, Busy, Sleepy, got "
         "\"Angry\""},
        {R"({"objects": [{"name": "a", "behaviours": [{"class": "Kinds", "fields": {"parts": ["a", "b"]}}]}]})",
         "bad: /objects/0/behaviours/0/fields/parts: no object named \"b\" in this file"},
        {R"({"objects": [{"name": "a", "behaviours": [{"class": "Kinds", "fields": {"names": ["x", 1]}}]}]})",
         "bad: /objects/0/behaviours/0/fields/names: expected a list of strings"},
        {R"({"objects": [{"name": "a", "button": {"on_click": [{"object": "a", "class": "Kinds", "op": "with_float", "arg": "x"}]}}]})",
         "bad: /objects/0/button/on_click/0/arg: expected a number"},
        {R"({"objects": [{"name": "a", "button": {"on_click": [{"object": "a", "class": "Kinds", "op": "with_object"}]}}]})",
         "bad: /objects/0/button/on_click/0/arg: Kinds.with_object needs an object name"},
        {R"({"objects": [{"name": "a", "button": {"on_click": [{"object": "a", "class": "Recorder", "op": "ping", "arg": 1}]}}]})",
         "bad: /objects/0/button/on_click/0/arg: Recorder.ping takes no argument"},
    };
    for (const Case& c : cases) {
        // A new engine per row keeps the error lines of one case from satisfying the check of the
        // next.
        TestEngine t;
        ASSERT_TRUE(t.load_json(R"({"name": "keep", "objects": [{"name": "still_here"}]})"));
        EXPECT_FALSE(t.e.load_scene_text(c.json, "bad"));
        EXPECT_TRUE(t.errored(c.expected))
            << c.expected << "\n got: " << (t.error_lines.empty() ? "" : t.error_lines.back());
        EXPECT_EQ(t.e.scene_name(), "keep");  // the scene on screen stays
        EXPECT_TRUE(t.obj("still_here"));
        // In the rows "a" is mostly valid itself, so finding it would mean that part of a refused
        // scene had been built.
        EXPECT_FALSE(t.obj("a"));
    }
}

TEST(SceneFiles, AMissingFileIsAnErrorAndKeepsTheScene) {
    TestEngine t;
    ASSERT_TRUE(t.load_json(R"({"name": "keep", "objects": []})"));
    // This form loads at once and reports success, unlike load_scene, which waits for the end of
    // the frame. The path is taken relative to the scenes folder, as the error line shows.
    EXPECT_FALSE(t.e.load_scene_now("fixtures/does_not_exist.json"));
    EXPECT_TRUE(t.errored("scenes/fixtures/does_not_exist.json: cannot open"));
    EXPECT_EQ(t.e.scene_name(), "keep");
}

TEST(SceneFiles, PrefabsIncludeSharedTrees) {
    TestEngine t;
    ASSERT_TRUE(t.load_json(R"({"objects": [{"name": "holder", "position": [1, 0, 0],
                                             "include": "fixtures/engine_prefab.json"}]})"));
    Obj inner = t.obj("prefab_root");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner.parent(), t.obj("holder"));
    // The holder stands at x = 1 and the included root adds 0.5 of its own, so the include ends up
    // placed relative to the object that names it.
    EXPECT_FLOAT_EQ(inner.position().x, 1.5f);
}

TEST_F(EngineTest, FrameRunsItsPhasesInOrderAndDefersRemovalsToItsEnd) {
    ASSERT_TRUE(t.load_json(R"({"name": "phases", "objects": [
        {"name": "pad", "survive": true, "collider": {"size": [2, 2]}, "behaviours": [{"class": "Recorder"}]},
        {"name": "ctl", "behaviours": [{"class": "Phases"}]},
        {"name": "victim", "position": [3, 3, 0], "behaviours": [{"class": "Recorder"}]},
        {"name": "sparks", "survive": true}]})"));
    Obj pad = t.obj("pad"), victim = t.obj("victim"), sparks = t.obj("sparks");
    // The scene gives "sparks" no particles, so the component is put on by hand with its default
    // preset.
    sparks.data()->particles = std::make_unique<Particles>();
    auto* ctl = t.obj("ctl").get<Phases>();
    // One frame goes by before the hooks and the trace are set, which keeps the first starts and
    // updates out of the expected list.
    t.frames(1);
    // Engine events go into the same list as the hooks, so one comparison covers the order of
    // both. A scene load shows up as "scene empty".
    t.e.trace = [](std::string_view kind, std::string_view text) {
        note(std::string(kind) + " " + std::string(text));
    };
    ctl->on_update = [&](Phases&) {
        note("update");
        // With a duration of zero the tween completes in this same frame, after the updates and
        // the routine. Its callback looks at the world between the requests made in update and the
        // end of the frame, where they are carried out.
        tw::move(victim, {1, 0, 0}, 0).on_complete([&] {
            note("tween");
            note("collider:" + std::to_string(pad.has(Component::Collider)));
            note("particles:" + std::to_string(sparks.particles().live.size()));
            note("victim:" + std::to_string(bool(victim)));
        });
        sparks.particles().play();
        // These removals are asked for during update, yet the tween's callback still sees the
        // collider and the victim. Code later in a frame can rely on objects that were marked for
        // removal earlier in it.
        pad.remove(Component::Collider);
        pad.remove<Recorder>();
        t.e.destroy(victim);
        t.e.load_scene("fixtures/engine_empty.json");
        // This makes the hook run once. It has to be the last statement, because it destroys the
        // running function together with its captures. The tween's callback refers to the test's
        // own variables and is not affected.
        ctl->on_update = nullptr;
    };
    // Started between frames, the routine runs to its wait at once, so its note falls into the one
    // frame recorded below.
    ctl->start_routine(ctl->wait_frame("routine"));  // resumes in the next frame
    t.pointer_down({0, 0, 0});
    calls.clear();
    t.frames(1);
    // The expected order is press, updates, routine, tweens, removals, scene change. "pad"
    // survives the load, so its destroy comes from removing the Recorder; "ctl" is destroyed
    // because its scene is unloaded, after the removals asked for by name.
    EXPECT_EQ(calls, (std::vector<std::string>{"pad.press", "pad.update", "update", "victim.update",
                                               "routine", "tween", "collider:1", "particles:0",
                                               "victim:1", "pad.destroy", "victim.destroy",
                                               "ctl.destroy", "scene empty"}));
    EXPECT_FALSE(pad.has(Component::Collider));
    EXPECT_EQ(pad.get<Recorder>(), nullptr);
    EXPECT_FALSE(victim);
    // The tween's callback saw no live particles and there are 20 after the frame, so the burst
    // came later in the same frame.
    EXPECT_EQ(sparks.particles().live.size(), 20u) << "particles moved after the tweens";
}

TEST(Routines, EndWhenTheirOwnerIsRemovedOrUnloaded) {
    struct Case {
        const char* what;
        std::function<void(TestEngine&)> end;
    };
    // Three ways for an owner to go: its class is removed, an object above it is destroyed, or its
    // scene is replaced. The requests are followed by a frame, in which the routines have to end.
    const Case cases[] = {
        {"class removed", [](TestEngine& t) { t.obj("s").remove<Sequencer>(); }},
        {"parent destroyed", [](TestEngine& t) { t.e.destroy(t.obj("holder")); }},
        {"scene unloaded", [](TestEngine& t) { t.e.load_scene("fixtures/engine_empty.json"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine t;
        ASSERT_TRUE(t.load_json(R"({"objects": [{"name": "holder", "children": [
            {"name": "s", "behaviours": [{"class": "Sequencer"}]}]}]})"));
        auto* s = t.obj("s").get<Sequencer>();
        s->start_routine(s->chain());
        s->start_routine(s->ticks());
        t.frames(1);
        // ticks() has resumed once here and needs two more frames to finish by itself. The zero
        // after the next frame therefore comes from the owner's removal and not from a routine
        // that ran out.
        EXPECT_EQ(t.e.routine_count(), 2u);
        c.end(t);
        t.frames(1);
        EXPECT_EQ(t.e.routine_count(), 0u);
        t.frames(400);  // nothing resumes into the freed behaviour (ASan would tell)
    }
}

TEST_F(EngineTest, FieldsOfEveryKindAndOpsWithFloatAndObjectArguments) {
    ASSERT_TRUE(t.load_json(R"({"objects": [
        {"name": "a"}, {"name": "b"},
        {"name": "k", "behaviours": [{"class": "Kinds", "fields": {
            "flag": true, "speed": 2.5, "mood": "Sleepy", "parts": ["b", "a"],
            "names": ["x", "y z"], "spot": [1, 2]}}]},
        {"name": "btn", "collider": {"size": [1, 1]}, "button": {"on_click": [
            {"object": "k", "class": "Kinds", "op": "with_float", "arg": 0.25},
            {"object": "k", "class": "Kinds", "op": "with_object", "arg": "b"},
            {"object": "k", "class": "Kinds", "op": "with_object", "arg": "made_later"}]}}]})"));
    auto* k = t.obj("k").get<Kinds>();
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->flag);
    EXPECT_FLOAT_EQ(k->speed, 2.5f);
    EXPECT_EQ(k->mood, Kinds::Mood::Sleepy);
    // The file lists "b" before "a", against their order in the scene, so this checks that the
    // list keeps the authored order.
    EXPECT_EQ(k->parts, (std::vector<Obj>{t.obj("b"), t.obj("a")}));
    EXPECT_EQ(k->names, (std::vector<std::string>{"x", "y z"}));
    // A vector with two numbers is accepted and its z stays at 0.
    EXPECT_EQ(k->spot, (Vec3{1, 2, 0}));

    t.e.create("made_later");  // an object argument is looked up when the call is made
    calls.clear();
    t.pointer_down({0, 0, 0});
    t.frames(1);
    t.pointer_up();
    t.frames(1);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"k.float:0.25", "k.object:b", "k.object:made_later"}));
    calls.clear();
    // call_op is given no object, just a class and an op, and the argument comes as text to be
    // converted. "fast" is not a number, so it returns false and, as the list below shows, calls
    // nothing.
    EXPECT_TRUE(t.e.call_op("Kinds", "with_float", "1.5"));
    EXPECT_TRUE(t.e.call_op("Kinds", "with_object", "a"));
    EXPECT_FALSE(t.e.call_op("Kinds", "with_float", "fast"));
    EXPECT_EQ(calls, (std::vector<std::string>{"k.float:1.50", "k.object:a"}));
}

TEST_F(EngineTest, AuthoredTweensAutoplayOrWaitForTheirIdAndCallTheirBindings) {
    ASSERT_TRUE(t.load_json(R"({"objects": [
        {"name": "ctl", "behaviours": [{"class": "Recorder"}]},
        {"name": "box", "position": [0, 1, 0]}],
      "tweens": [
        {"target": "box", "type": "move_x", "to": 2, "duration": 0.5, "ease": "linear", "autoplay": true,
         "on_complete": [{"object": "ctl", "class": "Recorder", "op": "with_int", "arg": 5}]},
        {"id": "27", "target": "box", "type": "scale", "to": [2, 2, 2], "duration": 0}]})"));
    // The move covers 2 units in 0.5 seconds, which is 30 frames. Being halfway after 16 frames
    // means that 15 of them moved it, so the end is reached after 31.
    t.frames(16);
    EXPECT_NEAR(t.obj("box").position().x, 1, 1e-4f);
    t.frames(15);
    EXPECT_EQ(t.obj("box").position(), (Vec3{2, 1, 0}));
    EXPECT_NE(index_of("ctl.int:5"), SIZE_MAX);
    EXPECT_EQ(t.obj("box").scale(), (Vec3{1, 1, 1})) << "waits for its id";
    // The second tween has no autoplay and stays idle until its id is played. Its duration is
    // zero, so one frame takes the box to its final scale.
    tw::play("27");
    t.frames(1);
    EXPECT_EQ(t.obj("box").scale(), (Vec3{2, 2, 2}));
}

TEST_F(EngineTest, FirstOfAClassIsOnAnActiveSceneObjectBeforeSurvivors) {
    ASSERT_TRUE(t.load_json(
        R"({"objects": [{"name": "keep", "survive": true, "behaviours": [{"class": "Recorder"}]}]})"));
    ASSERT_TRUE(t.load_json(R"({"objects": [
        {"name": "off", "active": false, "behaviours": [{"class": "Recorder"}]},
        {"name": "on", "behaviours": [{"class": "Recorder"}]}]})"));
    // "off" comes first in the file but is inactive, and "keep" is older but a survivor, so "on"
    // must win. Switching off the winners one by one then shows the survivor as second choice and
    // null as the end.
    EXPECT_EQ(find_first<Recorder>(), t.obj("on").get<Recorder>());
    t.obj("on").set_active(false);
    EXPECT_EQ(find_first<Recorder>(), t.obj("keep").get<Recorder>());
    t.obj("keep").set_active(false);
    EXPECT_EQ(find_first<Recorder>(), nullptr);
}

TEST_F(EngineTest, ScenesLoadByBuildIndexAndMissingNamesAreLoggedOncePerScene) {
    ASSERT_TRUE(t.load_json(R"({"name": "first", "objects": []})"));
    ASSERT_GE(t.e.build_order().size(), 1u);
    // The same missing name is looked up before and after the scene change. The record of names
    // already reported belongs to a scene, so each of the two scenes gets a line of its own.
    find("nobody");
    t.e.load_scene(0);
    // A bad index is reported at once and leaves the waiting load alone: the next frame still
    // brings in scene 0.
    t.e.load_scene(99);
    EXPECT_TRUE(t.errored("no scene with build index 99"));
    t.frames(1);
    EXPECT_EQ(t.e.scene_name(), t.e.build_order()[0].name);
    EXPECT_EQ(t.e.build_index(), 0);
    find("nobody");
    find("nobody");
    EXPECT_TRUE(t.errored("missing object nobody in first"));
    EXPECT_TRUE(t.errored("missing object nobody in " + t.e.build_order()[0].name));
    // Three lookups have failed by now, one in the first scene and two in the second, and two
    // lines are expected.
    EXPECT_EQ(
        std::count_if(t.error_lines.begin(), t.error_lines.end(),
                      [](const std::string& l) { return l.starts_with("missing object nobody"); }),
        2);
    ASSERT_TRUE(t.load_json(R"({"name": "fixture", "objects": []})"));
    EXPECT_EQ(t.e.build_index(), -1) << "a scene outside the build order";
}

TEST_F(EngineTest, InputKeepsThePointerEdgesAndTheBackKey) {
    struct Step {
        bool press, back;
        bool down, held, up, back_held;
    };
    // Back is reported on the frame its key goes down only, however long it stays down.
    const Step steps[] = {
        {true, false, true, true, false, false},    {true, true, false, true, false, true},
        {false, true, false, false, true, false},   {false, true, false, false, false, false},
        {false, false, false, false, false, false}, {true, true, true, true, false, true},
        {true, false, false, true, false, false},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(++n);
        // The pointer is pressed again in each held row, as a repeated event would do. That must
        // not count as a new press, so "down" is false in the second row.
        if (s.press)
            t.pointer_down({1, 2, 0});
        else
            t.pointer_up();
        t.back(s.back);
        t.frames(1);
        EXPECT_EQ(t.e.input.down, s.down);
        EXPECT_EQ(t.e.input.held, s.held);
        EXPECT_EQ(t.e.input.up, s.up);
        EXPECT_EQ(t.e.input.back_held, s.back_held);
    }
    // The pointer is kept in screen units, so it is turned back into world units to compare with
    // the (1, 2) that was pressed.
    Vec3 w = t.e.camera.screen_to_world({t.e.input.pointer.x, t.e.input.pointer.y, 0});
    EXPECT_NEAR(w.x, 1, 1e-3f);
    EXPECT_NEAR(w.y, 2, 1e-3f);
}

TEST_F(EngineTest, DraggingAScrollViewScrollsItsContent) {
    ASSERT_TRUE(t.load_json(R"({"objects": [{"name": "bar", "scroll": {
        "content": "row", "viewport": [4, 2], "content_size": [12, 2], "h": 0},
        "children": [{"name": "row"}]}]})"));
    Obj bar = t.obj("bar"), row = t.obj("row");
    t.frames(1);
    // Content of 12 in a view of 4 leaves 8 units to scroll. The row's x is 4 at scroll 0, falls
    // by 8 times the scroll value and ends at -4.
    EXPECT_NEAR(row.local_position().x, 4, 1e-4f) << "the left end in view";
    t.pointer_down({1, 0, 0});
    t.frames(1);
    t.pointer_move({0.9f, 0, 0});  // too little to be a scroll
    t.frames(1);
    EXPECT_EQ(bar.scroll().horizontal(), 0);
    // The distance counts from the press at x = 1, including the small first move, so 4 of the 8
    // units give 0.5 and put the row at 4 - 8 × 0.5 = 0.
    t.pointer_move({-3, 0, 0});  // 4 units of the 8 that can scroll
    t.frames(1);
    EXPECT_NEAR(bar.scroll().horizontal(), 0.5f, 1e-4f);
    EXPECT_NEAR(row.local_position().x, 0, 1e-4f);
    // A drag of 21 units asks for far more than the 8 there are, so the value has to be held at 1.
    t.pointer_move({-20, 0, 0});
    t.frames(1);
    EXPECT_EQ(bar.scroll().horizontal(), 1) << "held at the end";
    t.pointer_up();
    t.frames(1);
    EXPECT_NEAR(row.local_position().x, -4, 1e-4f);
}

TEST_F(EngineTest, SpritesSetByNameOrIndexAndClipsDriveThem) {
    ASSERT_TRUE(t.load_json(R"({"objects": [{"name": "cook",
        "sprite": {"sprites": ["ui/button_round.svg", "ui/play.svg"]},
        "animator": {"clips": {"blink": {"frames": ["play", "button_round"], "fps": 30}}, "default": "blink"}}]})"));
    // A sprite's name is its file name without folder and extension, and that is also how the
    // clip's frames refer to it.
    Sprite& sp = t.obj("cook").sprite();
    EXPECT_EQ(sp.name(), "button_round");
    EXPECT_TRUE(sp.set("play"));
    EXPECT_EQ(sp.name(), "play");
    EXPECT_FALSE(sp.set("nope"));
    EXPECT_TRUE(t.errored("no sprite nope on cook"));
    // The list has two sprites, so index 2 is the first one past the end.
    EXPECT_FALSE(sp.set_index(2));
    EXPECT_TRUE(sp.set_index(0));
    EXPECT_EQ(sp.name(), "button_round") << "a failed set leaves the sprite";

    // Time moves on before the picture is chosen. After 1, 2, 3 and 4 frames the clip has reached
    // pictures 0, 1, 1 and 2, and picture 2 wraps round to 0. That is why "play" shows up once at
    // the start of the list.
    t.obj("cook").animator().play();
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
        t.frames(1);
        shown.push_back(sp.name());
    }
    // 30 frames a second at 60 Hz: each picture stays two frames.
    EXPECT_EQ(shown, (std::vector<std::string>{"play", "button_round", "button_round", "play"}));
}

TEST(Animator, PlayPauseResumeStopAndOneShotClips) {
    Animator a;
    // The values are the frames, the frames per second and whether the clip loops. At 10 a second
    // a picture lasts 0.1 s.
    a.clips["walk"] = {{"w0", "w1", "w2"}, 10, true};
    a.clips["once"] = {{"o0", "o1"}, 10, false};
    a.default_clip = "walk";
    EXPECT_EQ(a.current_frame_name(), "");
    a.play();
    EXPECT_EQ(a.clip(), "walk");
    // The first step is half a picture, so later checks fall in the middle of one and not on a
    // border where rounding would decide. At 0.15 s the second picture, "w1", is showing.
    ASSERT_TRUE(a.advance(0.05f));
    EXPECT_EQ(a.current_frame_name(), "w0");
    a.advance(0.1f);
    EXPECT_EQ(a.current_frame_name(), "w1");
    a.play("walk");  // playing: not restarted
    EXPECT_EQ(a.current_frame_name(), "w1");
    a.pause();
    EXPECT_FALSE(a.is_playing());
    // advance() gives null when there is nothing new to show. The second that passes here is not
    // added to the clip's time, so resume goes on from 0.15 s.
    EXPECT_EQ(a.advance(1), nullptr);
    a.resume();
    a.advance(0.2f);  // 0.35 s: the loop is back at its first frame
    EXPECT_EQ(a.current_frame_name(), "w0");

    a.play("once");
    a.advance(0.05f);
    EXPECT_EQ(a.current_frame_name(), "o0");
    // At 1.05 s a looping clip would have wrapped several times. This one stays on its last
    // picture and is marked as finished.
    a.advance(1);
    EXPECT_EQ(a.current_frame_name(), "o1");
    EXPECT_TRUE(a.finished());
    EXPECT_EQ(a.advance(1), nullptr);
    a.play("once");  // a finished clip plays again from the start
    EXPECT_FALSE(a.finished());
    EXPECT_EQ(a.frame_index(), 0);
    a.stop();
    EXPECT_FALSE(a.is_playing());
    a.play("nope");
    EXPECT_FALSE(a.is_playing()) << "an unknown clip plays nothing";
}

TEST(Models, AudioAndParticleStatesFollowPlayPauseAndTime) {
    AudioSource a;
    a.length = 0.5f;
    a.play();
    // The clock stands at 0.3 of 0.5 seconds when paused, and the second spent paused does not
    // count. Another 0.25 then brings it to 0.55, past the end.
    a.advance(0.3f);
    EXPECT_TRUE(a.is_playing());
    a.pause();
    EXPECT_FALSE(a.is_playing());
    EXPECT_TRUE(a.paused());
    a.advance(1);
    a.unpause();
    EXPECT_TRUE(a.is_playing()) << "the pause held the clock";
    a.advance(0.25f);
    EXPECT_FALSE(a.is_playing()) << "ended after its length";
    a.play();
    a.loop = true;
    a.advance(5);
    EXPECT_TRUE(a.is_playing());
    a.stop();
    EXPECT_FALSE(a.is_playing());
    // Two calls to play() were made; unpausing does not count as a play.
    EXPECT_EQ(a.plays(), 2);

    Particles p;
    p.preset.burst = 5;
    p.preset.lifetime = 0.5f;
    p.preset.duration = 0.2f;
    // The caller owns the random state, and it is handed to each step, so a fixed start value
    // gives the same particles on every run.
    uint32_t rng = 1;
    p.play();
    EXPECT_TRUE(p.is_playing());
    p.simulate(0.1f, {}, rng);
    EXPECT_EQ(p.live.size(), 5u);
    p.play();  // asked again while emitting: it goes on, no second burst
    p.simulate(0.05f, {}, rng);
    EXPECT_EQ(p.live.size(), 5u);
    EXPECT_EQ(p.plays(), 1);
    // Now at 0.25 s, emission ended at 0.2 but the particles live for 0.5. The next burst
    // therefore joins the five in flight and makes ten.
    p.simulate(0.1f, {}, rng);  // its emission time is over; the burst still flies
    p.play();
    p.simulate(0.01f, {}, rng);
    EXPECT_EQ(p.live.size(), 10u) << "a play after the emission bursts anew";
    EXPECT_EQ(p.plays(), 2);
    // One more second is longer than the emission time and the lifetime together, so nothing can
    // be left.
    for (int i = 0; i < 10; ++i) p.simulate(0.1f, {}, rng);
    EXPECT_FALSE(p.is_playing()) << "emission over and every particle gone";
    // play() only arms the burst and simulate() releases it. A stop between the two leaves nothing
    // to release.
    p.play();
    p.stop();
    p.simulate(0.1f, {}, rng);
    EXPECT_TRUE(p.live.empty()) << "stopped before its burst";
}

TEST_F(EngineTest, ADestroyAskedForBeforeAnImmediateLoadStillHappensToASurvivor) {
    ASSERT_TRUE(t.load_json(R"({"objects": [{"name": "keep", "survive": true}]})"));
    // The request is still waiting when the new scene is loaded without a frame in between. A load
    // that emptied the list of waiting destroys would leave this survivor in the world for good.
    t.e.destroy(t.obj("keep"));
    ASSERT_TRUE(t.load_json(R"({"objects": []})"));  // at once, between frames
    EXPECT_TRUE(t.obj("keep"));
    t.frames(1);
    EXPECT_FALSE(t.obj("keep"));
}
