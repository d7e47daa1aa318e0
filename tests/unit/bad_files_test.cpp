// Hostile and broken files: every load fails soft with one clear error line, names stay inside
// the data folder, and script numbers and links are checked. The files are the smallest that
// show each fault (tests/fixtures/bad_data/); the preferences' cases are in prefs_test.cpp.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/script.hpp"
#include "platform/engine.hpp"
#include "platform/services/services.hpp"
#include "platform/services/settings.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(SK_DATA_DIR) + "/tests/fixtures/bad_data";

/// An engine on the fixture data folder, with its error lines kept.
struct BadData {
    BadData() : e(kData) {
        e.make_current();
        e.log.quiet = true;
        e.log.add_listener([this](sk::LogLevel l, std::string_view t) {
            if (l == sk::LogLevel::Error) errors.emplace_back(t);
        });
        EXPECT_TRUE(
            e.load_scene_text(R"({"name": "Before", "objects": [{"name": "kept"}]})", "before"));
    }
    sk::Engine e;
    std::vector<std::string> errors;
};

TEST(BadSceneFiles, EachFailsSoftWithOneLineNamingFileAndPath) {
    struct Case {
        const char* file;
        const char* error;  // a part of the one error line
    } cases[] = {
        {"huge_number.json", "scenes/huge_number.json: not valid JSON"},
        {"huge_number_prefab.json", "scenes/prefabs/huge_number.json: not valid JSON"},
        {"float_overflow.json", "scenes/float_overflow.json: /objects/0/position/0: out of range"},
        {"frames_not_list.json",
         "scenes/frames_not_list.json: /objects/0/animator/clips/c/frames: expected a list"},
        {"too_deep.json", "scenes/too_deep.json: nested deeper than 64 levels"},
        {"sprite_outside.json",
         "scenes/sprite_outside.json: /objects/0/sprite/sprites/0: a \"..\""},
        {"sound_outside.json",
         "scenes/sound_outside.json: /objects/0/audio/clip: an absolute path"},
        {"include_outside.json", "scenes/include_outside.json: /objects/0/include: a \"..\""},
        {"wide.json", "more than 20000 objects"},
        {"long_value.json", "scenes/long_value.json: /objects/0/name: expected a string"},
        {"../../etc/passwd", "leaves the data folder"},
        {"/etc/passwd", "an absolute path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        BadData t;
        // As the game loads: asked for during a frame, built at its end.
        t.e.load_scene(c.file);
        t.e.frame(1.0 / 60);
        ASSERT_EQ(t.errors.size(), 1u) << (t.errors.empty() ? "" : t.errors.back());
        EXPECT_NE(t.errors[0].find(c.error), std::string::npos) << t.errors[0];
        EXPECT_LE(t.errors[0].size(), 400u) << "an error line quotes a short excerpt";
        EXPECT_EQ(t.e.scene_name(), "Before") << "the scene on screen stays";
        EXPECT_TRUE(t.e.try_find("kept"));
    }
}

TEST(BadSceneFiles, DeepNestingFromTextIsRefusedWithoutRecursion) {
    // 100,000 levels: walking such a value (to quote it, to free it) once blew the stack.
    BadData t;
    std::string text = "{\"name\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_FALSE(t.e.load_scene_text(text, "deep"));
    ASSERT_EQ(t.errors.size(), 1u);
    EXPECT_EQ(t.errors[0], "deep: nested deeper than 64 levels");
}

TEST(BadSettingsFiles, KeepTheDefaults) {
    sk::test::TestEngine t;
    sk::Settings s =
        sk::load_settings_file(kData + "/settings_huge_number.json", "cfg.json", &t.e.log);
    ASSERT_EQ(t.error_lines.size(), 1u);
    EXPECT_NE(t.error_lines[0].find("cfg.json: not valid JSON"), std::string::npos);
    EXPECT_EQ(s.package_identifier, sk::Settings{}.package_identifier);
    // A FIFO where the settings should be: read as missing at once, never waited on.
    std::string fifo = fs::temp_directory_path() / ("sk-settings-fifo-" + std::to_string(getpid()));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    s = sk::load_settings_file(fifo, "cfg.json", &t.e.log);
    EXPECT_TRUE(t.errored("cfg.json: cannot be read (a FIFO)"));
    ::unlink(fifo.c_str());
}

TEST(Links, OnlyWebAddressesAreOpenedWhateverTheGate) {
    sk::test::TestEngine t;
    sk::Settings s = sk::load_settings_file(kData + "/settings_no_gate.json", "cfg.json", &t.e.log);
    ASSERT_FALSE(s.parental_gate);
    sk::Services svc(t.e, s);
    std::vector<std::string> handed;
    svc.links.opener = [&](const std::string& u) { handed.push_back(u); };
    for (const char* url :
         {"file:///etc/passwd", "javascript:alert(1)", "http:///etc/passwd",
          "https://example.org/a b", "ftp://example.org/", "HTTPS://example.org/x"})
        svc.links.open(url);
    EXPECT_EQ(handed, std::vector<std::string>{"HTTPS://example.org/x"});
    EXPECT_EQ(t.error_lines.size(), 5u);
    EXPECT_TRUE(t.errored("link not opened: \"file:///etc/passwd\" is not an http or https"));
}

TEST(ScriptNumbers, OutOfRangeAreRefusedNamingTheLine) {
    auto script = sk::app::load_script(kData + "/huge_waits.txt");
    ASSERT_EQ(script.errors.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(script.errors[size_t(i)].line, i + 1);
    EXPECT_NE(script.errors[1].message.find("\"1e300\" seconds is more than 1000000"),
              std::string::npos);
    ASSERT_EQ(script.commands.size(), 1u) << "the longest wait allowed stays";
    EXPECT_EQ(sk::app::frames_for(*script.commands[0].seconds), 60000000);
}

}  // namespace
