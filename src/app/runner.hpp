#pragma once
// The headless runner: plays a script against an Engine at a fixed 60 Hz, as fast as the CPU
// allows, and turns every engine event, log line and preference write into a trace line.
//
//   Runner runner(engine, [&](const std::string& line) { trace.write_line(line); });
//   runner.watch_prefs();                 // once engine.prefs exists
//   engine.load_scene_now("MainMenu");    // the start-up load is traced too
//   int code = runner.run(load_script("play.script"));

#include <functional>
#include <string>

#include "app/script.hpp"
#include "app/trace.hpp"
#include "platform/engine.hpp"

namespace sk::app {

struct RunnerOptions {
    /// With a folder, "screenshot FILE" is relative to it and the first frame of every newly
    /// loaded scene is written there as NNN-<scene>.png.
    std::string screenshots_dir;
};

class Runner {
public:
    using Sink = std::function<void(const std::string& line)>;
    static constexpr double kStep = 1.0 / 60.0;

    /// Hooks the engine's trace and log; sink gets every finished trace line.
    Runner(Engine& e, Sink sink, RunnerOptions options = {});
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    /// Hooks the preference writes of engine.prefs (call again after replacing it).
    void watch_prefs();

    /// Writes the script's syntax errors, then carries out its commands in order. Stops at the
    /// end of the script, at "quit", or when the game quits. Returns the exit code: the
    /// engine's quit code, else 0.
    int run(const Script& script);

    /// Carries out one command; false when it could not be (an error line was written).
    bool execute(const Command& c);
    /// Runs one frame with the pointer and Back key as they stand.
    void step();
    /// True once the run is over (quit by the script or by the game).
    bool stopped() const { return stopped_; }

    /// Writes a trace line at the current frame and time.
    void emit(std::string_view kind, std::string_view text);
    /// Writes an error line for a script line.
    void error(int line, const std::string& text);

    /// Where a target is on the screen (pixels, origin top-left); false when it names no
    /// active object.
    bool resolve(const Target& t, Vec2& px, std::string& why);

    Vec2 pointer() const { return pointer_; }
    bool pointer_held() const { return pressed_; }

private:
    void steps(int64_t n);
    void glide_to(Vec2 to, int64_t frames);
    void tap_at(Vec2 px);
    void screenshot(const std::string& file, int line);
    void scene_screenshot();
    std::string screenshot_path(const std::string& file) const;

    Engine& e_;
    TraceHooks hooks_;
    RunnerOptions options_;
    Vec2 pointer_;
    bool pressed_ = false;
    bool back_ = false;
    bool stopped_ = false;
    int shot_generation_ = -1;
    int shot_count_ = 0;
};

}  // namespace sk::app
