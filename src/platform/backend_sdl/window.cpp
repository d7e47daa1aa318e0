#include "platform/backend_sdl/window.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include "platform/backend_sdl/renderer.hpp"
#include "platform/data_files.hpp"
#include "platform/services/parental_gate.hpp"
#include "platform/services/services.hpp"

namespace sk {

// --- pacing ----------------------------------------------------------------------------------

double FramePacer::wait_after(double frame) {
    // A present that waited ends its frame close to a whole period after the last; half a
    // millisecond short is still the display's own beat (timer jitter), not a present that
    // returned at once.
    constexpr double kJitter = 0.0005;
    pacing_ = frame < period_ - kJitter;
    return pacing_ ? period_ - std::max(frame, 0.0) : 0;
}

std::string FrameCost::add(double update, double draw, bool skipped) {
    update_.push_back(update);
    if (!skipped) draw_.push_back(draw);
    if (int64_t(update_.size()) < every_) return "";
    auto part = [](std::vector<double>& v) {
        if (v.empty()) return std::string("none");
        std::sort(v.begin(), v.end());
        double sum = 0;
        for (double x : v) sum += x;
        const size_t p95 = std::min(v.size() - 1, (v.size() * 95 + 99) / 100 - 1);
        char text[96];
        std::snprintf(text, sizeof text, "mean %.3f ms, median %.3f ms, p95 %.3f ms",
                      1000 * sum / double(v.size()), 1000 * v[(v.size() - 1) / 2], 1000 * v[p95]);
        return std::string(text);
    };
    const size_t drawn = draw_.size();
    std::string line = "frame cost over " + std::to_string(update_.size()) + " frames: update " +
                       part(update_) + "; draw (" + std::to_string(drawn) + " drawn) " +
                       part(draw_);
    update_.clear();
    draw_.clear();
    return line;
}

namespace {
bool set(const char* s) {
    return s && *s;
}
constexpr const char* kNoDisplay =
    "no display to open the window on: play without one with --headless --script FILE";
}  // namespace

std::string no_display_reason(const char* driver, const char* asked) {
    if (set(asked)) return "";  // whoever set SDL_VIDEODRIVER chose it
    const bool invisible =
        !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    return invisible ? kNoDisplay : "";
}

std::string no_display_reason(const char* asked, const char* x11, const char* wayland) {
    return set(asked) || set(x11) || set(wayland) ? "" : kNoDisplay;
}

std::string no_display_here() {
#ifdef __EMSCRIPTEN__
    return "";  // the page is the display
#endif
    return no_display_reason(std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"),
                             std::getenv("WAYLAND_DISPLAY"));
}

bool software_gl(const char* gl_renderer) {
    if (!gl_renderer) return false;
    std::string name(gl_renderer);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* soft :
         {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

bool gl_only_in_software(const std::vector<std::string>& devices, const char* always_software) {
    if (set(always_software) && std::strcmp(always_software, "0") != 0 &&
        std::strcmp(always_software, "false") != 0)
        return true;
    for (const std::string& d : devices) {
        auto numbered = [&](const char* stem) {
            const size_t n = std::strlen(stem);
            return d.size() > n && d.compare(0, n, stem) == 0 &&
                   std::isdigit(static_cast<unsigned char>(d[n]));
        };
        if (numbered("renderD") || numbered("card") || numbered("nvidia")) return false;
    }
    return true;
}

bool gl_only_in_software_here() {
#ifdef __linux__
    std::vector<std::string> names;
    std::error_code ec;
    for (const char* dir : {"/dev", "/dev/dri"})
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            names.push_back(entry.path().filename().string());
    return gl_only_in_software(names, std::getenv("LIBGL_ALWAYS_SOFTWARE"));
#else
    return false;
#endif
}

namespace {
/// The GL_RENDERER string of an OpenGL renderer's context, null for other renderers.
const char* gl_renderer_name(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6))
        return nullptr;
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    return get ? reinterpret_cast<const char*>(get(kGlRenderer)) : nullptr;
}
}  // namespace

// --- the one pointer ---------------------------------------------------------------------------

void PointerTracker::down(int64_t who, Vec2 at, Unit unit) {
    if (owner_ != kNone) return;
    owner_ = who;
    place(at, unit);
    pressed_ = true;
    press_seen_ = false;
    release_waits_ = false;
}

void PointerTracker::move(int64_t who, Vec2 at, Unit unit) {
    if (who == owner_) place(at, unit);
}

void PointerTracker::hover(Vec2 at, Unit unit) {
    if (owner_ == kNone) place(at, unit);
}

void PointerTracker::up(int64_t who, Vec2 at, Unit unit) {
    if (who != owner_) return;
    owner_ = kNone;
    place(at, unit);
    if (press_seen_)
        pressed_ = false;
    else
        release_waits_ = true;
}

void PointerTracker::back(bool down) {
    if (down) {
        back_ = true;
        back_seen_ = false;
        back_release_waits_ = false;
    } else if (back_) {
        if (back_seen_)
            back_ = false;
        else
            back_release_waits_ = true;
    }
}

Vec2 PointerTracker::pixels(const WindowGeometry& g) const {
    switch (unit_) {
        case Unit::Points:
            return {g.points.x > 0 ? pos_.x * g.pixels.x / g.points.x : pos_.x,
                    g.points.y > 0 ? pos_.y * g.pixels.y / g.points.y : pos_.y};
        case Unit::Window:
            return {pos_.x * g.pixels.x, pos_.y * g.pixels.y};
        case Unit::Pixels:
            break;
    }
    return pos_;
}

void PointerTracker::before_frame(Input& in, const WindowGeometry& g) {
    in.set_raw(pixels(g), pressed_, back_);
    press_seen_ = true;
    back_seen_ = true;
}

void PointerTracker::after_frame() {
    if (release_waits_) {
        pressed_ = false;
        release_waits_ = false;
    }
    if (back_release_waits_) {
        back_ = false;
        back_release_waits_ = false;
    }
}

std::vector<std::string> preferred_locales() {
    std::vector<std::string> tags;
    SDL_Locale* list = SDL_GetPreferredLocales();
    if (!list) return tags;
    for (const SDL_Locale* l = list; l->language; ++l) {
        std::string tag = l->language;
        if (l->country) {
            tag += '-';
            tag += l->country;
        }
        tags.push_back(std::move(tag));
    }
    SDL_free(list);
    return tags;
}

bool gate_key(Engine& e, int code) {
    if (!e.services || !e.services->gate.is_open()) return false;
    ParentalGate& gate = e.services->gate;
    if (code >= SDLK_0 && code <= SDLK_9) return gate.type_digit(code - SDLK_0);
    if (code >= SDLK_KP_1 && code <= SDLK_KP_9) return gate.type_digit(code - SDLK_KP_1 + 1);
    if (code == SDLK_KP_0) return gate.type_digit(0);
    if (code == SDLK_RETURN || code == SDLK_KP_ENTER) return gate.submit();
    return false;
}

bool open_url(Engine& e, const std::string& url) {
    if (!is_web_link(url)) {
        e.log.error("cannot open " + text_excerpt(url) + ": not a web address");
        return false;
    }
#ifdef __EMSCRIPTEN__
    // A new tab, cut off from the game's page; a browser that blocks it gives no window back.
    const int opened = EM_ASM_INT(
        {
            var tab = window.open(UTF8ToString($0), "_blank");
            if (!tab) return 0;
            tab.opener = null;
            return 1;
        },
        url.c_str());
    if (opened) return true;
    e.log.error("cannot open " + url + ": the browser did not open a tab");
    return false;
#else
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    e.log.error("cannot open " + url + ": " + SDL_GetError());
    return false;
#endif
}

#ifdef __EMSCRIPTEN__
/// The page's Back (the browser's history back, see the page's script): the device's Back key,
/// pressed and let go.
extern "C" EMSCRIPTEN_KEEPALIVE void sk_web_back() {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event ev{};
        ev.type = type;
        ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        ev.key.keysym.sym = SDLK_AC_BACK;
        SDL_PushEvent(&ev);
    }
}
#endif

// --- the window --------------------------------------------------------------------------------

namespace {

bool is_back_key(const SDL_Keysym& k) {
    return k.scancode == SDL_SCANCODE_ESCAPE || k.scancode == SDL_SCANCODE_AC_BACK ||
           k.scancode == SDL_SCANCODE_BACKSPACE || k.sym == SDLK_AC_BACK;
}

/// What a key means to access mode: the arrows move, any other key chooses (one switch).
Key access_key(const SDL_Keysym& k) {
    switch (k.scancode) {
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        default:
            return Key::Other;
    }
}

void fit_to_desktop(const WindowOptions& o, int& w, int& h) {
    w = o.width;
    h = o.height;
#ifdef __EMSCRIPTEN__
    // The page's canvas fills the browser's window, whatever its shape: the window is the
    // canvas as laid out (a size in the settings is the desktop's).
    double cw = 0, ch = 0;
    if (emscripten_get_element_css_size("#canvas", &cw, &ch) == EMSCRIPTEN_RESULT_SUCCESS &&
        cw >= 1 && ch >= 1) {
        w = int(cw);
        h = int(ch);
        return;
    }
#endif
    if (w > 0 && h > 0) return;
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) usable = {0, 0, 600, 1067};
    // Portrait 9:16, as tall as the desktop comfortably allows.
    h = int(float(usable.h) * 0.9f);
    w = h * 9 / 16;
    if (w > int(float(usable.w) * 0.9f)) {
        w = int(float(usable.w) * 0.9f);
        h = w * 16 / 9;
    }
    w = std::max(w, 180);
    h = std::max(h, 320);
}

/// The window's place and size before it went full screen.
struct Windowed {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = 0, h = 0;
};

/// Full screen on the desktop's own mode, or back to the window it was. The windowed place and
/// size are put back by hand: without a window manager nobody else restores them.
void toggle_fullscreen(SDL_Window* win, Windowed& was) {
    bool full = SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (full) {
        SDL_SetWindowFullscreen(win, 0);
        if (was.w > 0 && was.h > 0) {
            SDL_SetWindowSize(win, was.w, was.h);
            SDL_SetWindowPosition(win, was.x, was.y);
        }
    } else {
        SDL_GetWindowSize(win, &was.w, &was.h);
        SDL_GetWindowPosition(win, &was.x, &was.y);
        // Without a window manager nobody grows the window to the screen: SDL would then draw
        // for the whole screen into the old window. It is moved and sized by hand first.
        SDL_Rect screen{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(win), 0), &screen) == 0 &&
            screen.w > 0 && screen.h > 0) {
            SDL_SetWindowPosition(win, screen.x, screen.y);
            SDL_SetWindowSize(win, screen.w, screen.h);
        }
        SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

/// The share of its size the large art of the first picture is made at: a quarter of the
/// pixels, rasterised in about a quarter of the time, and shown soft for a frame or two.
constexpr float kFirstPictureArt = 0.5f;

struct Window {
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    bool video_inited = false;
    ~Window() {
        if (ren) SDL_DestroyRenderer(ren);
        if (win) SDL_DestroyWindow(win);
        if (video_inited) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

/// One run of the window: everything a frame needs, kept together so that the browser's
/// animation callback can run the frames as well as the desktop's own loop.
struct WindowRun {
    WindowRun(Engine& engine, const WindowOptions& options) : e(engine), o(options) {}

    Engine& e;
    WindowOptions o;
    Window w;
    Windowed windowed;  // what leaving full screen returns to
    FramePacer pacer;
    bool pacing_told = false;
    std::unique_ptr<Renderer> draw;
    PointerTracker pointer;
    FrameCost cost;
    bool cursor_shown = true;
    int scene_gen = -1;
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = 0;
    Uint64 frame_start = 0;  // the end of the last frame's wait
    int exit_code = 0;
    bool presented = false;

    /// Opens the window and its renderer; false (with an error line) when it cannot.
    bool open();
    /// Handles the waiting events and runs one frame. False once the run is over.
    bool step();
    /// What to wait before the next frame on the desktop (the browser paces its own frames).
    double wait_after_frame();

private:
    /// Handles one event; false when it ends the run.
    bool handle(const SDL_Event& ev);
};

/// The hints SDL's video reads as it starts, set before it does.
void set_video_hints() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Touch and mouse are read separately and merged here, never synthesised from each other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
}

bool WindowRun::open() {
    set_video_hints();
    // Started early (EarlyVideo), SDL's video is only counted once more here.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        const std::string why = no_display_reason(nullptr, asked);
        e.log.error(why.empty() ? std::string("cannot open a window: ") + SDL_GetError() : why);
        return false;
    }
    w.video_inited = true;
    if (std::string why = no_display_reason(SDL_GetCurrentVideoDriver(), asked); !why.empty()) {
        e.log.error(why);
        return false;
    }

    int ww = 0, wh = 0;
    fit_to_desktop(o, ww, wh);
    windowed.w = ww;
    windowed.h = wh;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w.win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww,
                             wh, flags);
    if (!w.win) {
        e.log.error(std::string("cannot open a window: ") + SDL_GetError());
        return false;
    }
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    // Opening OpenGL drawn by the processor alone takes a large part of the start (its
    // rasteriser's threads and code are made ready); where no graphics card can draw it, the
    // software renderer is taken at once.
    const bool soft_only = gl_only_in_software_here();
    if (soft_only) {
        e.log.debug("no graphics device for OpenGL: the window draws with SDL's software renderer");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else {
        w.ren = SDL_CreateRenderer(w.win, -1, rflags);
    }
    if (w.ren && software_gl(gl_renderer_name(w.ren))) {
        // OpenGL drawn by the processor costs many times what SDL's own software drawing does
        // (every thread of the rasteriser wakes for each sprite): draw in software and show
        // the window's pixels directly.
        e.log.debug(std::string("OpenGL is drawn in software (") + gl_renderer_name(w.ren) +
                    "): the window draws with SDL's software renderer");
        SDL_DestroyRenderer(w.ren);
        w.ren = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (!w.ren) w.ren = SDL_CreateRenderer(w.win, -1, SDL_RENDERER_SOFTWARE);
    if (!w.ren) {
        e.log.error(std::string("cannot draw in the window: ") + SDL_GetError());
        return false;
    }
    if (SDL_RendererInfo info{}; SDL_GetRendererInfo(w.ren, &info) == 0 && info.name)
        e.log.debug(std::string("the window draws with SDL's ") + info.name + " renderer");
    SDL_DisplayMode mode{};
    const int display = std::max(SDL_GetWindowDisplayIndex(w.win), 0);
    pacer = FramePacer(FramePacer::period_of(
        SDL_GetDesktopDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0));

    draw = std::make_unique<Renderer>(w.ren, e.data_dir, o.font_file);
    draw->set_cache_budget(o.art_budget);
    // A frame that would show what the window shows already is neither drawn nor presented.
    draw->skip_unchanged_frames(true);
    draw->compose_still_layers(true);
    draw->set_art_scale(kFirstPictureArt);
    // Drawn by the processor into the window's own pixels, which stay from one frame to the
    // next: only what changed is drawn again.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(w.ren, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        draw->redraw_changed_only(true);
    last = SDL_GetPerformanceCounter();
    frame_start = last;
    return true;
}

bool WindowRun::handle(const SDL_Event& ev) {
    using Unit = PointerTracker::Unit;
    auto mouse_at = [](int x, int y) { return Vec2{float(x), float(y)}; };
    switch (ev.type) {
        case SDL_QUIT:
            return false;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                pointer.down(PointerTracker::kMouse, mouse_at(ev.button.x, ev.button.y),
                             Unit::Points);
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                pointer.up(PointerTracker::kMouse, mouse_at(ev.button.x, ev.button.y),
                           Unit::Points);
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which != SDL_TOUCH_MOUSEID) {
                Vec2 p = mouse_at(ev.motion.x, ev.motion.y);
                pointer.move(PointerTracker::kMouse, p, Unit::Points);
                pointer.hover(p, Unit::Points);
            }
            break;
        case SDL_FINGERDOWN:
            pointer.down(ev.tfinger.fingerId, {ev.tfinger.x, ev.tfinger.y}, Unit::Window);
            break;
        case SDL_FINGERMOTION:
            pointer.move(ev.tfinger.fingerId, {ev.tfinger.x, ev.tfinger.y}, Unit::Window);
            break;
        case SDL_FINGERUP:
            pointer.up(ev.tfinger.fingerId, {ev.tfinger.x, ev.tfinger.y}, Unit::Window);
            break;
        case SDL_KEYDOWN:
            if (ev.key.repeat) break;
            if (gate_key(e, ev.key.keysym.sym)) {
                break;
            } else if (is_back_key(ev.key.keysym)) {
                pointer.back(true);
            } else if (ev.key.keysym.sym == SDLK_F11) {
                toggle_fullscreen(w.win, windowed);
            } else if (ev.key.keysym.scancode < SDL_SCANCODE_LCTRL ||
                       ev.key.keysym.scancode > SDL_SCANCODE_RGUI) {
                e.access.key(access_key(ev.key.keysym));  // Shift, Ctrl, Alt: nothing
            }
            break;
        case SDL_KEYUP:
            if (is_back_key(ev.key.keysym)) pointer.back(false);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            draw->redraw();
            break;
        case SDL_WINDOWEVENT:
            draw->redraw();  // uncovered, shown, resized: the picture is made again
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST && e.audio_backend)
                e.audio_backend->pause_all(true);
            else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && e.audio_backend)
                e.audio_backend->pause_all(false);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            if (e.audio_backend) e.audio_backend->pause_all(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (e.audio_backend) e.audio_backend->pause_all(false);
            break;
        default:
            break;
    }
    return true;
}

bool WindowRun::step() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
        if (!handle(ev)) return false;

    // The window as it is now, every frame: the picture and the pointer follow it together.
    int dw = 0, dh = 0, pw = 0, ph = 0;
    SDL_GetRendererOutputSize(w.ren, &dw, &dh);
    if (dw <= 0 || dh <= 0) SDL_GetWindowSize(w.win, &dw, &dh);
    SDL_GetWindowSize(w.win, &pw, &ph);
    e.camera.screen_w = std::max(dw, 1);
    e.camera.screen_h = std::max(dh, 1);
    const WindowGeometry geometry{{float(std::max(pw, 1)), float(std::max(ph, 1))},
                                  {float(e.camera.screen_w), float(e.camera.screen_h)}};

    const Uint64 now = SDL_GetPerformanceCounter();
    const double dt = std::min(double(now - last) / double(freq), 0.1);
    last = now;

    pointer.before_frame(e.input, geometry);
    e.frame(dt);
    pointer.after_frame();
    if (e.quit_code()) {
        exit_code = *e.quit_code();
        return false;
    }
    const Uint64 updated = SDL_GetPerformanceCounter();

    if (e.input.cursor_visible != cursor_shown) {
        cursor_shown = e.input.cursor_visible;
        SDL_ShowCursor(cursor_shown ? SDL_ENABLE : SDL_DISABLE);
    }
    bool prepare_after = false;
    if (e.scene_generation() != scene_gen) {
        // A new scene: make its art now rather than in the middle of play. The very first
        // picture is shown first, with only the art it shows, and the rest made after it.
        scene_gen = e.scene_generation();
        if (presented)
            draw->prepare(e, e.camera);
        else
            prepare_after = true;
    }
    draw->draw(e);
    if (!draw->stats().skipped) {
        SDL_RenderPresent(w.ren);
        if (!presented) {
            // The wall clock of the first picture shown, for tools/window-cost.sh to set
            // against the moment it started the program.
            presented = true;
            const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
            char at[64];
            std::snprintf(at, sizeof at, "first frame presented at %.3f s",
                          std::chrono::duration<double>(since_epoch).count());
            e.log.debug(at);
            // The first picture's art was made at a lower size, to be shown soon: made
            // sharp now and drawn again.
            draw->set_art_scale(1);
            prepare_after = true;
            if (o.after_first_picture) o.after_first_picture();
        }
    }
    if (prepare_after) draw->prepare(e, e.camera);
    const Uint64 done = SDL_GetPerformanceCounter();
    if (std::string line = cost.add(double(updated - now) / double(freq),
                                    double(done - updated) / double(freq), draw->stats().skipped);
        !line.empty())
        e.log.debug(line);

    return !(o.max_frames > 0 && e.frame_count() >= o.max_frames);
}

double WindowRun::wait_after_frame() {
    // Never faster than the display: a present that came back at once is waited out here.
    const double wait =
        pacer.wait_after(double(SDL_GetPerformanceCounter() - frame_start) / double(freq));
    if (pacer.pacing() && !pacing_told) {
        pacing_told = true;
        e.log.debug("the present does not wait for the display: frames are paced at " +
                    std::to_string(int(std::lround(1 / pacer.period()))) + " Hz");
    }
    return wait;
}

}  // namespace

#ifndef __EMSCRIPTEN__
EarlyVideo::EarlyVideo() {
    set_video_hints();
    started_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

EarlyVideo::~EarlyVideo() {
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}
#endif

#ifdef __EMSCRIPTEN__

namespace {
WindowRun* web_run = nullptr;  // the page's one run of the game

/// The browser calls the frame from its animation callback; the run lives as long as the page.
void web_frame(void* arg) {
    auto* run = static_cast<WindowRun*>(arg);
    if (run->step()) return;
    emscripten_cancel_main_loop();
    if (!run->cursor_shown) SDL_ShowCursor(SDL_ENABLE);
    // The game quit (the exit dialog): a page cannot close itself, so the picture stays and the
    // page says the game is over.
    run->e.log.debug("the game has ended");
    EM_ASM(
        {
            if (Module.skGameEnded) Module.skGameEnded($0);
        },
        run->exit_code);
}
}  // namespace

/// Where the page shows an active object (see Engine::screen_point), in CSS pixels of the
/// canvas: Module.skLocated becomes {x, y}, or null when there is no such object. The page test
/// taps the game's buttons through it.
extern "C" EMSCRIPTEN_KEEPALIVE void sk_web_locate(const char* name) {
    Vec2 px;
    int pw = 0, ph = 0;
    const bool found = web_run && name && web_run->e.screen_point(name, px);
    if (found) SDL_GetWindowSize(web_run->w.win, &pw, &ph);
    const float sx =
        found && web_run->e.camera.screen_w > 0 ? float(pw) / float(web_run->e.camera.screen_w) : 1;
    const float sy =
        found && web_run->e.camera.screen_h > 0 ? float(ph) / float(web_run->e.camera.screen_h) : 1;
    // (no commas in the script: it is one argument of the macro)
    EM_ASM(
        {
            Module.skLocated = null;
            if ($0) {
                Module.skLocated = {};
                Module.skLocated.x = $1;
                Module.skLocated.y = $2;
            }
        },
        found, px.x * sx, px.y * sy);
}

int run_window(Engine& e, const WindowOptions& o) {
    // The run outlives this call: the browser calls the frames after the program's main has
    // returned, so everything they need is on the heap and is never freed.
    auto* run = new WindowRun(e, o);
    if (!run->open()) {
        delete run;
        return 1;
    }
    web_run = run;
    emscripten_set_main_loop_arg(web_frame, run, 0, 0);
    return kFramesGoOn;
}

#else

int run_window(Engine& e, const WindowOptions& o) {
    WindowRun run(e, o);
    if (!run.open()) return 1;
    while (run.step()) {
        const double wait = run.wait_after_frame();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        run.frame_start = SDL_GetPerformanceCounter();
    }
    if (!run.cursor_shown) SDL_ShowCursor(SDL_ENABLE);
    return run.exit_code;
}

#endif

}  // namespace sk
