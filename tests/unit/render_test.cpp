// The picture the renderer makes, read back pixel by pixel from the software renderer. The
// target is 580×1000, where the camera shows exactly 100 pixels per world unit with the centre
// of the world at pixel (290, 500).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <thread>

#include "platform/backend_sdl/art_store.hpp"
#include "platform/backend_sdl/image.hpp"
#include "platform/backend_sdl/renderer.hpp"
#include "platform/backend_sdl/svg.hpp"
#include "platform/backend_sdl/ttf.hpp"
#include "platform/services/services.hpp"
#include "support/test_support.hpp"

namespace sk {
namespace {

constexpr int kW = 580, kH = 1000, kCx = 290, kCy = 500;
using Rgb = std::array<int, 3>;
constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255};

std::string fixture(const std::string& file) {
    return std::string(SK_DATA_DIR) + "/tests/fixtures/render/" + file;
}

class RenderTest : public ::testing::Test {
protected:
    RenderTest() : off(kW, kH, t.e.data_dir) { t.e.background = {0, 0, 0, 1}; }

    Obj square(const std::string& name, Vec2 size = {2, 2}, Vec3 pos = {},
               const std::string& file = "white.svg", Obj parent = {}) {
        Obj o = t.e.create(name, parent);
        o.set_position(pos);
        auto& d = *o.data();
        d.sprite = std::make_unique<Sprite>();
        d.sprite->sprites.push_back(SpriteInfo{name, fixture(file), size, {0.5f, 0.5f}});
        return o;
    }

    /// A green disc of radius 1 at the centre ("treat") masking its red square "bite".
    Obj masked_treat(Vec2 bite_size, Vec3 bite_at) {
        Obj treat = square("treat", {2, 2}, {}, "disc.svg");
        treat.data()->mask = std::make_unique<SpriteMask>();
        Obj bite = square("bite", bite_size, bite_at, "white.svg", treat);
        bite.sprite().color = {1, 0, 0, 1};
        bite.sprite().order = 1;
        return treat;
    }

    Obj text(const std::string& name, const std::string& words, Vec3 pos) {
        Obj o = t.e.create(name);
        o.set_position(pos);
        o.data()->text = std::make_unique<Text>();
        o.data()->text->text = words;
        o.data()->text->color = {1, 1, 1, 1};
        return o;
    }

    /// Makes a change, plays a frame and draws it here and on `every`: the pictures agree.
    void change_and_compare(const std::function<void()>& make, Offscreen& every) {
        make();
        t.frames(1);
        Image mine = draw();
        every.render(t.e);
        EXPECT_TRUE(mine.rgba == every.image().rgba);
    }

    Image draw() {
        off.render(t.e);
        return off.image();
    }

    static ::testing::AssertionResult near(const Image& img, int x, int y, Rgb want, int tol = 2) {
        auto p = img.at(x, y);
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[size_t(i)] - want[size_t(i)]) > tol)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << p[0] << "," << p[1] << "," << p[2]
                       << ", wanted " << want[0] << "," << want[1] << "," << want[2];
        return ::testing::AssertionSuccess();
    }

    test::TestEngine t;
    Offscreen off;
};

TEST_F(RenderTest, RotationIsProjectedOrthographically) {
    // A 2×2 square is 200 px; turning it about x squashes it vertically by cos, about y
    // horizontally, about z (a quarter turn) leaves a square. The quarter turn about z comes
    // first, so the squash that follows it stays along the screen's axes.
    struct Case {
        Vec3 rot;
        int half_w, half_h;
    } cases[] = {{{0, 0, 0}, 100, 100},  {{60, 0, 0}, 100, 50}, {{-60, 0, 0}, 100, 50},
                 {{120, 0, 0}, 100, 50}, {{0, 60, 0}, 50, 100}, {{0, 0, 90}, 100, 100},
                 {{0, 60, 90}, 50, 100}, {{60, 0, 90}, 100, 50}};
    Obj sq = square("door");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "rotation " << c.rot.x << "," << c.rot.y << "," << c.rot.z);
        sq.set_rotation(c.rot);
        Image img = draw();
        EXPECT_TRUE(near(img, kCx, kCy - c.half_h + 2, kWhite));
        EXPECT_TRUE(near(img, kCx, kCy - c.half_h - 2, kBlack));
        EXPECT_TRUE(near(img, kCx, kCy + c.half_h - 2, kWhite));
        EXPECT_TRUE(near(img, kCx, kCy + c.half_h + 2, kBlack));
        EXPECT_TRUE(near(img, kCx - c.half_w + 2, kCy, kWhite));
        EXPECT_TRUE(near(img, kCx - c.half_w - 2, kCy, kBlack));
        EXPECT_TRUE(near(img, kCx + c.half_w - 2, kCy, kWhite));
        EXPECT_TRUE(near(img, kCx + c.half_w + 2, kCy, kBlack));
    }
}

TEST_F(RenderTest, ColourAndAlphaModulateTheArt) {
    struct Case {
        Color color;
        Rgb want;
    } cases[] = {
        {{1, 1, 1, 0.5f}, {128, 128, 128}},
        {{1, 1, 1, 0.25f}, {64, 64, 64}},
        {{1, 1, 1, 1.5f}, kWhite},  // above 1 is drawn as 1
        {{1, 1, 1, 0}, kBlack},
        {{1, 0, 0, 1}, kRed},
        {{0.5f, 1, 0, 1}, {128, 255, 0}},
        {{0, 0, 1, 0.5f}, {0, 0, 128}},
    };
    Obj sq = square("glass");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "colour " << c.color.r << "," << c.color.g << ","
                                          << c.color.b << "," << c.color.a);
        sq.sprite().color = c.color;
        Image img = draw();
        EXPECT_TRUE(near(img, kCx, kCy, c.want));
        EXPECT_TRUE(near(img, kCx - 95, kCy + 95, c.want));
    }
    EXPECT_FLOAT_EQ(sq.sprite().alpha(), 0.5f) << "the alpha is kept as set";
}

TEST_F(RenderTest, ColourAndAlphaModulateDrawnArtToo) {
    // The same on art that is rasterised (halves.svg: red left, blue right), plain, turned about
    // x (a squashed copy) and about z (drawn as triangles).
    struct Case {
        Color color;
        Vec3 rot;
        Rgb left, right;
    } cases[] = {
        {{1, 1, 1, 0.5f}, {}, {128, 0, 0}, {0, 0, 128}},
        {{1, 1, 1, 1.5f}, {}, kRed, kBlue},
        {{0.5f, 1, 1, 1}, {}, {128, 0, 0}, kBlue},
        {{1, 1, 1, 0.5f}, {60, 0, 0}, {128, 0, 0}, {0, 0, 128}},
        {{1, 1, 1, 0.5f}, {0, 0, 30}, {128, 0, 0}, {0, 0, 128}},
        {{1, 1, 1, 1}, {0, 0, 30}, kRed, kBlue},
    };
    Obj sq = square("melon", {2, 2}, {}, "halves.svg");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "alpha " << c.color.a << " rot " << c.rot.x << "," << c.rot.z);
        sq.sprite().color = c.color;
        sq.set_rotation(c.rot);
        Image img = draw();
        EXPECT_TRUE(near(img, kCx - 40, kCy, c.left));
        EXPECT_TRUE(near(img, kCx + 40, kCy, c.right));
    }
}

TEST_F(RenderTest, SortingOrderThenDepthThenCreation) {
    // Two squares in one place: which colour is on top?
    struct Case {
        int red_order;
        float red_z;
        int blue_order;
        float blue_z;
        Rgb top;
    } cases[] = {
        {1, 0, 0, 0, kRed},   // higher order on top, though created first
        {0, 0, 1, 0, kBlue},  //
        {0, 0, 0, 0, kBlue},  // same order and depth: the later one on top
        {0, -1, 0, 0, kRed},  // nearer (smaller z) on top
        {0, 0, 0, 3, kRed},   // the later one is farther away
        {2, 5, 1, -5, kRed},  // order beats depth
    };
    Obj red = square("red"), blue = square("blue");
    red.sprite().color = {1, 0, 0, 1};
    blue.sprite().color = {0, 0, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "red " << c.red_order << "@" << c.red_z << " blue "
                                          << c.blue_order << "@" << c.blue_z);
        red.sprite().order = c.red_order;
        red.set_position({0, 0, c.red_z});
        blue.sprite().order = c.blue_order;
        blue.set_position({0, 0, c.blue_z});
        EXPECT_TRUE(near(draw(), kCx, kCy, c.top));
    }
}

TEST_F(RenderTest, MirroringAndStretching) {
    // halves.svg is red on its left half and blue on its right.
    struct Case {
        Vec3 scale, rot;
        bool flip;
        Rgb left, right;
    } cases[] = {
        {{1, 1, 1}, {}, false, kRed, kBlue},          {{-1, 1, 1}, {}, false, kBlue, kRed},
        {{1, 1, 1}, {}, true, kBlue, kRed},           {{-1, 1, 1}, {}, true, kRed, kBlue},
        {{1, 1, 1}, {0, 180, 0}, false, kBlue, kRed},  // seen from behind
        {{1, 1, 1}, {0, 0, 180}, false, kBlue, kRed},
    };
    Obj sq = square("halves", {2, 2}, {}, "halves.svg");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale x " << c.scale.x << " flip " << c.flip
                                          << " rot " << c.rot.y << "," << c.rot.z);
        sq.set_scale(c.scale);
        sq.set_rotation(c.rot);
        sq.sprite().flip_x = c.flip;
        Image img = draw();
        EXPECT_TRUE(near(img, kCx - 50, kCy, c.left));
        EXPECT_TRUE(near(img, kCx + 50, kCy, c.right));
    }

    // Drawn at 4×1, the art fills the whole rectangle (no letterbox at the sides).
    sq.set_scale({1, 1, 1});
    sq.set_rotation({});
    sq.sprite().flip_x = false;
    sq.data()->sprite->sprites[0].size = {4, 1};
    Image img = draw();
    EXPECT_TRUE(near(img, kCx - 198, kCy, kRed));
    EXPECT_TRUE(near(img, kCx - 2, kCy + 48, kRed));
    EXPECT_TRUE(near(img, kCx + 198, kCy - 48, kBlue));
    EXPECT_TRUE(near(img, kCx - 202, kCy, kBlack));
    EXPECT_TRUE(near(img, kCx, kCy - 52, kBlack));
}

TEST_F(RenderTest, PivotPlacesTheArtAroundThePosition) {
    Obj sq = square("stick", {1, 2}, {1, 0, 0});
    sq.data()->sprite->sprites[0].pivot = {0, 0};  // bottom-left corner at the position
    Image img = draw();
    EXPECT_TRUE(near(img, kCx + 102, kCy - 2, kWhite));
    EXPECT_TRUE(near(img, kCx + 198, kCy - 198, kWhite));
    EXPECT_TRUE(near(img, kCx + 98, kCy - 100, kBlack));
    EXPECT_TRUE(near(img, kCx + 150, kCy + 2, kBlack));
    EXPECT_TRUE(near(img, kCx + 150, kCy - 202, kBlack));
}

TEST_F(RenderTest, OnlyActiveEnabledSpritesAreDrawn) {
    Obj parent = square("shelf", {1, 1}, {-1, 0, 0});
    Obj child = square("jar", {1, 1}, {1, 0, 0}, "white.svg", parent);
    struct Case {
        bool parent_active, child_active, child_sprite;
        Rgb parent_px, child_px;
    } cases[] = {
        {true, true, true, kWhite, kWhite},
        {true, false, true, kWhite, kBlack},
        {false, true, true, kBlack, kBlack},  // an inactive parent hides its children
        {true, true, false, kWhite, kBlack},
    };
    for (const Case& c : cases) {
        parent.set_active(c.parent_active);
        child.set_active(c.child_active);
        child.sprite().enabled = c.child_sprite;
        Image img = draw();
        EXPECT_TRUE(near(img, kCx - 100, kCy, c.parent_px));
        EXPECT_TRUE(near(img, kCx + 100, kCy, c.child_px));
    }
}

TEST_F(RenderTest, ScrollContentIsClippedToTheViewport) {
    Obj view = t.e.create("shelf_view");
    view.data()->scroll = std::make_unique<ScrollView>();
    view.scroll().viewport = {2, 2};
    view.scroll().content = "row";
    Obj row = t.e.create("row", view);
    square("strip", {6, 1}, {}, "white.svg", row);
    square("frame", {6, 0.2f}, {0, 1.5f, 0}, "white.svg", view);  // not content

    Image img = draw();
    EXPECT_TRUE(near(img, kCx - 98, kCy, kWhite));
    EXPECT_TRUE(near(img, kCx + 98, kCy, kWhite));
    EXPECT_TRUE(near(img, kCx - 102, kCy, kBlack));
    EXPECT_TRUE(near(img, kCx + 102, kCy, kBlack));
    EXPECT_TRUE(near(img, kCx + 250, kCy - 150, kWhite)) << "the scroll view's own parts";

    // The viewport follows the view when it moves.
    view.set_position({0.5f, 0, 0});
    img = draw();
    EXPECT_TRUE(near(img, kCx - 48, kCy, kWhite));
    EXPECT_TRUE(near(img, kCx - 52, kCy, kBlack));
    EXPECT_TRUE(near(img, kCx + 148, kCy, kWhite));
    EXPECT_TRUE(near(img, kCx + 152, kCy, kBlack));
}

TEST_F(RenderTest, PressedButtonShrinksWithWhatItCarries) {
    Obj button = square("play", {2, 2});
    button.data()->button = std::make_unique<Button>();
    Obj icon = square("icon", {0.4f, 0.4f}, {2, 0, 0}, "white.svg", button);
    button.button().pressed_scale = 0.5f;

    Image img = draw();
    EXPECT_TRUE(near(img, kCx + 98, kCy, kWhite));
    EXPECT_TRUE(near(img, kCx + 200, kCy, kWhite));

    button.button().pressed = true;
    img = draw();
    EXPECT_TRUE(near(img, kCx + 48, kCy, kWhite));
    EXPECT_TRUE(near(img, kCx + 52, kCy, kBlack));
    EXPECT_TRUE(near(img, kCx + 100, kCy, kWhite)) << "the icon moves in with the button";
    EXPECT_TRUE(near(img, kCx + 200, kCy, kBlack));
    EXPECT_FLOAT_EQ(icon.position().x, 2) << "the look changes, not the object";
}

TEST_F(RenderTest, ParticlesTakeSizeAndColourOverLife) {
    Obj fx = t.e.create("sparkles");
    auto& ps = *(fx.data()->particles = std::make_unique<Particles>());
    ps.preset.sprite = fixture("white.svg");
    ps.preset.size = 1.0f;
    ps.preset.size_end = 0.2f;
    ps.preset.colors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    Particle young, midlife;
    young.pos = {-1, -1, 0};
    young.life = 1;
    midlife.pos = {1, 1, 0};
    midlife.age = 0.5f;
    midlife.life = 1;
    ps.live = {young, midlife};

    Image img = draw();
    EXPECT_TRUE(near(img, kCx - 100, kCy + 100, kRed));
    EXPECT_TRUE(near(img, kCx - 100 + 48, kCy + 100, kRed)) << "full size at birth";
    EXPECT_TRUE(near(img, kCx + 100, kCy - 100, {128, 0, 128}));
    EXPECT_TRUE(near(img, kCx + 100 + 28, kCy - 100, {128, 0, 128})) << "size 0.6 at half life";
    EXPECT_TRUE(near(img, kCx + 100 + 32, kCy - 100, kBlack));
    EXPECT_EQ(off.renderer().stats().particles, 2);
}

/// A preset of plain rounded strips, 80x40 pixels with a 10-pixel edge of half the colour and
/// 10-pixel corners, red at birth, blue at half life, fading out after.
ParticlePreset strips() {
    ParticlePreset p;
    p.shape = {ParticleShape::kRoundedRect, {0.8f, 0.4f}, 0.1f, 0.1f, {0.5f, 0.5f, 0.5f, 1}};
    p.size = p.size_end = 1.0f;
    p.colors = {{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 0}};
    p.burst = 24;
    p.lifetime = 1.5f;
    return p;
}

TEST_F(RenderTest, PlainPiecesAreFilledInTheirColourTurnedAndFading) {
    Obj fx = t.e.create("confetti");
    auto& ps = *(fx.data()->particles = std::make_unique<Particles>());
    ps.preset = strips();
    Particle red, turned_blue, fading;
    red.pos = {-1, -1, 0};
    turned_blue.pos = {1, 1, 0};
    turned_blue.age = 0.5f;
    turned_blue.spin = 90;
    fading.pos = {1, -1, 0};
    fading.age = 0.75f;
    ps.live = {red, turned_blue, fading};
    Image img = draw();
    struct Case {
        const char* where;
        int x, y;
        Rgb want;
    };
    const int rx = kCx - 100, ry = kCy + 100, bx = kCx + 100, by = kCy - 100, fy = kCy + 100;
    const Case cases[] = {
        {"red inside", rx, ry, kRed},
        {"red inside, near the long side", rx + 25, ry - 5, kRed},
        {"red edge, short side", rx + 35, ry, {128, 0, 0}},
        {"red edge, long side", rx, ry - 15, {128, 0, 0}},
        {"past the red short side", rx + 45, ry, kBlack},
        {"past the red long side", rx, ry + 25, kBlack},
        {"the red corner cut round", rx + 39, ry + 19, kBlack},
        {"blue turned upright, inside", bx, by - 25, kBlue},
        {"blue turned upright, its edge", bx, by + 35, {0, 0, 128}},
        {"beside the upright blue", bx + 30, by, kBlack},
        {"fading inside, half blended", bx, fy, {0, 0, 128}},
        {"fading edge, blended once", bx - 35, fy, {0, 0, 64}},
    };
    for (const Case& c : cases) EXPECT_TRUE(near(img, c.x, c.y, c.want)) << c.where;
    EXPECT_EQ(off.renderer().stats().particles, 3);
}

TEST_F(RenderTest, FlyingPlainPiecesDrawnInPartLookAsDrawnWhole) {
    Offscreen every(kW, kH, t.e.data_dir);
    off.renderer().skip_unchanged_frames(true);
    off.renderer().compose_still_layers(true);
    off.renderer().redraw_changed_only(true);
    square("wall", {5, 9}, {0, 0, 1}, "stripes.svg");
    Obj fx = t.e.create("confetti");
    fx.set_position({0, -2, 0});
    auto& ps = *(fx.data()->particles = std::make_unique<Particles>());
    ps.preset = strips();
    ps.preset.size = 0.4f;
    ps.preset.size_end = 0.2f;
    ps.order = 5;
    t.e.particle_rng = 7;
    draw();
    ps.play();
    int in_part = 0, frames = 0;
    while (frames < 120 && (frames == 0 || ps.is_playing())) {
        SCOPED_TRACE(::testing::Message() << "frame " << frames);
        change_and_compare([] {}, every);
        in_part += off.renderer().stats().rects > 0;
        ++frames;
    }
    EXPECT_GT(frames, 60) << "the pieces flew a while";
    EXPECT_GT(in_part, frames / 2) << "mostly drawn in part";
    EXPECT_FALSE(ps.is_playing()) << "and all fell away";
}

TEST_F(RenderTest, TextIsAlignedOnItsPosition) {
    Obj label = t.e.create("label");
    auto& tx = *(label.data()->text = std::make_unique<Text>());
    tx.text = "Sunny";
    tx.size = 1;
    tx.color = {1, 1, 1, 1};
    // Ink to the left and right of the position, per alignment.
    auto ink = [&](int align) {
        tx.align = align;
        Image img = draw();
        std::array<int, 2> n{0, 0};
        for (int y = kCy - 100; y < kCy + 100; ++y)
            for (int x = 0; x < kW; ++x)
                if (img.at(x, y)[0] > 128) ++n[x < kCx ? 0 : 1];
        return n;
    };
    auto left = ink(-1), centre = ink(0), right = ink(1);
    EXPECT_LT(left[0], 20);
    EXPECT_GT(left[1], 500);
    EXPECT_GT(centre[0], 200);
    EXPECT_GT(centre[1], 200);
    EXPECT_GT(right[0], 500);
    EXPECT_LT(right[1], 20);
}

TEST_F(RenderTest, LargeArtIsMadeInBandsPutBackInOrder) {
    // 800×800 pixels of art is rasterised in bands; the red top 30% must stay on top.
    square("wall", {8, 8}, {}, "stripes.svg");
    Image img = draw();
    for (int y : {105, 335}) EXPECT_TRUE(near(img, kCx, y, kRed)) << y;
    for (int y : {345, 495, 500, 505, 895}) EXPECT_TRUE(near(img, kCx, y, kBlue)) << y;
    EXPECT_TRUE(near(img, kCx, 905, kBlack));
}

namespace {

/// Plays every shipped scene for `frames` frames of `step` engine frames each, drawn by a and
/// by b (both of the same size), and compares the two pictures after each; seen() looks at the
/// renderers' figures of each frame. A scene stops at its first differing frame.
void compare_on_every_scene(test::TestEngine& t, Offscreen& a, Offscreen& b, int frames, int step,
                            const std::function<void()>& seen) {
    t.e.camera.screen_w = a.width();
    t.e.camera.screen_h = a.height();
    for (const auto& scene : t.e.build_order()) {
        SCOPED_TRACE(scene.name);
        ASSERT_TRUE(t.load(scene.name));
        for (int f = 0; f < frames; ++f) {
            t.frames(step);
            a.render(t.e);
            b.render(t.e);
            seen();
            if (a.image().rgba != b.image().rgba) {
                ADD_FAILURE() << "frame " << f << " differs";
                break;
            }
        }
    }
}

}  // namespace

TEST_F(RenderTest, ArtStretchedPastTheEdgesShowsItsVisiblePart) {
    // Scaled 8 times, 2×2 units of art reach far past the picture; flat art is filled. Art
    // stretched and not mirrored is copied from its kept stretch, pixel for pixel as stretched
    // afresh.
    struct Case {
        const char* file;
        float scale_x;
        Color color;
        Rgb left, right;
        bool kept;
    } cases[] = {
        {"halves.svg", 8, {1, 1, 1, 1}, kRed, kBlue, false},
        {"halves.svg", -8, {1, 1, 1, 1}, kBlue, kRed, false},
        // Wider than the largest art made: the art is stretched.
        {"halves.svg", 24, {1, 1, 1, 1}, kRed, kBlue, true},
        {"halves.svg", 24, {1, 1, 1, 0.5f}, {128, 0, 0}, {0, 0, 128}, true},
        {"halves.svg", -24, {1, 1, 1, 1}, kBlue, kRed, false},
        {"white.svg", 8, {1, 1, 1, 0.5f}, {128, 128, 128}, {128, 128, 128}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.file << " " << c.scale_x << " " << c.color.a);
        test::TestEngine fresh;
        fresh.e.background = {0, 0, 0, 1};
        Offscreen target(kW, kH, fresh.e.data_dir), afresh(kW, kH, fresh.e.data_dir);
        afresh.renderer().keep_stretches(false);
        Obj o = fresh.e.create("shade");
        o.set_position({0.5f, 0, 0});
        o.set_scale({c.scale_x, 8, 1});
        auto& d = *o.data();
        d.sprite = std::make_unique<Sprite>();
        d.sprite->sprites.push_back(SpriteInfo{"shade", fixture(c.file), {2, 2}, {0.5f, 0.5f}});
        d.sprite->color = c.color;
        target.render(fresh.e);
        Image img = target.image();
        // The art's middle is 50 px right of the centre of the picture.
        EXPECT_TRUE(near(img, 3, 3, c.left));
        EXPECT_TRUE(near(img, kCx + 40, kH - 3, c.left));
        EXPECT_TRUE(near(img, kCx + 60, 3, c.right));
        EXPECT_TRUE(near(img, kW - 3, kH - 3, c.right));
        EXPECT_EQ(target.renderer().stats().from_stretch > 0, c.kept);
        afresh.render(fresh.e);
        EXPECT_EQ(img.rgba, afresh.image().rgba);
        // Moved by a few pixels, the art shows another part of it.
        o.set_position({0.53f, 0.02f, 0});
        target.render(fresh.e);
        afresh.render(fresh.e);
        EXPECT_EQ(target.image().rgba, afresh.image().rgba);
    }
}

TEST_F(RenderTest, ArtReachingPastTheScreenIsMadeOnlyAsFarAsItShows) {
    // A 16x16-unit wall of corner.svg (a red and a blue block on see-through) reaches past
    // every edge: only the part on the screen is made, and the picture is the one the whole
    // art gives. Once it moves it is made whole rather than cut again at every step; turned,
    // it is made whole too.
    Offscreen whole(kW, kH, t.e.data_dir);
    whole.renderer().crop_to_screen(false);
    Obj wall = square("wall", {16, 16}, {}, "corner.svg");
    // The part: the screen and a texel or so more at each edge.
    constexpr size_t kPart = size_t(kW + 4) * (kH + 4) * 4, kWhole = size_t(1600) * 1600 * 4;
    struct Step {
        const char* how;
        Vec3 at, turn;
        bool part;  // only the part on the screen drawn
    };
    const Step steps[] = {
        {"where it stands", {0, 0, 0}, {}, true},
        {"drawn again", {0, 0, 0}, {}, true},
        {"moved a little", {0.05f, 0.13f, 0}, {}, false},
        {"back where it stood", {0, 0, 0}, {}, false},
        {"turned", {0, 0, 0}, {0, 0, 30}, false},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.how);
        wall.set_position(st.at);
        wall.set_rotation(st.turn);
        t.frames(1);
        Image cut = draw();
        whole.render(t.e);
        EXPECT_TRUE(cut.rgba == whole.image().rgba) << "the same picture";
        if (st.turn.z == 0 && st.at.x == 0) {
            EXPECT_TRUE(near(cut, 60, 180, kRed)) << "the red block, cut by the left edge";
            EXPECT_TRUE(near(cut, 200, 180, kBlue));
            EXPECT_TRUE(near(cut, 400, 180, kBlack)) << "see-through beside it";
        }
        const size_t drawn = off.renderer().stats().drawn_bytes;
        EXPECT_EQ(drawn <= kPart, st.part) << drawn << " bytes of art drawn";
        if (!st.part) {
            EXPECT_GE(drawn, kWhole);
        }
    }
}

TEST(KeptStretches, EveryShippedSceneLooksTheSameAtPhoneSize) {
    // At 1080x1920 the backgrounds, made whole, are larger than the largest art made and are
    // stretched past the edges: kept stretched, or stretched afresh every frame, the frames
    // are the same.
    test::TestEngine t;
    Offscreen kept(1080, 1920, t.e.data_dir), afresh(1080, 1920, t.e.data_dir);
    for (Offscreen* o : {&kept, &afresh}) o->renderer().crop_to_screen(false);
    afresh.renderer().keep_stretches(false);
    int from_stretch = 0, reused = 0;
    compare_on_every_scene(t, kept, afresh, 2, 20, [&] {
        from_stretch += kept.renderer().stats().from_stretch;
        reused += kept.renderer().stats().stretch_reused;
        EXPECT_EQ(afresh.renderer().stats().from_stretch, 0);
    });
    EXPECT_GT(from_stretch, int(t.e.build_order().size())) << "the backgrounds are kept";
    // A scene's background goes into the texture the last scene's left, its old pixels all
    // stretched over.
    EXPECT_GT(reused, 0);

    // As the window draws: a kept stretch composed into the still layer.
    Offscreen layered(1080, 1920, t.e.data_dir);
    layered.renderer().crop_to_screen(false);
    layered.renderer().compose_still_layers(true);
    int from_layer = 0;
    compare_on_every_scene(t, layered, afresh, 2, 20,
                           [&] { from_layer += layered.renderer().stats().from_layer; });
    EXPECT_GT(from_layer, 0);
}

TEST_F(RenderTest, ArtIsRasterisedOncePerPixelSize) {
    square("bowl");
    Camera small = t.e.camera, big = t.e.camera;
    small.screen_w = kW;
    small.screen_h = kH;
    big.screen_w = kW * 2;
    big.screen_h = kH * 2;
    Renderer& r = off.renderer();
    r.draw(t.e, small);
    EXPECT_EQ(r.stats().rasterised, 1);
    r.draw(t.e, small);
    EXPECT_EQ(r.stats().rasterised, 0);
    r.draw(t.e, big);  // the window grew: sharper art
    EXPECT_EQ(r.stats().rasterised, 1);
    r.draw(t.e, big);
    EXPECT_EQ(r.stats().rasterised, 0);
}

TEST(ArtBudget, ArtBeyondTheBudgetIsLetGoAndMadeAgainTheSame) {
    // Every shipped scene in turn, as the window enters them: its art made at the start, then
    // its first frames. Art of scenes left behind goes beyond the budget once the scene's first
    // two frames are drawn (not during them, which have no time to spare); the scene's own art
    // stays.
    constexpr size_t kBudget = size_t(8) << 20;
    test::TestEngine t;
    Offscreen bounded(540, 960, t.e.data_dir), unbounded(540, 960, t.e.data_dir);
    bounded.renderer().set_cache_budget(kBudget);
    unbounded.renderer().set_cache_budget(SIZE_MAX);
    int made = 0;
    size_t most_at_start = 0;
    auto enter = [&](Offscreen& off) {
        Camera cam = t.e.camera;
        cam.screen_w = off.width();
        cam.screen_h = off.height();
        made = off.renderer().prepare(t.e, cam);
        off.render(t.e);
        most_at_start = std::max(most_at_start, off.renderer().stats().cached_bytes);
        off.render(t.e);
        off.render(t.e);
        return off.image();
    };
    std::vector<std::string> scenes;
    for (const auto& s : t.e.build_order()) scenes.push_back(s.name);
    ASSERT_GT(scenes.size(), 10u);
    Image first;
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(t.load(scene));
        Image img = enter(bounded);
        if (first.rgba.empty()) first = img;
        const RenderStats& st = bounded.renderer().stats();
        // Past the budget only what the frame drew stays.
        EXPECT_LE(st.cached_bytes, std::max(kBudget, st.drawn_bytes));
        EXPECT_GT(st.drawn_bytes, 0u);
        Image same = enter(unbounded);
        EXPECT_TRUE(img.rgba == same.rgba) << "kept or not, the art draws the same";
    }
    EXPECT_GT(unbounded.renderer().stats().cached_bytes, 2 * kBudget)
        << "the scenes' art together is well past the budget";
    EXPECT_GT(most_at_start, kBudget) << "a scene's first frame lets nothing go";
    // Back to the first scene: its art went meanwhile and is made again, pixel for pixel.
    ASSERT_TRUE(t.load(scenes.front()));
    Image again = enter(bounded);
    EXPECT_GT(made, 0);
    EXPECT_TRUE(again.rgba == first.rgba);
}

TEST_F(RenderTest, ALookNotShownGoesPastTheBudgetAndComesBackWhenShown) {
    Obj cup = square("cup", {3, 3}, {}, "disc.svg");
    cup.data()->sprite->sprites.push_back(
        SpriteInfo{"cup_2", fixture("halves.svg"), {3, 3}, {0.5f, 0.5f}});
    Offscreen kept(kW, kH, t.e.data_dir);
    kept.renderer().set_cache_budget(SIZE_MAX);
    off.renderer().set_cache_budget(0);
    Camera cam = t.e.camera;
    cam.screen_w = kW;
    cam.screen_h = kH;
    for (Offscreen* o : {&off, &kept}) {
        o->renderer().prepare(t.e, cam);  // a scene's start makes every look it can show
        o->render(t.e);
    }
    const RenderStats& st = off.renderer().stats();
    EXPECT_EQ(st.cached_bytes, st.drawn_bytes) << "only the look on show is kept";
    EXPECT_LT(st.cached_bytes, kept.renderer().stats().cached_bytes);
    cup.data()->sprite->set_index(1);
    Image shown = draw();
    kept.render(t.e);
    EXPECT_EQ(st.rasterised, 1) << "made again when it is shown";
    EXPECT_TRUE(shown.rgba == kept.image().rgba);
}

TEST_F(RenderTest, AFrameThatChangesNothingIsNotDrawnAndAnyChangeIsDrawn) {
    // One renderer leaves unchanged frames undrawn, the other draws every frame: after each
    // change they show the same picture, and only the first notices nothing changed.
    Offscreen every(kW, kH, t.e.data_dir);
    off.renderer().skip_unchanged_frames(true);
    off.renderer().compose_still_layers(true);
    Obj a = square("a", {2, 2}, {-1, 0, 0});
    a.data()->sprite->sprites.push_back(
        SpriteInfo{"b", fixture("halves.svg"), {2, 2}, {0.5f, 0.5f}});
    Obj holder = t.e.create("holder");
    Obj kid = square("kid", {1, 1}, {1.5f, 2, 0}, "stripes.svg", holder);
    Obj label = text("label", "Hi", {0, -3, 0});
    struct Case {
        const char* change;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}},
        {"a colour",
         [&] {
             a.data()->sprite->color = {1, 0, 0, 1};
         }},
        {"an alpha", [&] { a.data()->sprite->color.a = 0.5f; }},
        {"the sprite shown", [&] { a.data()->sprite->set_index(1); }},
        {"a mirror", [&] { a.data()->sprite->flip_x = true; }},
        {"a parent's move",
         [&] {
             holder.set_position({-0.5f, 0, 0});
         }},
        {"a turn",
         [&] {
             kid.set_rotation({0, 0, 30});
         }},
        {"a text", [&] { label.data()->text->text = "Hello"; }},
        {"a text's colour",
         [&] {
             label.data()->text->color = {0, 0, 1, 1};
         }},
        {"an object gone", [&] { t.e.destroy(kid); }},
        {"the background",
         [&] {
             t.e.background = {0, 0, 1, 1};
         }},
        {"an object switched off", [&] { a.set_active(false); }},
        {"nothing again", [] {}},
    };
    draw();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        change_and_compare(c.make, every);
        const bool nothing = std::string(c.change).rfind("nothing", 0) == 0;
        EXPECT_EQ(off.renderer().stats().skipped, nothing);
        EXPECT_FALSE(every.renderer().stats().skipped);
    }
    off.renderer().redraw();  // the window was uncovered
    draw();
    EXPECT_FALSE(off.renderer().stats().skipped);
}

TEST(UnchangedFrames, EveryShippedSceneLooksTheSameSkippedAndLayered) {
    // Each scene plays its first two seconds (entries, idle animations, tweens) drawn as the
    // window draws it (unchanged frames skipped, still items from a layer) and afresh every
    // frame, compared frame by frame.
    test::TestEngine t;
    Offscreen skipping(270, 480, t.e.data_dir), every(270, 480, t.e.data_dir);
    skipping.renderer().skip_unchanged_frames(true);
    skipping.renderer().compose_still_layers(true);
    int layered = 0, skipped = 0, drawn = 0;
    compare_on_every_scene(t, skipping, every, 120, 1, [&] {
        (skipping.renderer().stats().skipped ? skipped : drawn)++;
        if (!skipping.renderer().stats().skipped && skipping.renderer().stats().from_layer > 0)
            ++layered;
    });
    // Most scenes always have something moving (a hint, a loop); a few stand still a while.
    EXPECT_GT(skipped, 0) << "still frames are left alone";
    EXPECT_GT(drawn, 1000) << "moving ones are drawn";
    EXPECT_GT(layered, drawn / 2) << "over the still layer, mostly";
}

TEST_F(RenderTest, OnlyWhatChangedIsDrawnAgainAndTheFrameIsTheSame) {
    // One renderer draws only the rectangles that changed, the other every frame whole: after
    // each change they show the same picture. Art stretched afresh and turned art touched by a
    // change are drawn whole, so the rectangle grows to hold them.
    Offscreen every(kW, kH, t.e.data_dir);
    off.renderer().redraw_changed_only(true);
    Obj wall = square("wall", {5, 9}, {0, 0, 1}, "stripes.svg");
    Obj a = square("a", {1, 1}, {-1.5f, 2, 0});
    Obj big = square("big", {1, 1}, {1.5f, -2, 0}, "halves.svg");
    big.set_scale({1.7f, 1.3f, 1});
    Obj turned = square("turned", {1, 1}, {1.5f, 2.5f, 0}, "halves.svg");
    turned.set_rotation({0, 0, 20});
    Obj label = text("label", "Hi", {0, -4, 0});
    struct Case {
        const char* change;
        std::function<void()> make;
        bool part;  // drawn in part rather than whole
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, true},
        {"a small move",
         [&] {
             a.set_position({-1.45f, 2.03f, 0});
         },
         true},
        {"a move onto the stretched art",
         [&] {
             a.set_position({1.2f, -2.1f, 0});
         },
         true},
        {"the stretched art's colour",
         [&] {
             big.data()->sprite->color = {1, 0.5f, 0.5f, 1};
         },
         true},
        {"a move onto the turned art",
         [&] {
             a.set_position({1.4f, 2.2f, 0});
         },
         true},
        {"a turn",
         [&] {
             turned.set_rotation({0, 0, 35});
         },
         true},
        {"a text", [&] { label.data()->text->text = "Hello"; }, true},
        {"an object gone", [&] { t.e.destroy(a); }, true},
        {"a mirror", [&] { big.data()->sprite->flip_x = true; }, true},
        {"the wall moved",
         [&] {
             wall.set_position({0.2f, 0, 1});
         },
         false},
        {"the background",
         [&] {
             t.e.background = {0, 0, 1, 1};
         },
         false},
    };
    draw();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        change_and_compare(c.make, every);
        const RenderStats& st = off.renderer().stats();
        if (c.part) {
            EXPECT_LT(st.redrawn_pixels, int64_t(kW) * kH / 4);
        } else {
            EXPECT_EQ(st.rects, 0);
            EXPECT_EQ(st.redrawn_pixels, int64_t(kW) * kH);
        }
    }
}

TEST_F(RenderTest, TheAccessHighlightMovingOrBreathingIsDrawnAgainWhole) {
    // The highlight is no item of the scene: drawn in part, its old ring must still go away.
    Offscreen every(kW, kH, t.e.data_dir);
    off.renderer().redraw_changed_only(true);
    ASSERT_TRUE(t.load_json(R"({"name": "two buttons", "objects": [
      {"name": "left", "position": [-1.5, 2, 0],
       "sprite": {"sprites": ["ui/play.svg"], "size": [1.5, 1.5]}, "button": {}},
      {"name": "right", "position": [1.5, -2, 0],
       "sprite": {"sprites": ["ui/play.svg"], "size": [1.5, 1.5]}, "button": {}}]})"));
    t.e.access.scan_seconds = 0;
    t.e.access.set_on(true);
    draw();
    change_and_compare([] {}, every);  // it breathes
    change_and_compare([&] { t.e.access.key(Key::Right); }, every);
    change_and_compare([] {}, every);
    change_and_compare([&] { t.e.access.set_on(false); }, every);
    change_and_compare([] {}, every);
}

TEST_F(RenderTest, ArtMadeSmallerForTheFirstPictureIsInPlaceAndMadeSharpAfter) {
    // The window's first picture is drawn with its large art made at half its size: every
    // piece where it belongs, in its colours; back at full size the picture is the one drawn
    // afresh.
    Offscreen every(kW, kH, t.e.data_dir);
    square("halves", {5.5f, 5.5f}, {}, "halves.svg");
    square("card", {1, 1}, {1.5f, 3.5f, 0});
    off.renderer().skip_unchanged_frames(true);
    off.renderer().redraw_changed_only(true);
    off.renderer().set_art_scale(0.5f);
    Image soft = draw();
    const size_t small = off.renderer().stats().cached_bytes;
    EXPECT_TRUE(near(soft, kCx - 150, kCy, kRed, 8));
    EXPECT_TRUE(near(soft, kCx + 150, kCy, kBlue, 8));
    EXPECT_TRUE(near(soft, kCx + 150, kCy - 350, kWhite, 8));
    EXPECT_TRUE(near(soft, kCx + 150, kCy - 420, kBlack, 8));
    off.renderer().set_art_scale(1);
    off.renderer().prepare(t.e, t.e.camera);
    Image sharp = draw();
    EXPECT_FALSE(off.renderer().stats().skipped) << "nothing moved, yet the art changed";
    every.render(t.e);
    EXPECT_TRUE(sharp.rgba == every.image().rgba);
    EXPECT_FALSE(sharp.rgba == soft.rgba);
    const size_t full = every.renderer().stats().cached_bytes;
    EXPECT_LE(small * 3, full) << "a quarter of the large art's pixels";
}

TEST_F(RenderTest, TheFirstPictureMakesNoArtForWhatWaitsBesideTheScreen) {
    // A dialog waiting beside the screen to slide in: its art is not made for the first
    // picture (the window makes it right after); slid in, it is drawn.
    square("card", {1, 1});
    Obj beside = square("beside", {2, 2}, {-10, 0, 0}, "halves.svg");
    off.renderer().redraw_changed_only(true);  // which looks for where each piece lands
    off.renderer().set_art_scale(0.5f);
    draw();
    EXPECT_EQ(off.renderer().stats().rasterised, 1) << "the card alone";
    off.renderer().set_art_scale(1);
    beside.set_position({});
    Image in = draw();
    EXPECT_EQ(off.renderer().stats().rasterised, 1);
    EXPECT_TRUE(near(in, kCx - 50, kCy, kRed));
}

TEST_F(RenderTest, ABackgroundMadeSmallerForTheFirstPictureReachesEveryEdge) {
    // Larger than the screen on every side, as the scenes' backgrounds are: its draft is laid
    // on the screen straight, no stretch of it kept, with its halves meeting in the middle and
    // the screen's edges covered; made sharp, it is the picture drawn afresh.
    Offscreen every(kW, kH, t.e.data_dir);
    square("halves", {8.1f, 14.1f}, {}, "halves.svg");
    off.renderer().set_art_scale(0.5f);
    Image soft = draw();
    EXPECT_EQ(off.renderer().stats().from_stretch, 0);
    for (int y : {0, kCy, kH - 1}) {
        EXPECT_TRUE(near(soft, 0, y, kRed, 0)) << y;
        EXPECT_TRUE(near(soft, kCx - 4, y, kRed, 0)) << y;
        EXPECT_TRUE(near(soft, kCx + 4, y, kBlue, 0)) << y;
        EXPECT_TRUE(near(soft, kW - 1, y, kBlue, 0)) << y;
    }
    off.renderer().set_art_scale(1);
    off.renderer().prepare(t.e, t.e.camera);
    every.render(t.e);
    EXPECT_TRUE(draw().rgba == every.image().rgba);
}

TEST_F(RenderTest, WhatTheLastFrameLeftNeverShowsUnderANewBackground) {
    // The target is not cleared under a background that covers it with opaque pixels; one a
    // little short of an edge, turned, see-through or faded lets the clear show where a fresh
    // picture shows it, never the white of the frame before.
    struct Case {
        const char* what;
        Vec2 size;
        float turn;
        const char* file;
        float alpha;
    } cases[] = {
        {"covering", {8, 14}, 0, "halves.svg", 1},
        {"short of the edges", {5.7f, 9.9f}, 0, "halves.svg", 1},
        {"turned", {8, 14}, 20, "halves.svg", 1},
        {"see-through", {8, 14}, 0, "corner.svg", 1},
        {"faded", {8, 14}, 0, "halves.svg", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (ObjectData* d : t.e.objects()) t.e.destroy(Obj(&t.e, d->id));
        t.frames(1);
        Obj before = square("before", {8, 14});
        draw();
        t.e.destroy(before);
        t.frames(1);
        Obj bg = square("background", c.size, {}, c.file);
        bg.set_rotation({0, 0, c.turn});
        bg.sprite().color.a = c.alpha;
        Offscreen fresh(kW, kH, t.e.data_dir);
        fresh.render(t.e);
        EXPECT_TRUE(draw().rgba == fresh.image().rgba);
    }
}

TEST_F(RenderTest, OnlyThePartOfTheArtThereIsToSeeIsCopiedAndRedrawn) {
    // 200x200 pixels of art whose only paint is a red and blue bar in its upper left quarter,
    // drawn 1:1 on a white card, plain and mirrored: the bar lands where the art puts it, the
    // see-through rest leaves the card white. Moved, only the bar's old and new places are
    // drawn again.
    Offscreen every(kW, kH, t.e.data_dir);
    off.renderer().redraw_changed_only(true);
    square("card", {4, 4});
    Obj bar = square("bar", {2, 2}, {0, 0, -1}, "corner.svg");
    struct Case {
        bool mirrored;
        int red_x, blue_x;
    } cases[] = {{false, kCx - 60, kCx - 5}, {true, kCx + 60, kCx + 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mirrored ? "mirrored" : "plain");
        bar.set_position({0, 0, -1});
        bar.data()->sprite->flip_x = c.mirrored;
        t.frames(1);
        Image img = draw();
        // The bar's rows are 20 to 40 of 100 from the top: pixels 40 to 80 below the art's top.
        EXPECT_TRUE(near(img, c.red_x, kCy - 40, kRed, 0));
        EXPECT_TRUE(near(img, c.blue_x, kCy - 40, kBlue, 0));
        for (auto [x, y] : {std::pair{kCx, kCy},
                            {kCx - 85, kCy - 40},
                            {kCx + 85, kCy - 40},
                            {kCx - 40, kCy - 85},
                            {kCx - 40, kCy + 50}})
            EXPECT_TRUE(near(img, x, y, kWhite, 0)) << x << "," << y;
        every.render(t.e);
        EXPECT_TRUE(img.rgba == every.image().rgba);
        change_and_compare([&] { bar.set_position({0.01f, -0.01f, -1}); }, every);
        EXPECT_GT(off.renderer().stats().rects, 0);
        EXPECT_LE(off.renderer().stats().redrawn_pixels, 2 * 82 * 42) << "the bar alone";
    }
}

TEST(ChangedOnly, EveryShippedSceneLooksTheSameDrawnInPart) {
    // As the window draws (unchanged frames skipped, still items from a layer, only what
    // changed drawn again) and afresh every frame, compared frame by frame: each scene's first
    // two seconds at a small size, and a few moments at phone size, where the backgrounds are
    // kept stretched.
    test::TestEngine t;
    for (const auto& [w, h, frames, step] :
         {std::array<int, 4>{270, 480, 120, 1}, std::array<int, 4>{1080, 1920, 6, 7}}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        Offscreen window(w, h, t.e.data_dir), every(w, h, t.e.data_dir);
        window.renderer().skip_unchanged_frames(true);
        window.renderer().compose_still_layers(true);
        window.renderer().redraw_changed_only(true);
        int in_part = 0, drawn = 0;
        compare_on_every_scene(t, window, every, frames, step, [&] {
            if (window.renderer().stats().skipped) return;
            ++drawn;
            in_part += window.renderer().stats().rects > 0;
        });
        EXPECT_GT(in_part, drawn / 3) << "most frames change a part of the picture";
    }
}

TEST_F(RenderTest, MissingArtIsReportedOnceAndSkipped) {
    square("ghost", {2, 2}, {}, "no_such_file.svg");
    square("real", {1, 1}, {1.5f, 0, 0});
    Image img = draw();
    draw();
    EXPECT_TRUE(near(img, kCx, kCy, kBlack));
    EXPECT_TRUE(near(img, kCx + 150, kCy, kWhite));
    EXPECT_EQ(std::count_if(t.error_lines.begin(), t.error_lines.end(),
                            [](auto& l) { return l.find("no_such_file.svg") != l.npos; }),
              1);
}

/// The lines of the log that start with `start`.
std::vector<std::string> lines_starting(const std::vector<std::string>& lines,
                                        std::string_view start) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind(start, 0) == 0) out.push_back(l);
    return out;
}

/// White pixels in the rows [y0, y1).
int ink(const Image& img, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img.w; ++x) n += img.at(x, y)[0] > 128;
    return n;
}

TEST_F(RenderTest, WithoutTheImageLibraryArtIsMissingTheRestIsDrawnAndOneLineSaysSo) {
    const auto shot = std::filesystem::temp_directory_path() /
                      ("sk_render_test_no_image_" + std::to_string(getpid()) + ".png");
    {
        test::LibraryMissing gone(img::use_library);
        square("door", {2, 2}, {}, "halves.svg");
        square("knob", {1, 1}, {2, 0, 0}, "disc.svg");
        square("wall", {1, 1}, {-2, 0, 0});  // one colour: filled, never rasterised
        text("label", "Sunny", {0, 3.5f, 0}).data()->text->size = 1;
        Image img = draw();
        t.frames(3);
        EXPECT_TRUE(draw().rgba == img.rgba) << "drawn the same again";
        EXPECT_TRUE(near(img, kCx - 50, kCy, kBlack));
        EXPECT_TRUE(near(img, kCx + 50, kCy, kBlack));
        EXPECT_TRUE(near(img, kCx + 200, kCy, kBlack));
        EXPECT_TRUE(near(img, kCx - 200, kCy, kWhite));
        EXPECT_GT(ink(img, kCy - 450, kCy - 250), 200) << "the text is drawn";
        auto art = lines_starting(t.error_lines, "cannot draw art");
        ASSERT_EQ(art.size(), 1u) << "one line for all the art";
        EXPECT_EQ(art[0].rfind("cannot draw art: ", 0), 0u) << art[0];
        EXPECT_NE(art[0].find(test::LibraryMissing::kSoname), std::string::npos) << art[0];
        EXPECT_EQ(t.error_lines.size(), 1u);

        EXPECT_FALSE(save_screenshot(t.e, shot.string(), 100, 100));
        EXPECT_FALSE(std::filesystem::exists(shot));
        auto refused = lines_starting(t.error_lines, "cannot write screenshot " + shot.string());
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_NE(refused[0].find(test::LibraryMissing::kSoname), std::string::npos);
        release_screenshot_cache();
    }
    // Named again, the library is looked for afresh by the next renderer.
    Offscreen again(kW, kH, t.e.data_dir);
    again.render(t.e);
    EXPECT_TRUE(near(again.image(), kCx - 50, kCy, kRed));
    EXPECT_TRUE(near(again.image(), kCx + 50, kCy, kBlue));
}

TEST_F(RenderTest, WithoutTheTextLibraryTextIsLeftOutAndOneLineSaysSo) {
    test::LibraryMissing gone(ttf::use_library);
    square("door");
    draw();
    EXPECT_TRUE(t.error_lines.empty()) << "a picture without text never asks for the library";
    text("label", "Sunny", {0, 3.5f, 0}).data()->text->size = 1;
    text("small", "Kitchen", {0, -3.5f, 0});
    Image img = draw();
    t.frames(3);
    draw();
    EXPECT_TRUE(near(img, kCx, kCy, kWhite)) << "the art is drawn";
    EXPECT_EQ(ink(img, kCy - 450, kCy - 250), 0);
    EXPECT_EQ(ink(img, kCy + 250, kCy + 450), 0);
    ASSERT_EQ(t.error_lines.size(), 1u);
    EXPECT_EQ(t.error_lines[0].rfind("no text: ", 0), 0u) << t.error_lines[0];
    EXPECT_NE(t.error_lines[0].find(test::LibraryMissing::kSoname), std::string::npos);
}

TEST(ArtLibrary, BandsDrawnOnManyThreadsAtOnceShareOneLoadOfIt) {
    // Named afresh: the first band drawn loads it, whichever thread that is.
    img::use_library(img::use_library(""));
    const std::string svg = svg::at_size(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#fff"/></svg>)",
        16, 16);
    std::vector<art::Band> bands(12);
    std::latch start(std::ptrdiff_t(bands.size()));
    std::vector<std::thread> threads;
    for (art::Band& b : bands) {
        b.sized = svg;
        threads.emplace_back([&] {
            start.arrive_and_wait();
            art::rasterise(b);
        });
    }
    for (auto& th : threads) th.join();
    for (art::Band& b : bands) {
        EXPECT_NE(b.surface, nullptr) << b.error;
        if (b.surface) SDL_FreeSurface(b.surface);
    }
}

TEST(Screenshot, WritesAPngOfTheAskedSize) {
    test::TestEngine t;
    auto path = std::filesystem::temp_directory_path() /
                ("sk_render_test_shot_" + std::to_string(getpid()) + ".png");
    std::filesystem::remove(path);
    ASSERT_TRUE(save_screenshot(t.e, path.string(), 270, 480));
    std::ifstream f(path, std::ios::binary);
    unsigned char head[24] = {};
    f.read(reinterpret_cast<char*>(head), sizeof head);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
    auto be32 = [&](int at) {
        return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
    };
    EXPECT_EQ(be32(16), 270);
    EXPECT_EQ(be32(20), 480);
    std::filesystem::remove(path);
    EXPECT_FALSE(save_screenshot(t.e, "/nonexistent-dir/shot.png"));
    release_screenshot_cache();
}

TEST(Screenshot, TextUsesTheFontOfTheSettingsAndAFontThatWillNotOpenIsNamed) {
    struct Row {
        const char* settings_font;  // as config/settings.json names it
        const char* default_font;   // the font used when the settings name none
        const char* logged;
    };
    const Row rows[] = {
        {"nonexistent-dir/settings-font.ttf", "",
         "cannot open font nonexistent-dir/settings-font.ttf"},
        {"", "/nonexistent-dir/default-font.ttf",
         "cannot open font /nonexistent-dir/default-font.ttf"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.logged);
        test::TestEngine t;
        Settings s;
        s.font = r.settings_font;
        set_font_path(r.default_font);
        Services services(t.e, s);
        Obj label = t.e.create("label");
        auto& tx = *(label.data()->text = std::make_unique<Text>());
        tx.text = "Sunny";
        auto path = std::filesystem::temp_directory_path() /
                    ("sk_render_test_font_" + std::to_string(getpid()) + ".png");
        EXPECT_TRUE(save_screenshot(t.e, path.string(), 100, 100));
        EXPECT_TRUE(t.errored(r.logged));
        std::filesystem::remove(path);
        release_screenshot_cache();
        set_font_path("");
    }
}

TEST(SvgText, SizedForRasterising) {
    struct Case {
        std::string in;
        std::string must_have;
    } cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50" viewBox="0 0 10 5">)",
         R"(viewBox="0 0 10 5" width="300" height="150" preserveAspectRatio="none">)"},
        // Without a viewBox, the old size becomes one, so the drawing scales.
        {R"(<?xml version="1.0"?><svg width='120px' height='60'><rect/></svg>)",
         R"(<?xml version="1.0"?><svg viewBox="0 0 120.000000 60.000000" width="300")"},
        {R"(<svg viewBox="0 0 4 2" preserveAspectRatio="xMinYMin"/>)",
         R"(<svg viewBox="0 0 4 2" width="300" height="150" preserveAspectRatio="none"/>)"},
    };
    for (const Case& c : cases) {
        std::string out = svg::at_size(c.in, 300, 150);
        EXPECT_NE(out.find(c.must_have), std::string::npos) << out;
        EXPECT_EQ(out.find("width=\"100\""), std::string::npos) << out;
    }
    // Text whose root cannot be read plainly is not handed to the rasteriser at all: it would
    // size the picture from the text (in these, a viewBox 11,111,111 high: gigabytes of pixels).
    EXPECT_EQ(svg::at_size("not art", 10, 10), "");
    EXPECT_EQ(svg::at_size(R"(<svg width="5" height="5"><svg viewBox="0 0 9 9"/></svg>)", 5, 5),
              "");
    EXPECT_EQ(svg::at_size(R"(<svg width=5 height="5"/>)", 5, 5), "");
    for (const char* name : {"unsized_root.svg", "tangled_root.svg"}) {
        std::ifstream in(std::string(SK_DATA_DIR) + "/tests/fixtures/bad_data/" + name);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(svg::at_size(text, 13, 20), "") << name;
        EXPECT_EQ(svg::rows_at_size(text, 13, 20, 6, 14), "") << name;
    }

    // Bands of rows: the viewBox covers just those rows of the stretched picture.
    std::string band =
        svg::rows_at_size(R"(<svg viewBox="0 0 10 20"><rect/></svg>)", 50, 200, 50, 100);
    EXPECT_NE(
        band.find(R"(viewBox="0.000000 5.000000 10.000000 10.000000" width="50" height="100")"),
        std::string::npos)
        << band;

    struct Flat {
        std::string in;
        std::optional<uint32_t> color;
    } flats[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
             <!-- a shade --> <rect x="0" y="0" width="100" height="100" fill="#ffffff"/>
           </svg>)",
         0xffffffffu},
        {R"(<svg width="10" height="10"><rect width="100%" height="100%" fill="#123" opacity="0.5"/></svg>)",
         0x80112233u},
        {R"(<svg viewBox="0 0 10 10"><rect x="-1" y="-1" width="12" height="12" fill="#00ff00"/></svg>)",
         0xff00ff00u},
        {R"(<svg viewBox="0 0 10 10"><rect x="1" width="10" height="10" fill="#00ff00"/></svg>)",
         std::nullopt},  // a strip is left bare
        {R"(<svg viewBox="0 0 10 10"><rect width="10" height="10" rx="2"/></svg>)", std::nullopt},
        {R"(<svg viewBox="0 0 10 10"><rect width="10" height="10" stroke="#000"/></svg>)",
         std::nullopt},
        {R"(<svg viewBox="0 0 10 10"><rect width="10" height="10"/><circle r="1"/></svg>)",
         std::nullopt},
        {R"x(<svg viewBox="0 0 10 10"><rect width="10" height="10" fill="url(#g)"/></svg>)x",
         std::nullopt},
        {R"(<svg viewBox="0 0 10 10" opacity="0.5"><rect width="10" height="10"/></svg>)",
         std::nullopt},
    };
    for (const Flat& f : flats) EXPECT_EQ(svg::flat_color(f.in), f.color) << f.in;

    struct Size {
        std::string in;
        std::optional<Vec2> size;
    } sizes[] = {
        {R"(<svg width="240" height="160">)", Vec2{240, 160}},
        {R"(<svg viewBox="0 0 80 40">)", Vec2{80, 40}},
        {R"(<svg width="100%" height="100%" viewBox="-5 -5 30 60">)", Vec2{30, 60}},
        {R"(<svg width="50" viewBox="0 0 10 20">)", Vec2{50, 100}},
        {R"(<svgx width="50" height="50"><svg width="7" height="9">)", Vec2{7, 9}},
        {R"(<svg>)", std::nullopt},
    };
    for (const Size& s : sizes) {
        auto got = svg::natural_size(s.in);
        ASSERT_EQ(got.has_value(), s.size.has_value()) << s.in;
        if (got) {
            EXPECT_EQ(*got, *s.size) << s.in;
        }
    }
}

TEST_F(RenderTest, AMaskKeepsTheBitesOfATreatOnTheTreat) {
    // A green disc of radius 1 at the centre (disc.svg); a bite, a red 1x1 square, at (1, 0)
    // reaches from x 0.5 to 1.5: its left part lies on the disc, its right part beyond it.
    constexpr Rgb kGreen{0, 255, 0};
    const int on_treat = kCx + 70, off_treat = kCx + 130, bite_only_y = kCy;
    struct Row {
        const char* how;
        bool masked;         // the mask is on
        bool in_container;   // the bite hangs under the treat's "Container"
        bool shape_by_name;  // "Container" is a root of its own, masked by the treat's shape
        float bite_alpha;
    };
    const Row rows[] = {
        {"a bite on a masked treat", true, false, false, 1},
        {"a bite in the treat's Container", true, true, false, 1},
        {"a Container masked by the treat's shape", true, true, true, 1},
        {"a see-through bite keeps its alpha", true, false, false, 0.5f},
        {"no mask", false, false, false, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.how);
        for (ObjectData* d : t.e.objects()) t.e.destroy(Obj(&t.e, d->id));
        t.frames(1);
        Obj treat = square("treat", {2, 2}, {}, "disc.svg");
        treat.sprite().order = 1;
        Obj parent = treat;
        if (r.in_container) parent = t.e.create("Container", r.shape_by_name ? Obj{} : treat);
        Obj masked = r.shape_by_name ? parent : treat;
        masked.data()->mask = std::make_unique<SpriteMask>();
        masked.data()->mask->enabled = r.masked;
        if (r.shape_by_name) masked.data()->mask->shape = "treat";
        Obj bite = square("bite", {1, 1}, {1, 0, 0}, "white.svg", parent);
        bite.sprite().color = {1, 0, 0, r.bite_alpha};
        bite.sprite().order = 2;
        Image img = draw();
        const Rgb on = r.bite_alpha < 1 ? Rgb{128, 128, 0} : kRed;
        EXPECT_TRUE(near(img, on_treat, bite_only_y, on, 3)) << "the bite shows on the treat";
        EXPECT_TRUE(near(img, off_treat, bite_only_y, r.masked ? kBlack : kRed))
            << "and, masked, not beside it";
        EXPECT_TRUE(near(img, kCx - 50, kCy, kGreen)) << "the treat itself is drawn as ever";
        EXPECT_TRUE(near(img, kCx + 95, kCy - 95, kBlack)) << "nothing at the disc's corner";
    }
}

TEST_F(RenderTest, AMaskedGroupIsDrawnOnATargetOfItsOwnSizeWhereverItStands) {
    // The disc treat of radius 1 with a red bite reaching past its right edge, moved from the
    // middle to where the frame's left and top edges cut it: the bite shows on the treat only,
    // and a group that changes every frame is drawn on textures of its box, not the frame's.
    constexpr Rgb kGreen{0, 255, 0};
    Obj treat = masked_treat({1, 1}, {1, 0, 0});
    Obj bite = t.e.find("bite");
    struct Place {
        const char* where;
        Vec3 at;
        int cx, cy;  // the treat's centre in pixels
    };
    const Place places[] = {
        {"in the middle", {0, 0, 0}, kCx, kCy},
        {"cut by the left edge", {-2.4f, 0, 0}, kCx - 240, kCy},
        {"cut by the top edge", {0.5f, 4.6f, 0}, kCx + 50, kCy - 460},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.where);
        treat.set_position(p.at);
        bite.sprite().color = {1, 0, 0, 1};
        t.frames(1);
        Image img = draw();
        EXPECT_TRUE(near(img, p.cx + 70, p.cy, kRed)) << "the bite on the treat";
        EXPECT_TRUE(near(img, p.cx + 130, p.cy, kBlack)) << "none of it beside the treat";
        EXPECT_TRUE(near(img, std::max(2, p.cx - 50), p.cy + 20, kGreen)) << "the treat";
        EXPECT_TRUE(near(img, p.cx + 70, p.cy + 95, kBlack)) << "outside the disc";
        const size_t bytes = off.renderer().stats().mask_bytes;
        EXPECT_GT(bytes, 0u);
        EXPECT_LE(bytes, size_t(4) * 202 * 202 * 4)
            << "a target, a result and two read-back buffers of the box's size";
    }
}

TEST_F(RenderTest, AMaskedGroupIsDrawnAfreshWhenOneOfItsPiecesChanges) {
    constexpr Rgb kGreen{0, 255, 0};
    Obj treat = masked_treat({0.5f, 0.5f}, {0.5f, 0, 0});
    Obj bite = t.e.find("bite");
    EXPECT_TRUE(near(draw(), kCx + 50, kCy, kRed));
    const size_t changing = off.renderer().stats().mask_bytes;
    EXPECT_TRUE(near(draw(), kCx + 50, kCy, kRed)) << "drawn again unchanged";
    // Unchanged, only the group's result is kept, not the target it was drawn on nor the
    // buffers that was read back into.
    const size_t kept = off.renderer().stats().mask_bytes;
    EXPECT_GT(kept, 0u);
    EXPECT_GE(changing, 3 * kept);
    bite.set_position({-0.5f, 0, 0});
    Image moved = draw();
    EXPECT_TRUE(near(moved, kCx + 50, kCy, kGreen)) << "the bite has moved on";
    EXPECT_TRUE(near(moved, kCx - 50, kCy, kRed));
    bite.sprite().color = {0, 0, 1, 1};
    EXPECT_TRUE(near(draw(), kCx - 50, kCy, kBlue)) << "and changed its colour";
    treat.set_position({0, 2, 0});  // the treat and its bite move together
    EXPECT_TRUE(near(draw(), kCx - 50, kCy - 200, kBlue));
}

}  // namespace
}  // namespace sk
