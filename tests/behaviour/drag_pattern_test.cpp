// Picking a thing up, carrying it and letting it go: the pattern every drag class shares, the
// ways some classes press, step or let go differently, the drop test and the notifications.

#include "interaction/drag_pattern.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "interaction/eat_handlers.hpp"
#include "recipes/slice/dough_tools.hpp"
#include "recipes/slice/dragebowl.hpp"
#include "slice_fixture.hpp"

namespace {

using slice_test::expect_near;
using slice_test::Kitchen;

// Stand-ins for the drags of the other recipes, built on the same piece: they keep the test
// points they were given and drop themselves when carried onto "target" if asked to.
class TestDrag : public game::DragPattern {
public:
    std::vector<sk::Vec3> points;
    std::vector<bool> inside;
    bool drop_on_target = false;

protected:
    using DragPattern::DragPattern;
    void drop_rules(sk::Vec3 p) override {
        points.push_back(p);
        inside.push_back(game::drop_test(p, "target"));
        if (drop_on_target && inside.back()) {
            // Where a completing rule's effects take the thing, then the class goes.
            sk::tw::move(object(), {1.5f, -2, 4}, 0);
            object().remove_behaviour(this);
        }
    }
};

class TestPlainDrag final : public TestDrag {};

// Plays "cs" right after the grab and keeps no home (a pack that stays where it is put).
class TestHomelessDrag final : public TestDrag {
public:
    TestHomelessDrag() : TestDrag(false) {}

protected:
    void on_grab() override { game::play_sound("cs"); }
};

// Plays "cs" right after the grab, keeps its steps on a rail, and stops things when let go.
class TestRailDrag final : public TestDrag {
public:
    sk::Vec3 at_stops{};
    int ups_before_stops = -1;
    int ups = 0;

protected:
    void on_grab() override { game::play_sound("cs"); }
    sk::Vec3 step_position(sk::Vec3 n) override {
        return {std::clamp(n.x, -1.0f, 0.0f), -1.1f, n.z};
    }
    void on_release() override {
        at_stops = object().position();
        ups_before_stops = ups;
    }
};

sk::AutoRegister reg([](sk::Registry& r) {
    game::add_touch_class<TestPlainDrag>(r, "TestPlainDrag");
    game::add_touch_class<TestHomelessDrag>(r, "TestHomelessDrag");
    game::add_touch_class<TestRailDrag>(r, "TestRailDrag");
});

class DragPatternTest : public Kitchen {
protected:
    void SetUp() override { load("fixtures/drag_core.json"); }
    sk::Obj box() { return obj("box"); }
    template <class T>
    T* give() {
        return box().add<T>();
    }
};

const sk::Vec3 kHome{2, 3, 4};

TEST_F(DragPatternTest, PressTakesTheGrabOffsetCarryFollowsAndLettingGoPutsItBack) {
    auto* d = give<TestPlainDrag>();
    t.e.input.cursor_visible = false;
    press({2.1f, 3.2f, 0});
    // z: the object's depth minus the depth the pointer is read at (the camera's plane).
    expect_near(d->offset, {-0.1f, -0.2f, 4 - t.e.camera.position.z});
    expect_near(d->pos, kHome);
    EXPECT_TRUE(t.e.input.cursor_visible);
    EXPECT_TRUE(d->points.empty()) << "the press frame has no drag step";

    carry({0.1f, 0.2f, 0}, 3);
    expect_near(box().position(), {0, 0, 4});
    ASSERT_EQ(d->points.size(), 3u);
    expect_near(d->points.back(), {0, 0, 4});

    t.e.input.cursor_visible = false;
    let_go();
    expect_near(box().position(), kHome);
    EXPECT_TRUE(t.e.input.cursor_visible);
}

TEST_F(DragPatternTest, AttachingAClassGivesTheObjectABoxToBePressedBy) {
    ASSERT_FALSE(box().has(sk::Component::Collider));
    give<TestPlainDrag>();
    ASSERT_TRUE(box().has(sk::Component::Collider));
    EXPECT_FLOAT_EQ(box().collider().size.x, 0.5f);  // the sprite's size
    EXPECT_FLOAT_EQ(box().collider().size.y, 0.5f);
}

TEST_F(DragPatternTest, HoldingStillStillStepsEveryFrameAndChangesNothing) {
    auto* d = give<TestPlainDrag>();
    press(kHome);
    t.frames(5);
    EXPECT_EQ(d->points.size(), 5u);
    let_go();
    expect_near(box().position(), kHome);
}

// What differs between the classes on one and the same press, carry and let-go.
TEST_F(DragPatternTest, EachClassPressesAndLetsGoItsOwnWay) {
    struct Row {
        const char* cls;
        const char* sound;       // heard at the press, or none
        bool sound_before_down;  // heard before the press notification fires
        bool goes_home;
    };
    const Row rows[] = {
        {"TestPlainDrag", nullptr, false, true},  // the pattern (oven, freezer)
        {"Dragebowl", nullptr, false, true},      // the slice's packs: the pattern
        {"TestHomelessDrag", "cs", true, false},  // a pack that stays where it is put
        {"TestRailDrag", "cs", true, true},       // the cupcake's tools
        {"Drag", "ccc", false, true},             // the slice's tools
        {"DCcolor", nullptr, false, true},        // their quiet twin
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        slice_test::Hands h;
        h.load("fixtures/drag_core.json");
        sk::Obj b = h.obj("box");
        auto* d = static_cast<game::DragPattern*>(b.add(row.cls));
        ASSERT_NE(d, nullptr);
        int heard_at_down = -1;
        int32_t count_at_down = -1;
        d->ActionDownEvent.add([&] {
            heard_at_down = row.sound ? h.sounds(row.sound) : 0;
            count_at_down = d->i;
        });
        h.press(kHome);
        EXPECT_EQ(count_at_down, 1) << "the press is counted before the notification";
        EXPECT_EQ(heard_at_down, row.sound_before_down ? 1 : 0);
        if (row.sound) {
            EXPECT_EQ(h.sounds(row.sound), 1);
        }
        EXPECT_EQ(h.sounds("ccc") + h.sounds("cs"), row.sound ? 1 : 0);

        h.carry({-0.5f, 2.5f, 0}, 2);
        const sk::Vec3 let_go_at = b.position();
        h.let_go();
        expect_near(b.position(), row.goes_home ? kHome : let_go_at);
    }
}

TEST_F(DragPatternTest, ARailedStepIsClampedBeforeItIsSetAndIsTheTestPoint) {
    auto* d = give<TestRailDrag>();
    press(kHome);
    for (sk::Vec3 to : {sk::Vec3{-3, 3, 0}, sk::Vec3{2.5f, -4, 0}, sk::Vec3{1.5f, 2, 0}}) {
        carry(to);
        const sk::Vec3 expect{std::clamp(to.x, -1.0f, 0.0f), -1.1f, 4};
        expect_near(box().position(), expect);
        expect_near(d->points.back(), expect);
    }
    d->ActionUpEvent.add([d] { ++d->ups; });
    let_go();
    EXPECT_EQ(d->ups_before_stops, 1) << "the let-go notification comes before the stops";
    expect_near(d->at_stops, {0, -1.1f, 4});  // the stops run before the way home
    expect_near(box().position(), kHome);
}

TEST_F(DragPatternTest, HomeIsTakenAtEveryPressAndAHomelessClassStaysWhereLetGo) {
    auto* d = give<TestPlainDrag>();
    drag_to("box", {0, -3, 0});
    box().set_position({-2, -2, 4});  // a tween moved it between two presses
    drag_to("box", {0, -3, 0});
    expect_near(box().position(), {-2, -2, 4});
    EXPECT_EQ(d->i, 2);

    box().remove<TestPlainDrag>();
    t.frames(1);
    auto* h = give<TestHomelessDrag>();
    EXPECT_EQ(h->i, 0) << "a class added afresh starts counting again";
    press({-2, -2, 4});
    carry({-1, 1.5f, 0});
    let_go();
    expect_near(box().position(), {-1, 1.5f, 4});
    expect_near(h->pos, {0, 0, 0});  // no home position is ever taken
}

TEST(DragHomeTest, APressDuringAMoveTakesTheMovesEndAsHome) {
    // box starts at (2, 3, 4); "clock", at the origin, is made its parent where a row says so.
    struct Row {
        const char* what;
        std::function<void(sk::Obj box, sk::Obj clock)> slide;
        sk::Vec3 rest;
    };
    const Row rows[] = {
        {"a move",
         [](sk::Obj b, sk::Obj) {
             sk::tw::move(b, {-1, -2, 4}, 1);
         },
         {-1, -2, 4}},
        {"along x only", [](sk::Obj b, sk::Obj) { sk::tw::move_x(b, -1, 1); }, {-1, 3, 4}},
        {"still in its delay",
         [](sk::Obj b, sk::Obj) { sk::tw::move_y(b, -2, 0.2f).delay(0.6f); },
         {2, -2, 4}},
        {"a jump",
         [](sk::Obj b, sk::Obj) {
             sk::tw::jump(b, {1, 1, 4}, 2, 1, 1);
         },
         {1, 1, 4}},
        {"there and back",
         [](sk::Obj b, sk::Obj) { sk::tw::move_x(b, -1, 0.5f).loops(2, sk::LoopType::Yoyo); },
         {2, 3, 4}},
        {"a local move under a parent",
         [](sk::Obj b, sk::Obj c) {
             b.set_parent(c);
             sk::tw::local_move_x(b, 1, 1);
         },
         {1, 3, 4}},
        {"carried by its parent",
         [](sk::Obj b, sk::Obj c) {
             b.set_parent(c);
             sk::tw::move_x(c, -3, 1);
         },
         {-1, 3, 4}},
        {"a paused move is no move",
         [](sk::Obj b, sk::Obj) {
             sk::tw::move_x(b, -1, 1);
             sk::tw::pause_target(b);
         },
         {2, 3, 4}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        slice_test::Hands h;
        h.load("fixtures/drag_core.json");
        h.obj("box").add<TestPlainDrag>();
        r.slide(h.obj("box"), h.obj("clock"));
        h.t.frames(15);
        h.press(h.obj("box").position());
        h.carry({-2, -4, 0}, 5);
        h.let_go();  // while the move still runs
        h.t.seconds(1.5);
        expect_near(h.obj("box").position(), r.rest);
    }
}

TEST_F(DragPatternTest, EveryPressCountsAlsoOnesThatCompleteNothing) {
    auto* d = give<TestPlainDrag>();
    for (int n = 0; n < 3; ++n) {
        press(kHome);
        let_go();
    }
    EXPECT_EQ(d->i, 3);
}

TEST_F(DragPatternTest, ClassRemovedMidPressLeavesTheObjectWhereTheEffectsPutIt) {
    auto* d = give<TestPlainDrag>();
    d->drop_on_target = true;
    press(kHome);
    carry({0.5f, 0.5f, 0});  // onto the target: the rule moves the box away and drops the class
    expect_near(box().position(), {1.5f, -2, 4});
    EXPECT_EQ(box().get<TestPlainDrag>(), nullptr);

    carry({-2, 4, 0}, 3);
    let_go();
    expect_near(box().position(), {1.5f, -2, 4});
}

TEST_F(DragPatternTest, DropTestIsStrictOnEveryEdgeAndIgnoresDepth) {
    // "target" is 2 x 2 around the origin.
    struct Case {
        float x, y;
        bool in;
    };
    const Case cases[] = {
        {0, 0, true},    {-0.999f, 0, true}, {0.999f, 0.999f, true}, {0, -0.999f, true},
        {-1, 0, false},  {1, 0, false},      {0, -1, false},         {0, 1, false},
        {-1, -1, false}, {1, 1, false},      {1.001f, 0, false},     {0, -1.001f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::drop_test(c.x, c.y, "target"), c.in) << c.x << ", " << c.y;

    // The box sits at depth 4, the target at 0: carried over it, the box passes.
    auto* d = give<TestPlainDrag>();
    press(kHome);
    carry({0.2f, -0.3f, 0});
    carry({3, 3, 0});
    ASSERT_EQ(d->inside.size(), 2u);
    EXPECT_TRUE(d->inside[0]);
    EXPECT_FALSE(d->inside[1]);
    // Read anew at every test: the target grown between two steps counts at once.
    obj("target").set_scale({4, 4, 1});
    carry({3, 3, 0});
    EXPECT_TRUE(d->inside.back());
}

TEST_F(DragPatternTest, NotificationsFireOnlyForTheirListenersUntilRemoved) {
    auto* d = give<TestPlainDrag>();
    int down = 0, move = 0, up = 0;
    const int a = d->ActionDownEvent.add([&] { ++down; });
    const int b = d->ActionMoveEvent.add([&] { ++move; });
    const int c = d->ActionUpEvent.add([&] { ++up; });
    press(kHome);
    carry({0, 0, 0}, 4);
    let_go();
    EXPECT_EQ(down, 1);
    EXPECT_EQ(move, 4);
    EXPECT_EQ(up, 1);

    d->ActionDownEvent.remove(a);
    d->ActionMoveEvent.remove(b);
    d->ActionUpEvent.remove(c);
    EXPECT_FALSE(d->ActionDownEvent.has_listeners());
    press(kHome);
    carry({0, 0, 0}, 4);
    let_go();
    EXPECT_EQ(down + move + up, 6);
}

TEST_F(DragPatternTest, AListenerRemovedWhileFiringDoesNotDisturbTheOthers) {
    game::DragNotification n;
    int first = 0, second = 0;
    int id = 0;
    id = n.add([&] {
        ++first;
        n.remove(id);
    });
    n.add([&] { ++second; });
    n.fire();
    n.fire();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST(TapPatternTest, EatHandlersNeverFireTheirNotifications) {
    slice_test::Hands h;
    h.load("fixtures/drag_eat.json");
    auto* eat = h.obj("treat").add<game::EatScript>();
    int calls = 0;
    eat->ActionDownEvent.add([&] { ++calls; });
    eat->ActionMoveEvent.add([&] { ++calls; });
    const int up = eat->ActionUpEvent.add([&] { ++calls; });
    h.press({0.5f, 0.5f, 0});
    h.carry({1, 1, 0}, 3);
    h.let_go();
    eat->ActionUpEvent.remove(up);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(h.logged("Started Eating"), 1);
}

}  // namespace
