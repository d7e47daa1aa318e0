// The preferences store: persistence, atomic writes, damaged files and unusual keys.

#include "platform/prefs.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log.hpp"

namespace fs = std::filesystem;

namespace {

// Runs sk::Prefs against real files in a throwaway folder, judging what one store wrote by what a
// second store on the same path reads back. Tests of damaged input put the file in place first and
// construct the store afterwards, because they expect the outcome of the load right after
// construction. The log, its list of error lines and the folder are shared by the stores within a
// test, so a test that counts error lines over several loads has to clear the list in between.
class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "sk-prefs-XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer it is given, so it needs the string's own
        // storage, and dir can be taken from templ only after the call. A failure here is fatal,
        // which keeps the test body from running with an empty dir.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
        path = (dir / "prefs.json").string();
        log.quiet = true;
        // Only Error lines are collected, so chatter at other levels cannot upset the tests that
        // count lines. The text is a view, hence the copy into a string.
        log.add_listener([this](sk::LogLevel level, std::string_view text) {
            if (level == sk::LogLevel::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, so cleanup cannot
        // turn a finished test into a failure.
        fs::remove_all(dir, ec);
    }

    void write(const std::string& file, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a store is constructed on the next line.
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        // A directory is iterated in no particular order; sorting lets a test compare the names
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    bool error_names(const std::string& part) const {
        for (auto& e : errors)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
    /// Loads, then checks the file was kept aside with one short error line and that a write
    /// works again.
    void kept_aside_and_writable(const std::string& part) {
        sk::Prefs p(path, &log);
        EXPECT_TRUE(p.values().empty());
        EXPECT_FALSE(p.kept_aside().empty());
        // Exactly one line is expected, so errors must be empty when this helper is called. The
        // fatal check also guards the errors[0] below.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(part), std::string::npos) << errors[0];
        EXPECT_LE(errors[0].size(), 400u);
        p.set_int("ads", 1);
        EXPECT_TRUE(p.last_write_ok());
        // A second, temporary store loads from disk, so the 1 comes from the file and not from the
        // memory of p.
        EXPECT_EQ(sk::Prefs(path, &log).get_int("ads"), 1);
    }

    fs::path dir;
    std::string path;
    sk::Log log;
    std::vector<std::string> errors;
};

/// The smallest files that once broke a launch.
const std::string kBadData = std::string(SK_DATA_DIR) + "/tests/fixtures/bad_data";

TEST(Prefs, MissingKeysReadZero) {
    sk::Prefs p;
    EXPECT_EQ(p.get_int("ads"), 0);
    // get_int gives 0 for a missing key and for a stored 0 alike; has_key is what tells them
    // apart.
    EXPECT_FALSE(p.has_key("ads"));
    p.set_int("ads", 1);
    EXPECT_EQ(p.get_int("ads"), 1);
    EXPECT_TRUE(p.has_key("ads"));
    p.delete_key("ads");
    EXPECT_EQ(p.get_int("ads"), 0);
    EXPECT_FALSE(p.has_key("ads"));
}

TEST_F(PrefsFile, ValuesPersistAcrossRuns) {
    {
        sk::Prefs first(path, &log);
        EXPECT_TRUE(first.values().empty());
        first.set_int("ads", 1);
        first.set_int("ratecount", 7);
        first.set_int("ratecount", 8);
        first.set_int("low", INT32_MIN);
        first.set_int("high", INT32_MAX);
        first.set_int("gone", 3);
        first.delete_key("gone");
    }
    // The inner block has ended the first store by now, so these values can only come from the
    // file.
    sk::Prefs second(path, &log);
    EXPECT_EQ(second.get_int("ads"), 1);
    EXPECT_EQ(second.get_int("ratecount"), 8);
    EXPECT_EQ(second.get_int("low"), INT32_MIN);
    EXPECT_EQ(second.get_int("high"), INT32_MAX);
    EXPECT_FALSE(second.has_key("gone"));
    // Four keys remain: ads, ratecount, low and high. The second write of ratecount replaced the
    // first, and the deleted key takes no entry.
    EXPECT_EQ(second.values().size(), 4u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PrefsFile, AnyKeyTextRoundTrips) {
    // The last key is built with an explicit length of 8 (3 letters, the zero byte, 4 letters);
    // without it the string would end at "nul".
    const std::vector<std::string> keys = {"with space",
                                           "quote\"inside",
                                           "back\\slash",
                                           "ünïcødé 🍰",
                                           "",
                                           "new\nline",
                                           "{\"looks\": \"like json\"}",
                                           "tab\there",
                                           std::string("nul\0byte", 8)};
    {
        sk::Prefs p(path, &log);
        // The values run 1, 12, 23 up to 89: all different and none 0, so a swapped key or a
        // missing one shows up as a wrong number.
        for (size_t i = 0; i < keys.size(); ++i) p.set_int(keys[i], int32_t(i * 11 + 1));
    }
    sk::Prefs again(path, &log);
    ASSERT_EQ(again.values().size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(again.get_int(keys[i]), int32_t(i * 11 + 1)) << "key #" << i;
    EXPECT_TRUE(errors.empty());
}

TEST_F(PrefsFile, OnWriteSeesTheValueAlreadyStored) {
    sk::Prefs p(path, &log);
    std::vector<std::pair<std::string, int32_t>> seen;
    p.on_write = [&](const std::string& key, int32_t value) {
        seen.emplace_back(key, value);
        // The reader is a separate store without a callback of its own. It finds the new value
        // only if the file was replaced before on_write was called.
        sk::Prefs reader(path, &log);  // what a crash right now would leave
        EXPECT_EQ(reader.get_int(key), value);
    };
    p.set_int("ads", 1);
    p.set_int("ads", 0);
    p.set_int("ratecount", 5);
    // A deletion is reported as value 0, which matches what get_int returns for the missing key.
    p.delete_key("ratecount");
    // Deleting a key that was never set changes nothing and must not call on_write, so expected
    // has no fifth entry.
    p.delete_key("never-set");
    std::vector<std::pair<std::string, int32_t>> expected = {
        {"ads", 1}, {"ads", 0}, {"ratecount", 5}, {"ratecount", 0}};
    EXPECT_EQ(seen, expected);
}

TEST_F(PrefsFile, WritesLeaveNoTempFileBehind) {
    sk::Prefs p(path, &log);
    const char* const keys[] = {"k0", "k1", "k2"};
    for (int i = 0; i < 20; ++i) p.set_int(keys[i % 3], i);
    EXPECT_EQ(files(), std::vector<std::string>{"prefs.json"});
    EXPECT_TRUE(p.last_write_ok());
}

TEST_F(PrefsFile, FailedWriteKeepsTheOldFile) {
    sk::Prefs p(path, &log);
    p.set_int("ads", 1);
    const std::string before = read(path);
    // Something in the way of the temp file: the write cannot even start.
    fs::create_directory(path + ".tmp-" + std::to_string(::getpid()));
    p.set_int("ads", 0);
    p.set_int("ratecount", 3);
    EXPECT_FALSE(p.last_write_ok());
    EXPECT_TRUE(error_names(path)) << "the error line names the file";
    EXPECT_EQ(read(path), before);
    EXPECT_EQ(p.get_int("ads"), 0) << "this run still sees what it wrote";
    // A fresh store sees only the file: ads is still 1, and ratecount, set after the temp name was
    // blocked, never reached it.
    sk::Prefs next_run(path, &log);
    EXPECT_EQ(next_run.get_int("ads"), 1);
    EXPECT_FALSE(next_run.has_key("ratecount"));
}

TEST_F(PrefsFile, MissingFolderIsCreatedOnFirstWrite) {
    std::string nested = (dir / "a" / "b" / "prefs.json").string();
    sk::Prefs p(nested, &log);
    p.set_int("ads", 1);
    EXPECT_EQ(sk::Prefs(nested, &log).get_int("ads"), 1);
}

TEST_F(PrefsFile, DamagedFilesAreKeptAsideAndReadEmpty) {
    // The cases cover empty and blank files, a cut-off object, text that is no JSON, valid JSON
    // whose root is not an object, text after the object, and a key with byte 0xFF, which cannot
    // occur in UTF-8.
    const std::vector<std::string> damaged = {"",
                                              "   \n",
                                              "{\"ads\": 1",
                                              "not json",
                                              "[1, 2]",
                                              "42",
                                              "\"ads\"",
                                              "null",
                                              "{\"ads\": 1} trailing",
                                              std::string("{\"a\xff\": 1}")};
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE("case #" + std::to_string(i));
        errors.clear();
        // Each case starts with an empty folder, so a file kept by the case before cannot be
        // mistaken for this one's.
        for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        write(path, damaged[i]);

        sk::Prefs p(path, &log);
        EXPECT_TRUE(p.values().empty());
        ASSERT_FALSE(p.kept_aside().empty());
        EXPECT_EQ(fs::path(p.kept_aside()).parent_path(), dir);
        EXPECT_EQ(read(p.kept_aside()), damaged[i]) << "what was written before is kept";
        // The damaged file is moved away, not copied, so nothing is left at path until the next
        // write.
        EXPECT_FALSE(fs::exists(path));
        EXPECT_TRUE(error_names(path));

        p.set_int("ads", 1);
        EXPECT_EQ(sk::Prefs(path, &log).get_int("ads"), 1);
        EXPECT_EQ(read(p.kept_aside()), damaged[i]) << "a new write leaves the kept file alone";
    }
}

TEST_F(PrefsFile, KeepingAsideNeverOverwritesAnEarlierKeptFile) {
    std::vector<std::string> kept;
    for (int i = 0; i < 3; ++i) {
        write(path, "damage " + std::to_string(i));
        sk::Prefs p(path, &log);
        kept.push_back(p.kept_aside());
    }
    // Had a later round reused a name, an earlier entry would read back a later text, such as
    // "damage 2" for kept[0].
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read(kept[i]), "damage " + std::to_string(i));
}

TEST_F(PrefsFile, BadValuesAreSkippedOneByOne) {
    // "over" and "under" lie one step outside the int32 range that "max" and "min" just fit.
    // "half", "text" and "flag" check that nothing is rounded, parsed from a string or converted
    // from a boolean.
    const std::string text =
        "{\"ads\": 1, \"min\": -2147483648, \"max\": 2147483647, \"over\": 2147483648,"
        " \"under\": -2147483649, \"huge\": 1e30, \"text\": \"1\", \"half\": 1.5,"
        " \"list\": [1], \"flag\": true}";
    write(path, text);
    sk::Prefs p(path, &log);
    std::map<std::string, int32_t> expected = {{"ads", 1}, {"min", INT32_MIN}, {"max", INT32_MAX}};
    EXPECT_EQ(p.values(), expected);
    for (const char* key : {"over", "under", "huge", "text", "half", "list", "flag"})
        EXPECT_TRUE(error_names(std::string("\"") + key + "\"")) << key;
    // The skipped values would be lost by the next write: a copy of the file is kept.
    ASSERT_FALSE(p.kept_aside().empty());
    // The copy holds the whole original text, skipped entries included, while the next write
    // stores just the three good keys.
    EXPECT_EQ(read(p.kept_aside()), text);
    p.set_int("ads", 0);
    sk::Prefs again(path, &log);
    expected["ads"] = 0;
    EXPECT_EQ(again.values(), expected);
}

TEST_F(PrefsFile, DefaultPathFollowsTheDataHome) {
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    const char* old_home = std::getenv("HOME");
    // The values are copied because setenv may invalidate what getenv returned; afterwards the old
    // pointers serve only as null checks.
    std::string saved_xdg = old_xdg ? old_xdg : "", saved_home = old_home ? old_home : "";

    ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    EXPECT_EQ(sk::Prefs::default_path(), (dir / "xdg" / "sunny-kitchen" / "prefs.json").string());
    // Asking for the path is enough to create the folder; no store has been constructed here.
    EXPECT_TRUE(fs::is_directory(dir / "xdg" / "sunny-kitchen"));

    ::setenv("HOME", (dir / "home").c_str(), 1);
    // An empty or relative XDG_DATA_HOME counts as unset, so the path falls back to .local/share
    // under HOME.
    for (const char* xdg : {"", "relative/path"}) {
        ::setenv("XDG_DATA_HOME", xdg, 1);
        EXPECT_EQ(sk::Prefs::default_path(),
                  (dir / "home" / ".local" / "share" / "sunny-kitchen" / "prefs.json").string());
    }
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(sk::Prefs::default_path(),
              (dir / "home" / ".local" / "share" / "sunny-kitchen" / "prefs.json").string());

    // The environment belongs to the whole process, so the old value is put back for later tests.
    // If there was none, the unsetenv above has already restored that state.
    if (old_xdg) ::setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
    if (old_home) ::setenv("HOME", saved_home.c_str(), 1);
}

// --- hostile files: never a crash, never a hang --------------------------------------------

TEST_F(PrefsFile, DeepNestingIsKeptAside) {
    fs::copy_file(kBadData + "/prefs_too_deep.json", path);
    kept_aside_and_writable("nested deeper than 64 levels");
    // As deep as the value that once crashed every launch.
    errors.clear();
    // This replaces the good file left by the first round. The 100,000 nested arrays would exhaust
    // the stack of a parser that recursed without a depth limit.
    std::ofstream(path) << "{\"ads\": " << std::string(100000, '[') << std::string(100000, ']')
                        << "}";
    kept_aside_and_writable("nested deeper than 64 levels");
}

TEST_F(PrefsFile, AFifoIsMovedAsideWithoutBlocking) {
    // Opening a FIFO for reading normally waits until a writer appears, and none ever does here,
    // so a load that simply opened the path would hang.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    kept_aside_and_writable("is not a regular file (a FIFO)");
}

TEST_F(PrefsFile, AFileOverAMegabyteIsKeptAside) {
    // The text is well-formed JSON of 1,048,576 x's and 22 bytes around them, so its size is the
    // only ground for refusing it.
    std::ofstream(path) << "{\"ads\": 1, \"note\": \"" << std::string(1 << 20, 'x') << "\"}";
    kept_aside_and_writable("is damaged (");
}

TEST_F(PrefsFile, ALongValueIsQuotedShort) {
    fs::copy_file(kBadData + "/prefs_long_value.json", path);
    sk::Prefs p(path, &log);
    EXPECT_EQ(p.get_int("ads"), 1);
    ASSERT_EQ(errors.size(), 2u) << "the value skipped, then the copy kept";
    EXPECT_NE(errors[0].find("key \"note\" holds \"xxx"), std::string::npos);
    EXPECT_LE(errors[0].size(), 400u);
}

TEST_F(PrefsFile, TempFilesOfDeadRunsAreRemovedAtStart) {
    // A child that exits at once yields a process id that was real and is now finished. It leaves
    // through _exit, so it runs none of the test program's exit handlers, and waitpid then reaps
    // it; until then the id would still exist as a zombie.
    pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    std::string stale = path + ".tmp-" + std::to_string(dead);
    std::string live = path + ".tmp-1";  // init never goes away
    // The suffix is not a process id, so the file cannot be tied to a dead run and must stay.
    std::string other = path + ".tmp-notes";
    for (auto& f : {stale, live, other}) std::ofstream(f) << "{\"ads\": 5}";
    std::ofstream(path) << "{\"ads\": 2}";
    sk::Prefs p(path, &log);
    // The leftovers say 5 and the real file says 2: a temp file is never taken as the stored data.
    EXPECT_EQ(p.get_int("ads"), 2);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(errors.empty());
}

}  // namespace
