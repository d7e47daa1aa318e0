#pragma once
// The game in a real window: a portrait window that fits the desktop, mouse and touch as the
// one pointer, the Back key, audio paused while the window is away.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend_sdl/renderer.hpp"
#include "platform/engine.hpp"

namespace sk {

struct WindowOptions {
    std::string title = "Sunny Kitchen";
    /// Window size in screen points; 0 fits a 9:16 window to 90% of the desktop's height.
    int width = 0, height = 0;
    bool fullscreen = false;  // F11 toggles it while running
    bool vsync = true;
    std::string font_file;  // "" : set_font_path(), else DejaVu Sans Bold through fontconfig
    size_t art_budget = kDefaultArtBudget;  // bytes of rasterised art kept
    /// Stops after that many frames (0: until the window closes or the game quits).
    int64_t max_frames = 0;
    /// Called once the first picture is shown (the sound device is opened then, not before).
    std::function<void()> after_first_picture;
};

/// Keeps frames from coming faster than the display shows them. A present that waits for the
/// display makes each frame last a whole refresh period (from one present's return to the
/// next); one that returns at once (a renderer whose vsync does not wait, or no vsync) leaves
/// a short frame, and the loop sleeps the rest of the period itself.
class FramePacer {
public:
    /// period: the display's refresh period in seconds (a rate of 0 or less counts as 60 Hz).
    explicit FramePacer(double period = 1.0 / 60) : period_(period > 0 ? period : 1.0 / 60) {}
    /// frame: seconds from the frame's start (the end of the last wait) to its present's end.
    /// Returns how long to wait before the next frame starts.
    double wait_after(double frame);
    /// Whether the last frame had to be held back: its present did not wait for the display.
    bool pacing() const { return pacing_; }
    double period() const { return period_; }
    /// The period for a display's refresh rate in Hz (0: unknown, taken as 60 Hz).
    static double period_of(int refresh_hz) { return refresh_hz > 0 ? 1.0 / refresh_hz : 1.0 / 60; }

private:
    double period_;
    bool pacing_ = false;
};

/// The game's own timing of its frames: the update (the engine's frame) and the drawing with
/// its present, in seconds, summed up every so many frames as one line for the log:
///   "frame cost over 600 frames: update mean M ms, median D ms, p95 P ms; draw (N drawn) ..."
/// Frames left undrawn (nothing changed) count for the update only.
class FrameCost {
public:
    explicit FrameCost(int64_t every = 600) : every_(every > 0 ? every : 1) {}
    /// Adds one frame; returns the summary line once every `every` frames, else "".
    std::string add(double update, double draw, bool skipped);

private:
    int64_t every_;
    std::vector<double> update_, draw_;
};

/// Whether an OpenGL renderer's name (GL_RENDERER) is one drawn by the processor (llvmpipe,
/// softpipe, swrast...): the window then draws with SDL's software renderer instead.
bool software_gl(const char* gl_renderer);
/// Whether OpenGL on this machine can only be drawn by the processor, known before any OpenGL
/// is opened: on Linux a graphics card's OpenGL needs a device of its own (a DRM render node,
/// or the NVIDIA driver's), and LIBGL_ALWAYS_SOFTWARE asks for software OpenGL outright.
/// devices: the names found in /dev and /dev/dri; always_software: that variable's value.
bool gl_only_in_software(const std::vector<std::string>& devices, const char* always_software);
/// gl_only_in_software for this machine (false where it cannot tell: not Linux).
bool gl_only_in_software_here();

/// Why the window is not opened, or "" when it may be: SDL fell back to a driver that shows
/// nothing ("offscreen", "dummy") although nobody asked for it in SDL_VIDEODRIVER, or found no
/// driver at all (driver null). The reason is one line that names the headless runner.
std::string no_display_reason(const char* driver, const char* asked);
/// The same before SDL is touched, from the environment: no SDL_VIDEODRIVER (asked) and
/// neither an X display nor a Wayland one.
std::string no_display_reason(const char* asked, const char* x11, const char* wayland);
/// no_display_reason for this process's environment.
std::string no_display_here();

#ifndef __EMSCRIPTEN__
/// SDL's video started before the window opens, so that the game can get ready meanwhile on
/// another thread: connecting to the display and its input method take tens of milliseconds of
/// the start. Made on the thread that opens the window; the window takes the video over as it
/// is (a failure is told when the window opens). The page has none: its video is the page's.
class EarlyVideo {
public:
    EarlyVideo();
    ~EarlyVideo();
    EarlyVideo(const EarlyVideo&) = delete;
    EarlyVideo& operator=(const EarlyVideo&) = delete;

private:
    bool started_ = false;
};
#endif

/// Opens the window and runs the engine's frames until the window closes or the game quits.
/// Load the first scene (and set engine.audio_backend) before calling. Returns the game's exit
/// code (0 when the window was closed).
/// In the browser it returns kFramesGoOn at once instead: the page's animation callback runs
/// the frames from then on, so the engine and all it uses must be left alive.
int run_window(Engine& e, const WindowOptions& o = {});
constexpr int kFramesGoOn = -1;

/// The languages the person at the machine prefers, best first, as "de-AT" or "pt" tags
/// (SDL_GetPreferredLocales); empty when the system says nothing.
std::vector<std::string> preferred_locales();

/// A key pressed while the parental gate is open (SDL key code): a digit, on the row or the
/// keypad, types it; Return or the keypad's Enter answers. True when the gate took the key; a
/// grown-up at a keyboard answers it without the pad, and nothing else sees the key.
bool gate_key(Engine& e, int sdl_keycode);

/// Hands an address to the system's browser or store (SDL_OpenURL), without waiting for it.
/// False, with an error line in e's log, when the system would not take it.
bool open_url(Engine& e, const std::string& url);

/// The window as it is this frame: its size in screen points (what mouse positions are given
/// in) and in drawable pixels (what the game draws and hits in). They differ on a high-DPI
/// screen, and either may change at any frame (F11, a resize, a move to another screen).
struct WindowGeometry {
    Vec2 points{1, 1};
    Vec2 pixels{1, 1};
};

/// Mouse and touch made into the engine's one pointer. The first finger down (or the mouse
/// button, when no finger is down) owns the pointer until it lifts; other fingers are ignored.
/// A press and release that both fall between two frames still reach the game as a press on one
/// frame and a release on the next, and so does a quick tap of the Back key.
class PointerTracker {
public:
    static constexpr int64_t kMouse = -1;

    /// What a position is measured in: drawable pixels, window points (the mouse), or 0..1 of
    /// the window (fingers). Positions are kept as given and made into pixels at each frame,
    /// through the window as it is then.
    enum class Unit { Pixels, Points, Window };

    void down(int64_t who, Vec2 at, Unit unit = Unit::Pixels);
    void move(int64_t who, Vec2 at, Unit unit = Unit::Pixels);
    void up(int64_t who, Vec2 at, Unit unit = Unit::Pixels);
    void back(bool down);
    /// Mouse motion with no button held moves the pointer too (hover).
    void hover(Vec2 at, Unit unit = Unit::Pixels);

    /// Hands the state to the engine before a frame.
    void before_frame(Input& in) { before_frame(in, WindowGeometry{}); }
    /// The same, with the position mapped through the window as it is now.
    void before_frame(Input& in, const WindowGeometry& g);
    /// The position in drawable pixels through that window.
    Vec2 pixels(const WindowGeometry& g) const;
    /// Applies releases that had to wait for their press to be seen.
    void after_frame();

    bool pressed() const { return pressed_; }
    /// The position as it was given (in its own unit).
    Vec2 position() const { return pos_; }

private:
    static constexpr int64_t kNone = INT64_MIN;
    void place(Vec2 at, Unit unit) {
        pos_ = at;
        unit_ = unit;
    }
    int64_t owner_ = kNone;
    Vec2 pos_;
    Unit unit_ = Unit::Pixels;
    bool pressed_ = false, press_seen_ = false, release_waits_ = false;
    bool back_ = false, back_seen_ = false, back_release_waits_ = false;
};

}  // namespace sk
