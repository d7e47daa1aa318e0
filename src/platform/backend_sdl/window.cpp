#include "platform/backend_sdl/window.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/backend_sdl/renderer.hpp"
#include "platform/data_files.hpp"
#include "platform/services/parental_gate.hpp"

namespace sk {

// --- the one pointer ---------------------------------------------------------------------------

void PointerTracker::down(int64_t who, Vec2 px) {
    if (owner_ != kNone) return;
    owner_ = who;
    pos_ = px;
    pressed_ = true;
    press_seen_ = false;
    release_waits_ = false;
}

void PointerTracker::move(int64_t who, Vec2 px) {
    if (who == owner_) pos_ = px;
}

void PointerTracker::hover(Vec2 px) {
    if (owner_ == kNone) pos_ = px;
}

void PointerTracker::up(int64_t who, Vec2 px) {
    if (who != owner_) return;
    owner_ = kNone;
    pos_ = px;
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

void PointerTracker::before_frame(Input& in) {
    in.set_raw(pos_, pressed_, back_);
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

bool open_url(Engine& e, const std::string& url) {
    if (!is_web_link(url)) {
        e.log.error("cannot open " + text_excerpt(url) + ": not a web address");
        return false;
    }
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    e.log.error("cannot open " + url + ": " + SDL_GetError());
    return false;
}

// --- the window --------------------------------------------------------------------------------

namespace {

bool is_back_key(const SDL_Keysym& k) {
    return k.scancode == SDL_SCANCODE_ESCAPE || k.scancode == SDL_SCANCODE_AC_BACK ||
           k.scancode == SDL_SCANCODE_BACKSPACE || k.sym == SDLK_AC_BACK;
}

void fit_to_desktop(const WindowOptions& o, int& w, int& h) {
    w = o.width;
    h = o.height;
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

/// Full screen on the desktop's own mode, or back to the window it was. The windowed size is
/// put back by hand: without a window manager nobody else restores it.
void toggle_fullscreen(SDL_Window* win, int& windowed_w, int& windowed_h) {
    bool full = SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (full) {
        SDL_SetWindowFullscreen(win, 0);
        if (windowed_w > 0 && windowed_h > 0) SDL_SetWindowSize(win, windowed_w, windowed_h);
    } else {
        SDL_GetWindowSize(win, &windowed_w, &windowed_h);
        SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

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

}  // namespace

int run_window(Engine& e, const WindowOptions& o) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Touch and mouse are read separately and merged here, never synthesised from each other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");

    Window w;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        e.log.error(std::string("cannot open a window: ") + SDL_GetError());
        return 1;
    }
    w.video_inited = true;

    int ww = 0, wh = 0;
    fit_to_desktop(o, ww, wh);
    int windowed_w = ww, windowed_h = wh;  // what leaving full screen returns to
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w.win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww,
                             wh, flags);
    if (!w.win) {
        e.log.error(std::string("cannot open a window: ") + SDL_GetError());
        return 1;
    }
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    w.ren = SDL_CreateRenderer(w.win, -1, rflags);
    if (!w.ren) w.ren = SDL_CreateRenderer(w.win, -1, SDL_RENDERER_SOFTWARE);
    if (!w.ren) {
        e.log.error(std::string("cannot draw in the window: ") + SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(w.ren, &info);
    bool vsynced = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;

    Renderer draw(w.ren, e.data_dir, o.font_file);
    PointerTracker pointer;
    bool cursor_shown = true;
    int scene_gen = -1;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    int exit_code = 0;
    bool running = true;

    auto drawable = [&](int& dw, int& dh) {
        SDL_GetRendererOutputSize(w.ren, &dw, &dh);
        if (dw <= 0 || dh <= 0) SDL_GetWindowSize(w.win, &dw, &dh);
    };
    // Mouse positions come in window points; the game works in drawable pixels.
    auto to_pixels = [&](int x, int y) {
        int pw = 0, ph = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(w.win, &pw, &ph);
        drawable(dw, dh);
        float sx = pw > 0 ? float(dw) / float(pw) : 1.0f,
              sy = ph > 0 ? float(dh) / float(ph) : 1.0f;
        return Vec2{float(x) * sx, float(y) * sy};
    };
    auto finger_pixels = [&](float x, float y) {
        int dw = 0, dh = 0;
        drawable(dw, dh);
        return Vec2{x * float(dw), y * float(dh)};
    };

    while (running) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                        pointer.down(PointerTracker::kMouse, to_pixels(ev.button.x, ev.button.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                        pointer.up(PointerTracker::kMouse, to_pixels(ev.button.x, ev.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    if (ev.motion.which != SDL_TOUCH_MOUSEID) {
                        Vec2 p = to_pixels(ev.motion.x, ev.motion.y);
                        pointer.move(PointerTracker::kMouse, p);
                        pointer.hover(p);
                    }
                    break;
                case SDL_FINGERDOWN:
                    pointer.down(ev.tfinger.fingerId, finger_pixels(ev.tfinger.x, ev.tfinger.y));
                    break;
                case SDL_FINGERMOTION:
                    pointer.move(ev.tfinger.fingerId, finger_pixels(ev.tfinger.x, ev.tfinger.y));
                    break;
                case SDL_FINGERUP:
                    pointer.up(ev.tfinger.fingerId, finger_pixels(ev.tfinger.x, ev.tfinger.y));
                    break;
                case SDL_KEYDOWN:
                    if (ev.key.repeat) break;
                    if (is_back_key(ev.key.keysym)) {
                        pointer.back(true);
                    } else if (ev.key.keysym.sym == SDLK_F11) {
                        toggle_fullscreen(w.win, windowed_w, windowed_h);
                    }
                    break;
                case SDL_KEYUP:
                    if (is_back_key(ev.key.keysym)) pointer.back(false);
                    break;
                case SDL_WINDOWEVENT:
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
        }
        if (!running) break;

        int dw = 0, dh = 0;
        drawable(dw, dh);
        e.camera.screen_w = std::max(dw, 1);
        e.camera.screen_h = std::max(dh, 1);

        Uint64 now = SDL_GetPerformanceCounter();
        double dt = std::min(double(now - last) / double(freq), 0.1);
        last = now;

        pointer.before_frame(e.input);
        e.frame(dt);
        pointer.after_frame();
        if (e.quit_code()) {
            exit_code = *e.quit_code();
            break;
        }

        if (e.input.cursor_visible != cursor_shown) {
            cursor_shown = e.input.cursor_visible;
            SDL_ShowCursor(cursor_shown ? SDL_ENABLE : SDL_DISABLE);
        }
        if (e.scene_generation() != scene_gen) {
            // A new scene: make its art now rather than in the middle of play.
            scene_gen = e.scene_generation();
            draw.prepare(e, e.camera);
        }
        draw.draw(e);
        SDL_RenderPresent(w.ren);

        if (o.max_frames > 0 && e.frame_count() >= o.max_frames) break;
        if (!vsynced) {
            // No vsync: keep to about 60 frames a second instead of spinning.
            double spent = double(SDL_GetPerformanceCounter() - now) / double(freq);
            if (spent < 1.0 / 60) SDL_Delay(Uint32((1.0 / 60 - spent) * 1000));
        }
    }
    if (!cursor_shown) SDL_ShowCursor(SDL_ENABLE);
    return exit_code;
}

}  // namespace sk
