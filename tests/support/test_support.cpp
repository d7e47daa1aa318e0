/*
 * Runs an engine inside the test process and records what it reports. Log lines, trace events and
 * preference writes go into one list in order of arrival, and log lines also into separate error
 * and debug lists. The pointer and back calls just store state, which frames() hands to the engine
 * before each step, so a press and release with no frame between them go unseen.
 */
#include "support/test_support.hpp"

#include <gtest/gtest.h>

namespace sk::test {

TestEngine::TestEngine() : e(SK_DATA_DIR) {
    e.make_current();
    e.log.quiet = true;
    e.log.add_listener([this](LogLevel l, std::string_view t) {
        (l == LogLevel::Error ? error_lines : debug_lines).emplace_back(t);
        events.push_back(std::string(l == LogLevel::Error ? "error " : "log ") + std::string(t));
    });
    e.trace = [this](std::string_view kind, std::string_view text) {
        events.push_back(std::string(kind) + " " + std::string(text));
    };
    e.prefs->on_write = [this](const std::string& k, int32_t v) {
        events.push_back("pref " + k + " " + std::to_string(v));
    };
    // Called after the hooks are set, so what it reports is recorded too.
    e.load_build_order();
}

TestEngine::~TestEngine() = default;

void TestEngine::frames(int n) {
    for (int i = 0; i < n; ++i) {
        e.input.set_raw(px_, pressed_, back_);
        e.frame(1.0 / 60);
    }
}

void TestEngine::seconds(double s) {
    // Adding 0.5 rounds to the nearest frame: 0.33 s is 19.8 frames and runs 20.
    frames(static_cast<int>(s * 60 + 0.5));
}

bool TestEngine::load_json(const std::string& text) {
    bool ok = e.load_scene_text(text, "test scene");
    EXPECT_TRUE(ok) << (error_lines.empty() ? std::string() : error_lines.back());
    return ok;
}

bool TestEngine::load(const std::string& scene) {
    bool ok = e.load_scene_now(scene);
    EXPECT_TRUE(ok) << (error_lines.empty() ? std::string() : error_lines.back());
    return ok;
}

void TestEngine::pointer_down(Vec3 world) {
    // Converted with the camera as it is now; a later camera move leaves the stored screen point
    // alone.
    Vec3 p = e.camera.world_to_screen(world);
    px_ = {p.x, p.y};
    pressed_ = true;
}

void TestEngine::pointer_move(Vec3 world) {
    Vec3 p = e.camera.world_to_screen(world);
    px_ = {p.x, p.y};
}

void TestEngine::pointer_up() {
    // The position stays, so the release happens where the pointer last was.
    pressed_ = false;
}
void TestEngine::back(bool held) {
    back_ = held;
}

bool TestEngine::logged(std::string_view line) const {
    for (auto& l : debug_lines)
        if (l == line) return true;
    return false;
}

bool TestEngine::errored(std::string_view part) const {
    for (auto& l : error_lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

int TestEngine::count_events(std::string_view prefix) const {
    int n = 0;
    for (auto& ev : events)
        if (ev.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

}  // namespace sk::test
