// A recipe played headless through the loading scene, its art made ahead or not, kept on disk
// or not: the trace and every screenshot are the same whichever way the art was made.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "support/program_run.hpp"

namespace {
namespace fs = std::filesystem;

class ArtAhead : public sk::test::ProgramRun {
protected:
    /// Plays the cupcake demo with the extra flags; its trace and screenshots by file name.
    std::map<std::string, std::string> play(const std::string& name, const std::string& extra) {
        const fs::path shots = dir / name;
        fs::create_directories(shots);
        EXPECT_EQ(
            run_program(fs::path(SK_DATA_DIR) / "scripts/demo/cupcake.script", name + ".trace", 5,
                        "--screenshots '" + shots.string() + "' " + extra),
            0)
            << stderr_text();
        std::map<std::string, std::string> out;
        out["trace"] = read(dir / (name + ".trace"));
        for (auto& f : fs::directory_iterator(shots)) out[f.path().filename()] = read(f.path());
        fs::remove(dir / "prefs.json");  // every run starts as a first launch
        return out;
    }
    static std::string read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

TEST_F(ArtAhead, TheTraceAndEveryScreenshotAreTheSameWithAndWithoutIt) {
    const auto plain = play("plain", "--no-prefetch");
    ASSERT_GT(plain.size(), 10u) << "the demo's screenshots";
    ASSERT_NE(plain.at("trace").find("scene LoadingScreen 1"), std::string::npos);
    const std::string cache = "--cache '" + (dir / "art").string() + "'";
    struct Case {
        const char* name;
        std::string flags;
    } cases[] = {{"ahead", ""},
                 {"cold-cache", cache},
                 {"warm-cache", cache},
                 {"warm-cache-only", cache + " --no-prefetch"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = play(c.name, c.flags);
        ASSERT_EQ(got.size(), plain.size());
        for (const auto& [file, bytes] : plain) EXPECT_TRUE(got.at(file) == bytes) << file;
    }
    EXPECT_FALSE(fs::is_empty(dir / "art")) << "the art was kept";
}

}  // namespace
