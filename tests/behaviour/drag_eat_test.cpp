// Eating the finished treats: a tap inside the treat's rectangle takes a bite with a crunch;
// the cupcake's third and later bites also play tween id "9".

#include <string>

#include "interaction/eat_handlers.hpp"
#include "slice_fixture.hpp"

namespace {

using slice_test::expect_near;
using slice_test::Kitchen;

struct Treat {
    const char* cls;
    const game::EatRules* rules;
    float min_x, max_x, min_y, max_y;
    const char* sound;
};
const Treat kTreats[] = {
    {"cakeeate", &game::cakeeate::kRules, -1.28f, 1.36f, -0.61f, 1.55f, "e1"},
    {"candyeat", &game::candyeat::kRules, -0.93f, 0.99f, -1.51f, 1.8f, "eat2"},
    {"EatScript", &game::EatScript::kRules, -2.22f, 2.27f, -3.31f, 1.12f, "e1"},
};

class EatTest : public Kitchen {
protected:
    void SetUp() override { load("fixtures/drag_eat.json"); }
    void tap(sk::Vec3 w) {
        press(w);
        let_go();
    }
    int bites() { return obj("Container").child_count(); }
};

TEST_F(EatTest, EachTreatBitesStrictlyInsideItsRectangle) {
    for (const Treat& tr : kTreats) {
        SCOPED_TRACE(tr.cls);
        const float cx = (tr.min_x + tr.max_x) / 2, cy = (tr.min_y + tr.max_y) / 2;
        struct Tap {
            float x, y;
            bool bites;
        };
        const float in = 0.01f;
        const Tap near_edges[] = {
            {tr.min_x + in, cy, true},  {tr.max_x - in, cy, true},  {cx, tr.min_y + in, true},
            {cx, tr.max_y - in, true},  {tr.min_x - in, cy, false}, {tr.max_x + in, cy, false},
            {cx, tr.min_y - in, false}, {cx, tr.max_y + in, false},
        };
        // Taps by the pointer, a hair inside and outside each edge.
        slice_test::Hands h;
        h.load("fixtures/drag_eat.json");
        h.obj("treat").add(tr.cls);
        int expect = 0;
        for (const Tap& tp : near_edges) {
            SCOPED_TRACE(testing::Message() << tp.x << ", " << tp.y);
            h.press({tp.x, tp.y, 0});
            h.let_go();
            expect += tp.bites;
            auto* handler = static_cast<game::TapPattern*>(h.obj("treat").get(tr.cls));
            EXPECT_NEAR(handler->offset.x, tp.x, 1e-4f);  // the tapped point, bite or not
            EXPECT_NEAR(handler->offset.y, tp.y, 1e-4f);
            EXPECT_EQ(h.obj("Container").child_count(), expect);
            EXPECT_EQ(h.logged("Started Eating"), expect);
            EXPECT_EQ(h.sounds(tr.sound), expect);
        }
        // Exactly on an edge (the pointer cannot land on every float; the rectangle can be
        // asked directly).
        const sk::Vec3 on_edges[] = {
            {tr.min_x, cy, 0}, {tr.max_x, cy, 0}, {cx, tr.min_y, 0}, {cx, tr.max_y, 0}};
        for (sk::Vec3 p : on_edges) {
            EXPECT_FALSE(tr.rules->rect.contains(p)) << p.x << ", " << p.y;
        }
        EXPECT_TRUE(tr.rules->rect.contains({cx, cy, 0}));
        EXPECT_STREQ(tr.rules->sound, tr.sound);
    }
}

TEST_F(EatTest, ABiteIsACopyOfTheTemplateAtTheTapUnderTheContainer) {
    obj("treat").add<game::candyeat>();
    obj("Container").set_position({0.5f, 0.5f, 2});
    tap({0.3f, -0.4f, 0});
    tap({0.3f, -0.4f, 0});
    ASSERT_EQ(bites(), 2);
    for (int n = 0; n < 2; ++n) {
        const sk::Obj bite = obj("Container").child(n);
        EXPECT_EQ(bite.name(), "DPM");
        expect_near(bite.position(), {0.3f, -0.4f, 0});  // stacked on the same place
    }
    expect_near(obj("DPM").position(), {0, -7, 0});  // the template stays put
    EXPECT_EQ(sounds("eat2"), 2);
    EXPECT_EQ(sounds("e1"), 0);
}

TEST_F(EatTest, TheCupcakesThirdAndLaterBitesAlsoPlayTweenNine) {
    auto* cake = obj("treat").add<game::cakeeate>();
    tap({3, 3, 0});  // on the collider, outside the rectangle: not a bite
    EXPECT_EQ(cake->j, 0);
    for (int n = 1; n <= 4; ++n) {
        tap({0, 0, 0});
        EXPECT_EQ(cake->j, n);
        EXPECT_EQ(played("9"), n >= 3) << "bite " << n;
    }
    EXPECT_EQ(sounds("e1"), 4);
}

TEST_F(EatTest, ATapMustBeginOnTheTreat) {
    obj("treat").add<game::EatScript>();
    obj("treat").collider().size = {1, 1};
    tap({1.5f, 0, 0});  // inside the rectangle, off the treat
    EXPECT_EQ(bites(), 0);
    tap({0.2f, 0, 0});
    EXPECT_EQ(bites(), 1);
}

}  // namespace
