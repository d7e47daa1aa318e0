#pragma once
// A small engine for tests: quiet log with every line captured, preferences in memory, the
// repository's data folder, and helpers to drive frames and the pointer.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"

namespace sk::test {

/// The screen shapes the game is looked at in: a phone, a tablet, a tall phone.
struct ScreenShape {
    int w, h;
};
inline constexpr ScreenShape kScreenShapes[] = {{540, 960}, {768, 1024}, {540, 1200}};

/// While it lives, a library the program loads when first needed is looked for under a soname
/// that is not there (use: that library's use_library); the one named before is named again
/// after, and each is tried afresh at its next load.
class LibraryMissing {
public:
    static constexpr const char* kSoname = "libsk-no-such-library.so.0";
    explicit LibraryMissing(std::string (*use)(const std::string&))
        : use_(use), before_(use(kSoname)) {}
    ~LibraryMissing() { use_(before_); }
    LibraryMissing(const LibraryMissing&) = delete;
    LibraryMissing& operator=(const LibraryMissing&) = delete;

private:
    std::string (*use_)(const std::string&);
    std::string before_;
};

class TestEngine {
public:
    TestEngine();
    ~TestEngine();

    Engine e;
    std::vector<std::string> debug_lines, error_lines;
    /// Trace events as "KIND TEXT".
    std::vector<std::string> events;

    /// Runs n frames at 60 Hz.
    void frames(int n);
    /// Runs frames until s seconds have passed (rounded to whole frames at 60 Hz).
    void seconds(double s);
    /// Loads a scene from JSON text at once; fails the test when it does not load.
    bool load_json(const std::string& text);
    /// Loads a shipped scene (by name, or a file below scenes/) at once.
    bool load(const std::string& scene);

    /// The pointer, in world units; the change is seen by the next frame.
    void pointer_down(Vec3 world);
    void pointer_move(Vec3 world);
    void pointer_up();
    void back(bool held);

    Obj obj(std::string_view name) { return e.try_find(name); }
    bool logged(std::string_view line) const;   // exact debug line seen
    bool errored(std::string_view part) const;  // an error line containing part
    int count_events(std::string_view prefix) const;

private:
    bool pressed_ = false;
    bool back_ = false;
    Vec2 px_;
};

}  // namespace sk::test
