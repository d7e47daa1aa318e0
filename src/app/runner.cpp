/*
 * Plays a parsed script against the engine as if a finger were on the screen. run hands the
 * commands one by one to execute, which finds the pixels they aim at and changes the pointer,
 * press and back state kept here; step feeds that state to the engine's input and advances the
 * game by one fixed frame. Once the engine has a quit code, stopped_ keeps later steps and
 * commands from doing anything.
 */
#include "app/runner.hpp"

#include <cstdio>
#include <filesystem>

#include "app/trace.hpp"

#if __has_include("platform/services/services.hpp")
#include "platform/services/services.hpp"
#define SK_RUNNER_HAS_SERVICES 1
#endif
#if __has_include("platform/backend_sdl/renderer.hpp")
#include "platform/backend_sdl/renderer.hpp"
#define SK_RUNNER_HAS_RENDERER 1
#endif

namespace fs = std::filesystem;

namespace sk::app {
namespace {

/// A scene name as part of a file name: path separators and spaces become '_'.
std::string file_safe(const std::string& name) {
    std::string s = name.empty() ? std::string("scene") : name;
    for (char& c : s)
        if (c == '/' || c == '\\' || c == ' ' || c == ':') c = '_';
    return s;
}

}  // namespace

Runner::Runner(Engine& e, Sink sink, RunnerOptions options)
    : e_(e), hooks_(e, std::move(sink)), options_(std::move(options)) {
    // The pointer starts in the middle of the screen, as a resting finger would.
    pointer_ = Vec2(e_.camera.screen_w / 2.0f, e_.camera.screen_h / 2.0f);
}

Runner::~Runner() = default;

// The runner is made before the preferences, so that errors in loading them are traced; start-up
// calls this once they exist.
void Runner::watch_prefs() {
    hooks_.watch_prefs();
}

void Runner::emit(std::string_view kind, std::string_view text) {
    hooks_.emit(kind, text);
}

void Runner::error(int line, const std::string& text) {
    emit("error", "line " + std::to_string(line) + ": " + text);
}

// Parse errors do not stop a run: they are reported first, then the script's commands are played.
// A command that fails is reported and the next one goes on, since execute's result is dropped
// here. The exit code is the game's quit code, or 0 when it never quit, whatever failed.
int Runner::run(const Script& script) {
    for (const auto& err : script.errors) {
        if (err.line > 0) {
            error(err.line, err.message);
        } else {
            emit("error", err.message);
        }
    }
    for (const auto& c : script.commands) {
        if (stopped_) break;
        execute(c);
    }
    return e_.quit_code().value_or(0);
}

// The quit check stands on both sides of the frame: no frame may run after a quit, and a quit
// during this frame must end the loops in steps and glide_to.
void Runner::step() {
    if (e_.quit_code()) stopped_ = true;  // the game quit between frames (a call, a gate)
    if (stopped_) return;
    e_.input.set_raw(pointer_, pressed_, back_);
    e_.frame(kStep);
    scene_screenshot();
    if (e_.quit_code()) stopped_ = true;
}

void Runner::steps(int64_t n) {
    for (int64_t i = 0; i < n && !stopped_; ++i) step();
}

// A tap is two frames, one with the pointer down and one with it up; setting and clearing pressed_
// before a single step would show the game no press.
void Runner::tap_at(Vec2 px) {
    pointer_ = px;
    pressed_ = true;
    step();
    pressed_ = false;
    step();
}

void Runner::glide_to(Vec2 to, int64_t frames) {
    if (frames < 1) frames = 1;
    Vec2 from = pointer_;
    for (int64_t k = 1; k <= frames && !stopped_; ++k) {
        float t = float(k) / float(frames);
        // With 4 frames from x 100 to x 200 the steps land on 125, 150, 175 and 200: the starting
        // point is not sent again.
        pointer_ = from + (to - from) * t;
        step();
    }
    pointer_ = to;
}

bool Runner::resolve(const Target& t, Vec2& px, std::string& why) {
    switch (t.kind) {
        case Target::Kind::Pixels:
            px = Vec2(t.x, t.y);
            return true;
        case Target::Kind::World: {
            Vec3 s = e_.camera.world_to_screen(Vec3(t.x, t.y, 0));
            px = Vec2(s.x, s.y);
            return true;
        }
        case Target::Kind::Object:
            if (e_.screen_point(t.name, px)) return true;
            why = "no active object \"" + t.name + "\"";
            return false;
    }
    return false;
}

bool Runner::execute(const Command& c) {
    if (e_.quit_code()) stopped_ = true;
    if (stopped_) return false;
    const std::string what = to_string(c.op);
    auto fail = [&](const std::string& why) {
        error(c.line, what + ": " + why);
        return false;
    };
    std::string why;
    Vec2 a, b;
    switch (c.op) {
        case Op::Wait:
            steps(frames_for(c.seconds.value_or(0)));
            return true;
        case Op::Frames:
            steps(c.frames);
            return true;
        case Op::Press:
            if (!resolve(c.a, a, why)) return fail(why);
            pointer_ = a;
            pressed_ = true;
            step();
            return true;
        case Op::Release:
            pressed_ = false;
            step();
            return true;
        case Op::Move:
            if (!resolve(c.a, a, why)) return fail(why);
            glide_to(a, c.seconds ? frames_for(*c.seconds) : 1);
            return true;
        case Op::Tap:
            if (!resolve(c.a, a, why)) return fail(why);
            tap_at(a);
            return true;
        case Op::Drag:
            // Both ends are resolved before the press, so a missing one fails without a frame
            // having run. The end is a fixed point: an object that moves during the drag is not
            // followed.
            if (!resolve(c.a, a, why) || !resolve(c.b, b, why)) return fail(why);
            pointer_ = a;
            pressed_ = true;
            step();
            glide_to(b, frames_for(c.seconds.value_or(0.5)));
            pressed_ = false;
            step();
            return true;
        case Op::Back: {
            int64_t n = c.seconds ? frames_for(*c.seconds) : 1;
            // Back acts once per press: a back straight after another lifts the key for a
            // frame first, so that it is a press of its own.
            if (e_.input.raw_back) step();
            back_ = true;
            steps(n < 1 ? 1 : n);
            // No frame runs after this, so the engine's input still holds raw_back until the next
            // step; that is how a back straight after this one knows to lift the key first.
            back_ = false;
            return true;
        }
        case Op::Click: {
            Obj o = e_.try_find(c.name);
            if (!o) return fail("no active object \"" + c.name + "\"");
            if (!o.has(Component::Button)) return fail("\"" + c.name + "\" is not a button");
            if (!o.button().enabled) return fail("the button \"" + c.name + "\" is disabled");
            if (!o.has(Component::Collider)) return fail("\"" + c.name + "\" has no collider");
            Target t;
            t.name = c.name;
            if (!resolve(t, a, why)) return fail(why);
            tap_at(a);
            return true;
        }
        case Op::Call:
            // A call runs between frames and steps none itself. It can make the game quit, which
            // the next execute notices before doing anything.
            if (!e_.call_op(c.name, c.op_name, c.arg))
                return fail("cannot call " + c.name + "." + c.op_name +
                            (c.arg.empty() ? "" : " " + c.arg));
            return true;
        case Op::Inspect: {
            // Inactive objects can be inspected too (their line says active=0).
            Obj o = e_.try_find(c.name);
            if (!o) {
                auto all = e_.find_all(c.name);
                if (!all.empty()) o = all.front();
            }
            if (!o) return fail("no object \"" + c.name + "\"");
            emit("inspect", e_.inspect(o));
            return true;
        }
        case Op::Gate:
#ifdef SK_RUNNER_HAS_SERVICES
            if (!e_.services || !e_.services->gate.is_open())
                return fail("no parental gate is open");
            e_.services->gate.answer(c.right);
            return true;
#else
            return fail("no parental gate in this build");
#endif
        case Op::Screenshot:
            screenshot(c.name, c.line);
            return true;
        case Op::Quit:
            if (!e_.quit_code()) e_.quit(0);
            stopped_ = true;
            return true;
        case Op::Key:
            // Down and up within one frame: access mode reads the press.
            if (auto k = key_named(c.name)) e_.access.key(*k);
            step();
            return true;
    }
    return false;
}

std::string Runner::screenshot_path(const std::string& file) const {
    // With the folder shots, a.png becomes shots/a.png, while an absolute path is kept as given.
    fs::path p(file);
    if (!options_.screenshots_dir.empty() && p.is_relative())
        p = fs::path(options_.screenshots_dir) / p;
    return p.string();
}

void Runner::screenshot(const std::string& file, int line) {
    std::string path = screenshot_path(file);
#ifdef SK_RUNNER_HAS_RENDERER
    std::error_code ec;
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
    if (!save_screenshot(e_, path, e_.camera.screen_w, e_.camera.screen_h))
        error(line, "screenshot: cannot write " + path);
#else
    error(line, "screenshot: this build cannot draw (" + path + " not written)");
#endif
}

void Runner::scene_screenshot() {
    if (options_.screenshots_dir.empty()) return;
    if (e_.scene_generation() == shot_generation_) return;
    // Noted before the picture is written, so a failed write is reported once and not again after
    // every frame.
    shot_generation_ = e_.scene_generation();
    char num[16];
    // The number keeps the files in playing order and apart when a scene comes twice: at a count
    // of 3, a scene called Main Menu gives 003-Main_Menu.png.
    std::snprintf(num, sizeof num, "%03d-", ++shot_count_);
    std::string file = num + file_safe(e_.scene_name()) + ".png";
#ifdef SK_RUNNER_HAS_RENDERER
    std::error_code ec;
    fs::create_directories(options_.screenshots_dir, ec);
    std::string path = screenshot_path(file);
    if (!save_screenshot(e_, path, e_.camera.screen_w, e_.camera.screen_h))
        emit("error", "screenshot: cannot write " + path);
#else
    (void)file;
#endif
}

}  // namespace sk::app
