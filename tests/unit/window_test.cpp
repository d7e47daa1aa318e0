// The window's one pointer (mouse and fingers merged) and the window loop itself, run on the
// dummy video driver.

#include "platform/backend_sdl/window.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>

#include "platform/services/services.hpp"
#include "support/test_support.hpp"

namespace sk {
namespace {

// Tests the pointer, the gate's keys, frame pacing, frame cost and the display checks by direct
// calls, then runs the real window loop on made-up SDL events. The pointer tests drive a
// PointerTracker by hand and read each frame's result through frame() or a like helper that also
// takes a window geometry. The loop tests are written as lists of Step values: run_steps pushes a
// step's events at the end of one frame and compares the engine's input on the next. Before a
// window is opened the dummy video driver is put into the environment, unless a driver is already
// named there.
struct Seen {
    bool held;
    float x;
    bool back;
};

// Passes one whole frame in the order the tracker needs: before_frame writes the state into a
// fresh Input, then after_frame lets the tracker move on. Each call uses up a frame, so two calls
// in a row look at two successive frames. No geometry is given here, and positions come out as
// they went in.
Seen frame(PointerTracker& p) {
    Input in;
    p.before_frame(in);
    p.after_frame();
    return {in.raw_pressed, in.raw_pointer.x, in.raw_back};
}

TEST(PointerTracker, FirstFingerOwnsThePointerUntilItLifts) {
    PointerTracker p;
    p.down(7, {100, 100});
    p.down(8, {300, 300});  // a second finger
    p.move(8, {310, 310});
    // The mouse presses while finger 7 still holds, so x must stay 100 and not become 400.
    p.down(PointerTracker::kMouse, {400, 400});
    EXPECT_TRUE(frame(p).held);
    EXPECT_EQ(frame(p).x, 100);
    p.up(8, {310, 310});
    EXPECT_TRUE(frame(p).held) << "the other finger lifting changes nothing";
    p.move(7, {150, 120});
    EXPECT_EQ(frame(p).x, 150);
    // The position of the lift itself counts: x reads 160 below, not the 150 of the last move.
    p.up(7, {160, 120});
    Seen s = frame(p);
    EXPECT_FALSE(s.held);
    EXPECT_EQ(s.x, 160);
    // Free again: the next finger takes it.
    p.down(9, {50, 50});
    EXPECT_TRUE(frame(p).held);
    EXPECT_EQ(frame(p).x, 50);
}

TEST(PointerTracker, QuickTapsSpanTwoFrames) {
    PointerTracker p;
    p.down(PointerTracker::kMouse, {10, 10});
    // The press and the release both come before any frame. The tracker has to hold the release
    // back for one frame, or the game would never see the tap; the Back key below follows the same
    // rule.
    p.up(PointerTracker::kMouse, {10, 10});
    p.back(true);
    p.back(false);
    // The three are initialised from left to right, so they are three successive frames: held,
    // released, still released.
    Seen first = frame(p), second = frame(p), third = frame(p);
    EXPECT_TRUE(first.held);
    EXPECT_TRUE(first.back);
    EXPECT_FALSE(second.held);
    EXPECT_FALSE(second.back);
    EXPECT_FALSE(third.held);

    // A press seen by a frame is released at once on its up.
    p.down(PointerTracker::kMouse, {10, 10});
    // This frame is what makes the press seen. Without it the up below would be a quick tap again
    // and held would last one frame longer.
    EXPECT_TRUE(frame(p).held);
    p.up(PointerTracker::kMouse, {10, 10});
    EXPECT_FALSE(frame(p).held);
}

TEST(PointerTracker, HoverMovesOnlyAFreePointer) {
    PointerTracker p;
    p.hover({20, 30});
    EXPECT_EQ(frame(p).x, 20);
    p.down(3, {40, 40});
    // Finger 3 holds the pointer, so the hover at 90 is dropped and x stays 40.
    p.hover({90, 90});
    EXPECT_EQ(frame(p).x, 40);
}

TEST(PointerTracker, PositionsAreMappedThroughTheWindowAsItIsAtEachFrame) {
    using Unit = PointerTracker::Unit;
    // A window of 540x960 points drawn at twice that (a high-DPI screen), then full screen at
    // 1080x1920 points and pixels, then a window the desktop kept smaller than it was asked.
    const WindowGeometry hidpi{{540, 960}, {1080, 1920}}, full{{1080, 1920}, {1080, 1920}},
        kept{{972, 1728}, {972, 1728}};
    // Like frame(), but with the window's geometry, so that the position is mapped to pixels for
    // the window of that frame.
    auto seen = [](PointerTracker& p, const WindowGeometry& g) {
        Input in;
        p.before_frame(in, g);
        p.after_frame();
        return in.raw_pointer;
    };
    PointerTracker p;
    // Points are scaled by the window's pixels over its points: 270 * 1080 / 540 = 540 and 240 *
    // 1920 / 960 = 480.
    p.down(PointerTracker::kMouse, {270, 240}, Unit::Points);
    EXPECT_EQ(seen(p, hidpi), (Vec2{540, 480}));
    // No event came in between, yet the result changes, since full screen has one pixel to a
    // point. The tracker must therefore keep the position in the unit it arrived in and not the
    // pixels it once worked out.
    EXPECT_EQ(seen(p, full), (Vec2{270, 240})) << "held still through F11: mapped anew";
    p.move(PointerTracker::kMouse, {486, 864}, Unit::Points);
    EXPECT_EQ(seen(p, kept), (Vec2{486, 864})) << "the middle of the window is its middle";
    p.up(PointerTracker::kMouse, {486, 864}, Unit::Points);
    seen(p, kept);

    p.down(5, {0.5f, 0.25f}, Unit::Window);  // a finger, in 0..1 of the window
    // Fractions are taken of the pixel size: 0.5 * 1080 = 540 and 0.25 * 1920 = 480 here, then 0.5
    // * 972 = 486 and 0.25 * 1728 = 432 in the smaller window.
    EXPECT_EQ(seen(p, hidpi), (Vec2{540, 480}));
    EXPECT_EQ(seen(p, kept), (Vec2{486, 432}));
    // The same mapping can be asked for without running a frame.
    EXPECT_EQ(p.pixels(full), (Vec2{540, 480}));
}

TEST(GateKeys, AGrownUpTypesTheAnswerOnTheKeyboard) {
    test::TestEngine te;
    Services services(te.e, Settings{});
    // A fixed seed makes the gate ask the same sum on every run.
    services.gate.seed(3);
    EXPECT_FALSE(gate_key(te.e, SDLK_5)) << "no gate open: the key is no gate's";
    bool passed = false;
    // The callback writes to a local of this test, and everything below needs an open gate, so a
    // refusal ends the test here.
    ASSERT_TRUE(services.gate.open([&](bool ok) { passed = ok; }));
    // Digits from the row, a 0 from the keypad, then Return.
    for (char c : std::to_string(services.gate.correct_answer())) {
        // The keycodes of the digit row are consecutive, so '7' is SDLK_0 + 7. The keypad branch
        // is taken only when the answer has a 0 in it.
        const int code = c == '0' ? int(SDLK_KP_0) : int(SDLK_0) + (c - '0');
        EXPECT_TRUE(gate_key(te.e, code)) << c;
    }
    EXPECT_FALSE(gate_key(te.e, SDLK_SPACE)) << "Space chooses nothing here";
    // Typing the whole answer does not pass the gate by itself; the callback runs on Return.
    EXPECT_FALSE(passed);
    EXPECT_TRUE(gate_key(te.e, SDLK_RETURN));
    EXPECT_TRUE(passed);
    EXPECT_FALSE(services.gate.is_open());
}

TEST(FramePacer, WaitsOutAPresentThatDidNotWaitForTheDisplay) {
    struct Case {
        const char* what;
        double period, frame, wait;
        bool pacing;
    };
    constexpr double kP = 1.0 / 60;
    // The wait is what is left of the period: after a frame of 1 ms at 60 Hz it is 16.67 - 1 =
    // 15.67 ms. A present 0.3 ms early still counts as the display's own beat and gets no wait,
    // while one 2 ms early waits out the 2 ms. A negative frame time is taken as zero, so the wait
    // is never longer than one period in these cases.
    const Case cases[] = {
        {"the present came back at once", kP, 0.001, kP - 0.001, true},
        {"a clock that went back", kP, -0.002, kP, true},
        {"the present waited a whole period", kP, kP, 0, false},
        {"the display's beat, a little early", kP, kP - 0.0003, 0, false},
        {"too early for the display's beat", kP, kP - 0.002, 0.002, true},
        {"a slow frame", kP, 0.030, 0, false},
        {"a 144 Hz display", FramePacer::period_of(144), 0.004, 1.0 / 144 - 0.004, true},
        {"a display of unknown rate is taken as 60 Hz", FramePacer::period_of(0), 0.010, kP - 0.010,
         true},
    };
    for (const auto& c : cases) {
        // Each case gets its own pacer, so pacing() tells of this one frame and nothing carries
        // over. It is read after wait_after, which decides it.
        FramePacer p(c.period);
        EXPECT_NEAR(p.wait_after(c.frame), c.wait, 1e-9) << c.what;
        EXPECT_EQ(p.pacing(), c.pacing) << c.what;
    }
}

TEST(FrameCost, SumsUpEverySoManyFramesWithUndrawnFramesLeftOutOfTheDrawing) {
    struct Frame {
        double update_ms, draw_ms;
        bool skipped;
    };
    // Four frames a line; the second frame was not drawn (nothing changed).
    const Frame frames[] = {{1, 5, false}, {2, 99, true}, {3, 7, false}, {10, 9, false}};
    // The 4 is the number of frames summed up in one line; it has to match the length of the table
    // above, since the test expects the text on the table's last frame.
    FrameCost cost(4);
    for (int round = 0; round < 2; ++round) {  // the second line sums up only its own frames
        std::string line;
        for (size_t i = 0; i < std::size(frames); ++i) {
            // The table is in milliseconds but add takes seconds.
            line =
                cost.add(frames[i].update_ms / 1000, frames[i].draw_ms / 1000, frames[i].skipped);
            // Until the group is full, add returns an empty text.
            if (i + 1 < std::size(frames)) {
                EXPECT_EQ(line, "") << "frame " << i;
            }
        }
        // update 1, 2, 3, 10: mean 4, the lower middle 2, the 95th percentile the slowest;
        // draw 5, 7, 9 (the undrawn 99 left out).
        EXPECT_EQ(line,
                  "frame cost over 4 frames: update mean 4.000 ms, median 2.000 ms, p95 10.000 ms; "
                  "draw (3 drawn) mean 7.000 ms, median 7.000 ms, p95 9.000 ms")
            << "round " << round;
    }
    // With no frame drawn there is nothing to take a mean or median of, so the drawing part reads
    // "none" while the updates are still summed up.
    FrameCost idle(2);
    idle.add(0.001, 0, true);
    EXPECT_EQ(idle.add(0.001, 0, true),
              "frame cost over 2 frames: update mean 1.000 ms, median 1.000 ms, p95 1.000 ms; "
              "draw (0 drawn) none");
}

TEST(Window, OpenGLDrawnByTheProcessorIsKnown) {
    // The name is looked for within the renderer's text, whatever follows it, as the version and
    // bit width do here.
    EXPECT_TRUE(software_gl("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(software_gl("softpipe"));
    EXPECT_TRUE(software_gl("Software Rasterizer"));
    EXPECT_TRUE(software_gl("Google SwiftShader"));
    EXPECT_FALSE(software_gl("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(software_gl("NVIDIA GeForce GTX 1060/PCIe/SSE2"));
    // No renderer text at all is not taken for software.
    EXPECT_FALSE(software_gl(nullptr));
}

TEST(Window, OpenGLWithoutAGraphicsDeviceIsTakenForSoftware) {
    struct Case {
        std::vector<std::string> devices;
        const char* always_software;
        bool software;
    };
    // A graphics device is a card, renderD or nvidia name ending in a number; one such name is
    // enough. A LIBGL_ALWAYS_SOFTWARE of "1" or "true" overrules the devices, while unset, empty,
    // "0" and "false" leave the answer to them. That is why the last case, with "false" but no
    // devices, is still software.
    const Case cases[] = {
        {{"null", "tty0", "shm"}, nullptr, true},
        {{"null", "card0", "renderD128"}, nullptr, false},
        {{"renderD129"}, "", false},
        {{"card1"}, nullptr, false},
        {{"nvidia0", "nvidiactl"}, nullptr, false},
        // Names that only look alike are no devices of a card.
        {{"nvidiactl", "cardboard", "renderD"}, nullptr, true},
        {{"renderD128"}, "1", true},
        {{"renderD128"}, "true", true},
        {{"renderD128"}, "0", false},
        {{}, "false", true},
    };
    for (const Case& c : cases) {
        std::string all;
        for (const auto& d : c.devices) all += d + " ";
        EXPECT_EQ(gl_only_in_software(c.devices, c.always_software), c.software)
            << all << "LIBGL_ALWAYS_SOFTWARE=" << (c.always_software ? c.always_software : "-");
    }
}

TEST(Window, NoDisplayIsNamedWhateverTheFallback) {
    struct Case {
        const char* driver;
        const char* asked;
        bool refused;
    };
    // The dummy and offscreen drivers show nothing, so they are refused when SDL fell back on them
    // and accepted when they were asked for by name. An empty request counts as none.
    const Case after_init[] = {
        {"x11", nullptr, false},           {"wayland", "", false},
        {"offscreen", nullptr, true},      {"dummy", "", true},
        {nullptr, nullptr, true},          {"dummy", "dummy", false},
        {"offscreen", "offscreen", false},
    };
    for (const auto& c : after_init)
        EXPECT_EQ(no_display_reason(c.driver, c.asked).empty(), !c.refused)
            << (c.driver ? c.driver : "no driver") << " asked " << (c.asked ? c.asked : "-");
    // Before SDL is touched: the environment alone.
    EXPECT_NE(no_display_reason(nullptr, nullptr, nullptr), "");
    // Variables that are set but empty count like unset ones.
    EXPECT_NE(no_display_reason("", "", ""), "");
    // One of the three is enough: an X display, a Wayland display, or a driver named outright,
    // which needs neither display.
    EXPECT_EQ(no_display_reason(nullptr, ":0", nullptr), "");
    EXPECT_EQ(no_display_reason(nullptr, "", "wayland-0"), "");
    EXPECT_EQ(no_display_reason("dummy", "", ""), "");
    EXPECT_NE(no_display_reason(nullptr, nullptr, nullptr).find("--headless"), std::string::npos);
}

TEST(Window, RunsFramesAndReturnsTheGamesExitCode) {
    // The last argument, 0, leaves a driver that is already set in the environment alone.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    test::TestEngine t;
    WindowOptions o;
    o.width = 360;
    o.height = 640;
    o.max_frames = 3;
    EXPECT_EQ(run_window(t.e, o), 0);
    // The limit is exact: three frames, not one more for the end of the loop.
    EXPECT_EQ(t.e.frame_count(), 3);
    EXPECT_EQ(t.e.camera.screen_w, 360) << "the camera sees the window's pixels";
    EXPECT_EQ(t.e.camera.screen_h, 640);

    // The quit is asked for before the loop starts, and one frame still runs. The engine's count
    // goes on from the first run, 3 + 1 = 4; the limit of 100 only stops the test from hanging if
    // the quit were missed.
    t.e.quit(4);
    o.max_frames = 100;
    EXPECT_EQ(run_window(t.e, o), 4);
    EXPECT_EQ(t.e.frame_count(), 4) << "the loop ends on the frame the game quits";
}

/// Runs a window of w×h pixels for as many frames as the script has, handing SDL the events of
/// each step at the end of its frame (they are polled before the next) and recording what the
/// game saw on every frame.
struct Step {
    std::function<void()> push;  // events for the next frame
    // This and the two fields below are what the frame after the push must show.
    bool held = false;
    Vec2 pointer{-1, -1};  // checked when x >= 0
    bool back = false;
};

// Keeps the argument of every pause_all call in order, so a test can check both how many calls
// came and which way each went.
class PauseRecorder : public AudioBackend {
public:
    std::vector<bool> calls;
    void pause_all(bool paused) override { calls.push_back(paused); }
};

// Positions are fractions of the window, 0 to 1, as SDL reports touches. All fingers share one
// touch device, so they are told apart by id alone. SDL copies the event into its queue, so the
// local may go out of scope at once.
void push_finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.touchId = 1;
    ev.tfinger.fingerId = id;
    ev.tfinger.x = x;
    ev.tfinger.y = y;
    SDL_PushEvent(&ev);
}

// Positions here are in window points, unlike those of push_finger. The state is set to agree with
// the event's type.
void push_mouse_button(Uint32 type, int x, int y) {
    SDL_Event ev{};
    ev.type = type;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.button.x = x;
    ev.button.y = y;
    SDL_PushEvent(&ev);
}

// The keycode is derived from the scancode, so a reader of either field sees the same key. The
// repeat field stays 0, which marks each event as a fresh press.
void push_key(Uint32 type, SDL_Scancode code) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.scancode = code;
    ev.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&ev);
}

void push_window(SDL_WindowEventID what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    SDL_PushEvent(&ev);
}

// Events pushed at the end of frame i are polled before frame i + 1, so step i is checked against
// seen[i + 1]. seen[0] is the frame before any event and is not compared. With three steps, four
// frames run.
void run_steps(test::TestEngine& t, const std::vector<Step>& steps) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    size_t frame = 0;
    std::vector<Step> seen;
    // The hook holds references to locals of this function, so it must be gone from the engine
    // before the function returns.
    t.e.end_of_frame_hooks.push_back([&] {
        Step s;
        s.held = t.e.input.held;
        s.pointer = t.e.input.pointer;
        s.back = t.e.input.back_held;
        seen.push_back(s);
        // The extra last frame has no step of its own, and a step may have no events; an empty
        // function must not be called.
        if (frame < steps.size() && steps[frame].push) steps[frame].push();
        ++frame;
    });
    WindowOptions o;
    o.width = 360;
    o.height = 640;
    o.max_frames = int64_t(steps.size()) + 1;
    EXPECT_EQ(run_window(t.e, o), 0);
    // Takes off the last hook, which is the one added above as long as nothing was added after it.
    // Hooks a test put in earlier stay.
    t.e.end_of_frame_hooks.pop_back();
    // Guards the indexing below. A failure leaves run_steps only, and the calling test goes on.
    ASSERT_EQ(seen.size(), steps.size() + 1);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& want = steps[i];
        const Step& got = seen[i + 1];  // the frame after the events of step i
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(got.held, want.held);
        EXPECT_EQ(got.back, want.back);
        // The default pointer of -1 means the step makes no claim about the position.
        if (want.pointer.x >= 0) {
            EXPECT_FLOAT_EQ(got.pointer.x, want.pointer.x);
            EXPECT_FLOAT_EQ(got.pointer.y, want.pointer.y);
        }
    }
}

TEST(Window, TouchAndMouseAreOnePointer) {
    test::TestEngine t;
    run_steps(t, {
                     // A finger goes down: the mouse, pressed while it holds, is ignored.
                     {[] {
                          // On the 360x640 window this is 0.5 * 360 = 180 and 0.25 * 640 = 160,
                          // the pointer expected below.
                          push_finger(SDL_FINGERDOWN, 5, 0.5f, 0.25f);
                          push_mouse_button(SDL_MOUSEBUTTONDOWN, 10, 10);
                      },
                      true,
                      {180, 160}},
                     // A second finger neither moves nor lifts the pointer; the first one does.
                     {[] {
                          push_finger(SDL_FINGERDOWN, 6, 0.1f, 0.1f);
                          push_finger(SDL_FINGERMOTION, 6, 0.2f, 0.2f);
                          // 0.25 * 360 = 90 and 0.5 * 640 = 320; finger 6, which moved first,
                          // leaves no trace.
                          push_finger(SDL_FINGERMOTION, 5, 0.25f, 0.5f);
                      },
                      true,
                      {90, 320}},
                     {[] { push_finger(SDL_FINGERUP, 6, 0.2f, 0.2f); }, true, {90, 320}},
                     {[] {
                          // The lift moves the pointer to 0.75 * 360 = 270 as it releases it. The
                          // mouse's up that follows belongs to a press that was ignored, so it
                          // must not bring the pointer to 10, 10.
                          push_finger(SDL_FINGERUP, 5, 0.75f, 0.5f);
                          push_mouse_button(SDL_MOUSEBUTTONUP, 10, 10);
                      },
                      false,
                      {270, 320}},
                     // Free again: the mouse takes it.
                     {[] { push_mouse_button(SDL_MOUSEBUTTONDOWN, 40, 50); }, true, {40, 50}},
                     {[] { push_mouse_button(SDL_MOUSEBUTTONUP, 40, 50); }, false, {40, 50}},
                 });
}

TEST(Window, EscapeAndroidBackAndBackspaceAreTheBackKey) {
    test::TestEngine t;
    std::vector<Step> steps;
    for (SDL_Scancode key : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK, SDL_SCANCODE_BACKSPACE}) {
        // The key is captured by value because the function runs later, inside run_steps, when the
        // loop variable is gone.
        steps.push_back({[key] { push_key(SDL_KEYDOWN, key); }, false, {-1, -1}, true});
        // One frame per press: the key still down on the next frame is not a second Back.
        steps.push_back({{}, false, {-1, -1}, false});
        // The key goes up before the next one is pressed, so each of the three is tested as a
        // press of its own.
        steps.push_back({[key] { push_key(SDL_KEYUP, key); }, false, {-1, -1}, false});
    }
    // An ordinary key must leave Back alone.
    steps.push_back({[] { push_key(SDL_KEYDOWN, SDL_SCANCODE_A); }, false, {-1, -1}, false});
    run_steps(t, steps);
}

TEST(Window, LosingFocusPausesTheSound) {
    test::TestEngine t;
    auto rec = std::make_unique<PauseRecorder>();
    // The engine takes over ownership on the next line; the plain pointer stays good for reading
    // as long as the engine keeps this backend.
    PauseRecorder* calls = rec.get();
    t.e.audio_backend = std::move(rec);
    run_steps(t, {{[] { push_window(SDL_WINDOWEVENT_FOCUS_LOST); }},
                  {[] { push_window(SDL_WINDOWEVENT_FOCUS_GAINED); }},
                  {}});
    // The whole list is compared, so a second pause or a resume too many would fail as well.
    EXPECT_EQ(calls->calls, (std::vector<bool>{true, false}));
}

TEST(Window, F11TogglesFullScreenAndBack) {
    test::TestEngine t;
    std::vector<std::pair<int, int>> sizes;
    // Added before run_steps adds its own hook, so it outlives the pop there and records every
    // frame's size, the first included.
    t.e.end_of_frame_hooks.push_back(
        [&] { sizes.emplace_back(t.e.camera.screen_w, t.e.camera.screen_h); });
    run_steps(t, {{[] { push_key(SDL_KEYDOWN, SDL_SCANCODE_F11); }},
                  {[] { push_key(SDL_KEYUP, SDL_SCANCODE_F11); }},
                  {[] { push_key(SDL_KEYDOWN, SDL_SCANCODE_F11); }},
                  {}});
    using Size = std::pair<int, int>;
    // Four steps and the frame before them. sizes[0] is the window as opened, sizes[1] follows the
    // first press, sizes[2] the key going up and sizes[3] the second press.
    ASSERT_EQ(sizes.size(), 5u);
    EXPECT_EQ(sizes[0], Size(360, 640));
    EXPECT_GT(sizes[1].first * sizes[1].second, 360 * 640) << "the whole screen";
    EXPECT_EQ(sizes[2], sizes[1]) << "a key going up changes nothing";
    EXPECT_EQ(sizes[3], Size(360, 640)) << "back to the window it was";

    // Started full screen from the command line.
    test::TestEngine full;
    WindowOptions o;
    o.width = 360;
    o.height = 640;
    o.fullscreen = true;
    o.max_frames = 1;
    EXPECT_EQ(run_window(full.e, o), 0);
    // One frame is enough: the camera must have the full-screen size from the start, the same size
    // F11 led to.
    EXPECT_EQ(Size(full.e.camera.screen_w, full.e.camera.screen_h), sizes[1]);
}

TEST(Window, SafeAreaIsSeenWhateverTheShape) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // Upright, wide, very tall and square windows, so that either side can be the one that limits
    // the view.
    for (auto [w, h] : {std::pair{360, 640}, {800, 400}, {300, 900}, {640, 640}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        test::TestEngine t;
        WindowOptions o;
        o.width = w;
        o.height = h;
        o.max_frames = 1;
        run_window(t.e, o);
        const Camera& c = t.e.camera;
        EXPECT_EQ(c.screen_w, w);
        EXPECT_EQ(c.screen_h, h);
        // The small margins here and below allow for float rounding.
        EXPECT_GE(c.half_width(), Camera::safe_half_w - 1e-4f);
        EXPECT_GE(c.half_height(), Camera::safe_half_h - 1e-4f);
        // One side fits the safe area exactly: the view is no larger than it must be.
        EXPECT_TRUE(std::fabs(c.half_width() - Camera::safe_half_w) < 1e-3f ||
                    std::fabs(c.half_height() - Camera::safe_half_h) < 1e-3f);
    }
}

}  // namespace
}  // namespace sk
