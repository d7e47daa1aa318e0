// The engine's frame, objects, routines, pointer dispatch, drop test, camera and scene files.

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "support/test_support.hpp"

using namespace sk;
using sk::test::TestEngine;

namespace {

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

class Sequencer : public Behaviour {
public:
    std::vector<int64_t> marks;
    Routine chain() {
        marks.push_back(engine_->frame_count());
        co_await seconds(3);
        marks.push_back(engine_->frame_count());
        co_await seconds(1);
        marks.push_back(engine_->frame_count());
        co_await seconds(1);
        marks.push_back(engine_->frame_count());
    }
    Routine ticks() {
        for (int i = 0; i < 3; ++i) {
            marks.push_back(-engine_->frame_count());
            co_await next_frame();
        }
    }
};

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
});

struct EngineTest : ::testing::Test {
    TestEngine t;
    std::vector<std::string> calls;
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
    size_t index_of(const std::string& s) {
        auto it = std::find(calls.begin(), calls.end(), s);
        return it == calls.end() ? SIZE_MAX : static_cast<size_t>(it - calls.begin());
    }
};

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
    calls.clear();
    t.pointer_down({0.2f, 0, 0});  // inside both; "high" has the higher sorting order
    t.frames(1);
    EXPECT_NE(index_of("high.press"), SIZE_MAX);
    EXPECT_EQ(index_of("low.press"), SIZE_MAX);
    t.frames(3);  // no movement: the drag step still runs every frame
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "high.drag"), 3);
    t.pointer_up();
    t.frames(1);
    EXPECT_NE(index_of("high.release"), SIZE_MAX);
}

TEST_F(EngineTest, ABehaviourRemovedDuringItsPressGetsNoDragAndNoRelease) {
    ASSERT_TRUE(t.load_json(kTwoBoxes));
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
        {"name": "parent", "children": [{"name": "kid", "behaviours": [{"class": "Recorder"}]}]}]})"));
    Obj p = t.obj("parent");
    t.e.destroy(p);
    EXPECT_TRUE(t.obj("kid"));  // still there until the frame ends
    t.frames(1);
    EXPECT_FALSE(p);
    EXPECT_FALSE(t.obj("kid"));
    EXPECT_NE(index_of("kid.destroy"), SIZE_MAX);
    // A stale handle does nothing.
    p.set_position({1, 2, 3});
    EXPECT_EQ(p.position(), Vec3{});
}

TEST_F(EngineTest, ClassAddedAtRunTimeWakesAtOnceAndStartsBeforeItsFirstUpdate) {
    ASSERT_TRUE(t.load_json(R"({"objects": [{"name": "host"}]})"));
    calls.clear();
    auto* r = t.obj("host").add<Recorder>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"host.awake"});
    EXPECT_EQ(r->count, 0);
    t.frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"host.awake", "host.start", "host.update"}));
}

TEST_F(EngineTest, MissingNamesAreLoggedOncePerSceneAndUseDoesNothing) {
    ASSERT_TRUE(t.load_json(R"({"name": "here", "objects": [{"name": "a"}]})"));
    Obj none = find("nobody");
    none.set_position({1, 1, 1});
    none.sprite().set_alpha(0.5f);
    none.audio().play();
    find("nobody");
    int n = 0;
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
    EXPECT_FLOAT_EQ(t.obj("keep").position().x, 2);
    EXPECT_EQ(t.e.find_all("keep").size(), 2u);
}

TEST_F(EngineTest, SceneLoadIsDeferredToTheEndOfTheFrame) {
    ASSERT_TRUE(t.load_json(R"({"name": "one", "objects": [{"name": "a"}]})"));
    t.e.load_scene("fixtures/engine_empty.json");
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
    calls.clear();
    Obj c = instantiate(t.obj("tmpl"), {1, 2, 0});
    EXPECT_EQ(c.position(), (Vec3{1, 2, 0}));
    EXPECT_EQ(c.rotation(), (Vec3{0, 0, 0}));
    EXPECT_EQ(c.child_count(), 1);
    EXPECT_EQ(c.get<Recorder>()->count, 7);
    EXPECT_EQ(calls, std::vector<std::string>{"tmpl.awake"});
}

TEST_F(EngineTest, RoutinesRunAtOnceAndResumeOnExactFrames) {
    ASSERT_TRUE(t.load_json(R"({"objects": [{"name": "s", "behaviours": [{"class": "Sequencer"}]}]})"));
    auto* s = t.obj("s").get<Sequencer>();
    t.frames(5);  // frame numbers above 0, so the tick marks (negated) stay apart
    int64_t f0 = t.e.frame_count();
    s->start_routine(s->chain());
    s->start_routine(s->ticks());
    EXPECT_EQ(s->marks, (std::vector<int64_t>{f0, -f0}));  // both ran to their first wait
    t.frames(300);
    std::vector<int64_t> chain;
    for (auto m : s->marks)
        if (m >= 0) chain.push_back(m - f0);
    EXPECT_EQ(chain, (std::vector<int64_t>{0, 180, 240, 300}));
    EXPECT_EQ(std::count_if(s->marks.begin(), s->marks.end(), [](int64_t m) { return m < 0; }), 3);
}

TEST_F(EngineTest, RoutinesEndWithTheirOwner) {
    ASSERT_TRUE(t.load_json(R"({"objects": [{"name": "s", "behaviours": [{"class": "Sequencer"}]}]})"));
    auto* s = t.obj("s").get<Sequencer>();
    s->start_routine(s->chain());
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
    Rect b = t.obj("target").bounds();
    struct Case { float x, y; bool inside; };
    for (Case c : {Case{0, 0, true}, Case{-1, 0, false}, Case{1, 0, false}, Case{0, 2, false},
                   Case{0, -2, false}, Case{0.99f, 1.99f, true}, Case{1.01f, 0, false}})
        EXPECT_EQ(b.contains_strict(c.x, c.y), c.inside) << c.x << "," << c.y;
    t.obj("target").set_position({5, 0, 0});
    EXPECT_TRUE(t.obj("target").bounds().contains_strict(5, 0));
    t.obj("target").set_rotation({60, 0, 0});  // turned about x: half as tall on screen
    Rect r = t.obj("target").bounds();
    EXPECT_NEAR(r.max.y - r.min.y, 2.0f, 1e-4f);
}

TEST_F(EngineTest, CameraRoundTripAndSafeArea) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{1920, 1080}, std::pair{600, 1600}}) {
        t.e.camera.screen_w = w;
        t.e.camera.screen_h = h;
        Vec3 p = t.e.camera.screen_to_world(t.e.camera.world_to_screen({1.5f, -2.5f, 0}));
        EXPECT_NEAR(p.x, 1.5f, 1e-3f);
        EXPECT_NEAR(p.y, -2.5f, 1e-3f);
        EXPECT_GE(t.e.camera.half_width() + 1e-4f, Camera::safe_half_w);
        EXPECT_GE(t.e.camera.half_height() + 1e-4f, Camera::safe_half_h);
    }
}

TEST_F(EngineTest, ButtonClickCallsItsBindingsOnlyWhenEnabled) {
    ASSERT_TRUE(t.load_json(R"({"objects": [
        {"name": "ctl", "behaviours": [{"class": "Recorder"}]},
        {"name": "btn", "sprite": {"sprites": ["ui/button_round.svg"], "size": [1, 1]},
         "button": {"on_click": [{"object": "ctl", "class": "Recorder", "op": "with_int", "arg": 4},
                                 {"object": "ctl", "class": "Recorder", "op": "with_sprite", "arg": "bowl2"}]}}]})"));
    auto click = [&] {
        t.pointer_down({0, 0, 0});
        t.frames(1);
        t.pointer_up();
        t.frames(1);
    };
    click();
    EXPECT_NE(index_of("ctl.int:4"), SIZE_MAX);
    EXPECT_NE(index_of("ctl.sprite:bowl2"), SIZE_MAX);
    calls.clear();
    t.obj("btn").button().enabled = false;
    click();
    EXPECT_EQ(index_of("ctl.int:4"), SIZE_MAX);
}

TEST(SceneFileErrors, NameTheFileAndTheJsonPath) {
    struct Case { const char* json; const char* expected; };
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
    };
    for (const Case& c : cases) {
        TestEngine t;
        ASSERT_TRUE(t.load_json(R"({"name": "keep", "objects": [{"name": "still_here"}]})"));
        EXPECT_FALSE(t.e.load_scene_text(c.json, "bad"));
        EXPECT_TRUE(t.errored(c.expected)) << c.expected << "\n got: "
                                           << (t.error_lines.empty() ? "" : t.error_lines.back());
        EXPECT_EQ(t.e.scene_name(), "keep");  // the scene on screen stays
        EXPECT_TRUE(t.obj("still_here"));
        EXPECT_FALSE(t.obj("a"));
    }
}

TEST(SceneFiles, AMissingFileIsAnErrorAndKeepsTheScene) {
    TestEngine t;
    ASSERT_TRUE(t.load_json(R"({"name": "keep", "objects": []})"));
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
    EXPECT_FLOAT_EQ(inner.position().x, 1.5f);
}
