// The headless runner: the script grammar, the trace format, and scripts played on small
// fixture scenes, in process and through the real program.

#include "app/runner.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/script.hpp"
#include "app/trace.hpp"
#include "platform/engine.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;
using sk::app::Command;
using sk::app::Op;
using sk::app::Target;

namespace {

// --- probes the fixture scene binds to ------------------------------------------------------

class RunnerProbe : public sk::Behaviour {
public:
    // Counts the frames in which back_held is true, which is not the length of the hold: the back
    // test expects a key held for 30 frames to add one here, and a second press to add one more.
    void update() override {
        if (sk::input().back_held) ++back_frames;
    }
    // Increments before it logs, so the first click writes "count 1". The tests search for that
    // text and read the frame of its trace line to learn when the click landed.
    void count() { sk::log_debug("count " + std::to_string(++clicks)); }
    void report() { sk::log_debug("back " + std::to_string(back_frames)); }
    // The key holds a space, so the trace text "runner probe 12" is key and value joined by a
    // space, and cannot be split at its first space.
    void remember(int32_t v) { sk::prefs().set_int("runner probe", v); }
    // Only asks for the scene. The swap shows up in the trace one frame later, so a script needs a
    // frames line before it looks at the new objects.
    void go(const std::string& scene) { sk::load_scene(scene); }
    void leave(int32_t code) { sk::quit(code); }
    int clicks = 0, back_frames = 0;
};

/// Follows the pointer with its grab offset while held.
class RunnerDrag : public sk::Behaviour {
public:
    // Keeps the gap between the object and the pointer at the moment of the press, so that the
    // first drag call does not snap the object's origin onto the pointer.
    void press() override { offset = object().position() - pointer_world(); }
    void drag() override {
        // One count for each drag call. A move of 0.5 s at 60 Hz therefore ends as "dropped after
        // 30" when release logs it.
        ++drags;
        object().set_position(pointer_world() + offset);
    }
    void release() override { sk::log_debug("dropped after " + std::to_string(drags)); }
    // Sets z to 0 on both the press and the drag, so the offset carries the object's own z and
    // adding it back leaves the depth unchanged.
    static sk::Vec3 pointer_world() {
        sk::Vec2 p = sk::input().pointer;
        sk::Vec3 w = sk::camera().screen_to_world({p.x, p.y, 0});
        return {w.x, w.y, 0};
    }
    sk::Vec3 offset;
    int drags = 0;
};

/// Records the pointer the engine sees on every frame.
class RunnerWatch : public sk::Behaviour {
public:
    void update() override {
        // The pointer is null until a test sets it, and the class does nothing until then. The
        // vector belongs to the test and has to outlive the frames that are played.
        if (seen) seen->push_back(sk::input().pointer);
    }
    std::vector<sk::Vec2>* seen = nullptr;
};

// The strings are the names that fixtures and `call CLASS.OP` lines go by, so they must stay in
// step with the scripts below. No op called missing_op is bound, since one test relies on that
// call failing.
sk::AutoRegister reg([](sk::Registry& r) {
    r.add<RunnerProbe>("RunnerProbe")
        .op("count", &RunnerProbe::count)
        .op("report", &RunnerProbe::report)
        .op("remember", &RunnerProbe::remember)
        .op("go", &RunnerProbe::go)
        .op("leave", &RunnerProbe::leave);
    r.add<RunnerDrag>("RunnerDrag").needs_collider();
    r.add<RunnerWatch>("RunnerWatch");
});

// --- the script grammar ---------------------------------------------------------------------

Target obj(std::string n) {
    // GoodLines compares targets whole, so the fields a kind does not use must equal what the
    // parser leaves there: zero coordinates for an object, an empty name for a world or pixel
    // point.
    return {Target::Kind::Object, std::move(n), 0, 0};
}
Target world(float x, float y) {
    return {Target::Kind::World, "", x, y};
}
Target px(float x, float y) {
    return {Target::Kind::Pixels, "", x, y};
}

// A script line and the command it must parse to. The line number is left out of the expected
// command because the test passes the same one for each row.
struct GoodLine {
    std::string text;
    Command want;
};

// Sets the op and leaves the other fields at their defaults. GoodLines compares those as well, so
// a parser that fills in a field the line did not mention fails the row.
Command cmd(Op op) {
    Command c;
    c.op = op;
    return c;
}
// An empty optional means that the line gave no duration, which is not the same as 0: "move @bowl"
// expects no value, while "wait 0" expects the value 0.
Command with_target(Op op, Target a, std::optional<double> s = {}) {
    Command c = cmd(op);
    c.a = std::move(a);
    c.seconds = s;
    return c;
}
Command with_name(Op op, std::string name) {
    Command c = cmd(op);
    c.name = std::move(name);
    return c;
}
Command seconds(Op op, std::optional<double> s) {
    Command c = cmd(op);
    c.seconds = s;
    return c;
}

// Commands with more than one field to set are built first, by hand, and the table then pairs each
// with its line.
TEST(ScriptParser, GoodLines) {
    Command frames = cmd(Op::Frames);
    frames.frames = 12;
    Command drag_ab = with_target(Op::Drag, obj("a"));
    drag_ab.b = obj("b");
    Command drag_slow = with_target(Op::Drag, obj("bowl"), 2.0);
    drag_slow.b = world(1, -2.5f);
    Command call_arg = with_name(Op::Call, "SceneFour");
    call_arg.op_name = "bowl_cg";
    call_arg.arg = "bowl2";
    Command call_bare = with_name(Op::Call, "GameManager");
    call_bare.op_name = "next";
    // Copies call_arg and changes only the argument, so the row differs from the unquoted one in
    // nothing but the quoted text with its two spaces.
    Command call_quoted = call_arg;
    call_quoted.arg = "two  words";
    Command gate_right = cmd(Op::Gate), gate_wrong = cmd(Op::Gate);
    gate_right.right = true;

    // The rows fix the finer rules of the grammar. A # starts a comment only at the start of a
    // word, so "click a#b" keeps it. Words after click join into one name, quotes keep inner
    // spaces as written, a backslash escapes a quote, and tabs and a trailing carriage return
    // count as blanks.
    const std::vector<GoodLine> table = {
        {"wait 1.5", seconds(Op::Wait, 1.5)},
        {"  wait 0   # nothing yet", seconds(Op::Wait, 0)},
        {"wait +2", seconds(Op::Wait, 2)},
        {"frames 12", frames},
        {"press @play", with_target(Op::Press, obj("play"))},
        {"press world 1 -2.5", with_target(Op::Press, world(1, -2.5f))},
        {"press px 270 480", with_target(Op::Press, px(270, 480))},
        {"release", cmd(Op::Release)},
        {"move @bowl", with_target(Op::Move, obj("bowl"))},
        {"move world 0 0 0.25", with_target(Op::Move, world(0, 0), 0.25)},
        {"tap @\"LoadingScreen 1\"", with_target(Op::Tap, obj("LoadingScreen 1"))},
        {"tap @\"say \\\"hi\\\"\"", with_target(Op::Tap, obj("say \"hi\""))},
        {"\ttap\t@x\t\r", with_target(Op::Tap, obj("x"))},
        {"drag @a @b", drag_ab},
        {"drag @bowl world 1 -2.5 2", drag_slow},
        {"back", seconds(Op::Back, std::nullopt)},
        {"back 0.5", seconds(Op::Back, 0.5)},
        {"click play button", with_name(Op::Click, "play button")},
        {"click \"a  b\"  # quoted keeps both spaces", with_name(Op::Click, "a  b")},
        {"click a#b", with_name(Op::Click, "a#b")},
        {"call SceneFour.bowl_cg bowl2", call_arg},
        {"call GameManager.next", call_bare},
        {"call SceneFour.bowl_cg \"two  words\"", call_quoted},
        {"inspect Click_Particale", with_name(Op::Inspect, "Click_Particale")},
        {"gate right", gate_right},
        {"gate wrong", gate_wrong},
        {"screenshot shots/menu.png", with_name(Op::Screenshot, "shots/menu.png")},
        {"quit", cmd(Op::Quit)},
        {"key Space", with_name(Op::Key, "Space")},
        {"key Right  # the next piece", with_name(Op::Key, "Right")},
    };
    // The 7 is an arbitrary line number that must come back in the command, as parse_line sees one
    // line and cannot know its place. ASSERT guards the dereferences after it, and a failure there
    // ends the whole test, not just the row.
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        std::string error;
        auto c = sk::app::parse_line(row.text, 7, error);
        ASSERT_TRUE(c.has_value()) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(c->op, row.want.op);
        EXPECT_EQ(c->line, 7);
        EXPECT_EQ(c->a, row.want.a);
        EXPECT_EQ(c->b, row.want.b);
        EXPECT_EQ(c->seconds, row.want.seconds);
        EXPECT_EQ(c->frames, row.want.frames);
        EXPECT_EQ(c->name, row.want.name);
        EXPECT_EQ(c->op_name, row.want.op_name);
        EXPECT_EQ(c->arg, row.want.arg);
        EXPECT_EQ(c->right, row.want.right);
    }
}

TEST(ScriptParser, BlankAndCommentLinesAreSkipped) {
    // No command and an empty error together mean "nothing on this line", which is how a caller
    // tells a blank line from a bad one. Starting with "stale" shows that parse_line clears the
    // error itself and does not merely leave it alone.
    for (const char* line : {"", "   ", "\t\r", "# a comment", "   # indented comment", "#"}) {
        std::string error = "stale";
        EXPECT_FALSE(sk::app::parse_line(line, 1, error).has_value()) << line;
        EXPECT_EQ(error, "") << line;
    }
}

TEST(ScriptParser, BadLinesSayWhy) {
    // The second string is a fragment that the message must contain, so wording around it may
    // change freely. Commands and key names are case-sensitive, and a quoted word is not accepted
    // as a command. After two drag targets the next word is read as seconds, which is why "@c" is
    // reported as not a number.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"jump 3", "unknown command \"jump\""},
        {"WAIT 1", "unknown command \"WAIT\""},
        {"\"wait\" 1", "quoted"},
        {"wait", "wait needs SECONDS"},
        {"wait soon", "\"soon\" is not a number"},
        {"wait -1", "negative"},
        {"wait nan", "not a number"},
        {"wait inf", "not a number"},
        {"wait 1 2", "unexpected \"2\""},
        {"frames", "frames needs N"},
        {"frames 1.5", "whole number"},
        {"frames -3", "whole number"},
        {"press", "needs a target"},
        {"press bowl", "\"bowl\" is not a target"},
        {"press @", "empty object name"},
        {"press world 1", "needs Y"},
        {"press px a 2", "\"a\" is not a number"},
        {"release now", "unexpected \"now\""},
        {"move", "needs a target"},
        {"move @a soon", "\"soon\" is not a number"},
        {"tap @\"open", "unterminated quote"},
        {"tap @\"a\"b", "closing quote"},
        {"drag @a", "needs a target"},
        {"drag @a @b @c", "\"@c\" is not a number"},
        {"back -1", "negative"},
        {"back 1 2", "unexpected"},
        {"click", "click needs NAME"},
        {"click   # only a comment", "click needs NAME"},
        {"inspect", "inspect needs NAME"},
        {"screenshot", "screenshot needs FILE"},
        {"call", "call needs CLASS.OP"},
        {"call Foo", "\"Foo\" is not CLASS.OP"},
        {"call .op", "is not CLASS.OP"},
        {"call Foo.", "is not CLASS.OP"},
        {"gate", "right or wrong"},
        {"gate maybe", "neither right nor wrong"},
        {"gate right now", "unexpected \"now\""},
        {"quit 3", "unexpected \"3\""},
        {"key", "key needs NAME"},
        {"key space", "\"space\" is not Space, Return"},
        {"key Tab", "is not Space"},
        {"key Space Space", "unexpected \"Space\""},
    };
    for (const auto& [line, why] : table) {
        SCOPED_TRACE(line);
        std::string error;
        // Rejecting the line is not enough: the reason is checked too, so a line refused on other
        // grounds than the row names still fails.
        EXPECT_FALSE(sk::app::parse_line(line, 3, error).has_value());
        EXPECT_NE(error.find(why), std::string::npos) << "error: " << error;
    }
}

TEST(ScriptParser, WholeScriptKeepsGoodLinesAndNumbersTheBadOnes) {
    auto s = sk::app::parse_script(
        "# a recipe\r\n"
        "tap @play\r\n"
        "\n"
        "wiggle @bowl\n"
        "wait 1\n"
        "frames x\n"
        "quit");
    // The sizes are asserted before the elements are indexed, since reading past the end of either
    // vector would be undefined.
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.commands[0].op, Op::Tap);
    EXPECT_EQ(s.commands[0].line, 2);
    EXPECT_EQ(s.commands[1].op, Op::Wait);
    EXPECT_EQ(s.commands[1].line, 5);
    EXPECT_EQ(s.commands[2].op, Op::Quit);
    EXPECT_EQ(s.commands[2].line, 7);
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_EQ(s.errors[0].line, 4);
    EXPECT_EQ(s.errors[1].line, 6);
}

TEST(ScriptParser, DurationsInFrames) {
    // Durations round up to whole frames and negative ones give 0. For example 0.02 s is 1.2
    // frames and becomes 2, and 0.001 s still takes 1, yet 1.0 / 60 must stay at 1 and not be
    // pushed to 2 by floating-point error.
    const std::vector<std::pair<double, int64_t>> table = {
        {0, 0}, {-1, 0}, {1.0 / 60, 1}, {0.001, 1}, {0.5, 30}, {1.5, 90}, {5, 300}, {0.02, 2}};
    for (auto [s, n] : table) EXPECT_EQ(sk::app::frames_for(s), n) << s;
}

// --- the trace line -------------------------------------------------------------------------

TEST(TraceLine, FrameTimeKindText) {
    EXPECT_EQ(sk::app::format_trace_line(0, 0.0, "scene", "LoadingScreen 1"),
              "0 0.000 scene LoadingScreen 1");
    EXPECT_EQ(sk::app::format_trace_line(300, 5.0000001, "pref", "ads 1"), "300 5.000 pref ads 1");
    // 7 / 60 is 0.11666..., which rounds to 0.117. The time is written with three decimals
    // whatever its value.
    EXPECT_EQ(sk::app::format_trace_line(7, 7 / 60.0, "log", "rect find"), "7 0.117 log rect find");
    // With empty text the line ends after the kind, without a trailing space. The pattern in split
    // accepts this shape too.
    EXPECT_EQ(sk::app::format_trace_line(12, 0.2, "quit", ""), "12 0.200 quit");
    // A newline in the text is written as a backslash and an n, and the carriage return is
    // dropped, so one event stays one line and the file can be read line by line.
    EXPECT_EQ(sk::app::format_trace_line(1, 1 / 60.0, "error", "two\nlines\r\n"),
              "1 0.017 error two\\nlines\\n");
}

// --- the command line -----------------------------------------------------------------------

TEST(CommandLine, FlagsAndTheirValues) {
    // The same options object goes through each call below, so the checks after a later call also
    // show which values the earlier calls left behind.
    sk::app::Options o;
    std::string error;
    // Values may follow as the next argument or after an equals sign; --trace=t.txt covers the
    // second form among the first.
    ASSERT_EQ(sk::app::parse_args({"--headless", "--script", "a.script", "--trace=t.txt", "--prefs",
                                   "p.json", "--settings", "s.json", "--scene", "LoadingScreen 1",
                                   "--seed", "42", "--screenshots", "shots", "--data", "d"},
                                  o, error),
              sk::app::ParseStatus::Ok)
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "a.script");
    EXPECT_EQ(o.trace, "t.txt");
    EXPECT_EQ(o.prefs, "p.json");
    EXPECT_EQ(o.settings, "s.json");
    EXPECT_EQ(o.scene, "LoadingScreen 1");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.screenshots, "shots");
    EXPECT_EQ(sk::app::data_dir(o), "d");
    // No --size was given, so these are the default width and height.
    EXPECT_EQ(o.width, 540);
    EXPECT_EQ(o.height, 960);

    ASSERT_EQ(sk::app::parse_args({"--headless", "--script", "a", "--size", "768x1024"}, o, error),
              sk::app::ParseStatus::Ok)
        << error;
    EXPECT_EQ(o.width, 768);
    EXPECT_EQ(o.height, 1024);

    ASSERT_EQ(sk::app::parse_args({"--fullscreen"}, o, error), sk::app::ParseStatus::Ok);
    EXPECT_TRUE(o.fullscreen);
    // The call before this one set headless, so false here shows that parse_args starts from fresh
    // options and does not add to what it is given.
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.verbose);
    ASSERT_EQ(sk::app::parse_args({"--verbose", "--locale=pt_BR"}, o, error),
              sk::app::ParseStatus::Ok);
    EXPECT_TRUE(o.verbose);
    EXPECT_EQ(o.locale, "pt_BR");
    EXPECT_TRUE(o.cache.empty());
    EXPECT_FALSE(o.no_prefetch);
    ASSERT_EQ(sk::app::parse_args({"--cache", "art", "--no-prefetch"}, o, error),
              sk::app::ParseStatus::Ok)
        << error;
    EXPECT_EQ(o.cache, "art");
    EXPECT_TRUE(o.no_prefetch);
    EXPECT_EQ(sk::app::parse_args({"--help"}, o, error), sk::app::ParseStatus::Help);

    // Some rows are wrong by combination, not by spelling: --headless needs a script, while
    // --script, --trace and --size need --headless. A switch such as --verbose takes no value, the
    // seed 99999999999 is above the 32-bit limit of 4294967295, and a width of 10 is refused
    // although it is a number.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--headless"},
        {"--headless", "--script"},
        {"--script", "a.script"},
        {"--trace", "t.txt"},
        {"--verbose=1"},
        {"--no-prefetch=1"},
        {"--cache"},
        {"--cache="},
        {"--seed", "x"},
        {"--seed", "-1"},
        {"--seed", "99999999999"},
        {"--headless=1", "--script", "a"},
        {"--headless", "--script", "a", "--size", "768"},
        {"--headless", "--script", "a", "--size", "768x"},
        {"--headless", "--script", "a", "--size", "10x1024"},
        {"--headless", "--script", "a", "--size", "768x1024px"},
        {"--size", "768x1024"},
        {"--locale", "C"},
        {"--locale", "../de"},
        {"positional"},
    };
    for (const auto& args : bad) {
        // Cleared for each row, so that a message left by the previous row cannot satisfy the
        // check that this one explains itself.
        error.clear();
        EXPECT_EQ(sk::app::parse_args(args, o, error), sk::app::ParseStatus::Error) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(CommandLine, TheDataFolderFirstFound) {
    // An installed tree (PREFIX/bin beside PREFIX/share/sunny-kitchen), a build folder with no
    // data beside it, and a prefix whose data folder lacks the build order.
    const fs::path tmp = fs::temp_directory_path() / ("sk-data-" + std::to_string(::getpid()));
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's trees.
    fs::create_directories(tmp / "usr/bin");
    fs::create_directories(tmp / "usr/share/sunny-kitchen/scenes");
    // The temporary stream closes at the end of the statement, so the file is on disk before
    // data_dir looks for it. Its presence sets this tree apart from the "odd" one, which has the
    // same folders without the file.
    std::ofstream(tmp / "usr/share/sunny-kitchen/scenes/build.json") << "{}";
    fs::create_directories(tmp / "build");
    fs::create_directories(tmp / "odd/bin");
    fs::create_directories(tmp / "odd/share/sunny-kitchen/scenes");
    const std::string installed = (tmp / "usr/share/sunny-kitchen").string();
    const std::string source = SK_DATA_DIR;

    struct Case {
        const char* what;
        std::string flag;
        // Null stands for a variable that is not set and "" for one set to nothing. The table
        // expects both to fall through to the next place.
        const char* env;
        fs::path program;
        std::string want;
    };
    // The order is flag, variable, data beside the program, then the source tree. The first two
    // are returned as given without a look at the disk: "d" and "e" are not created here and still
    // win over the installed tree, which is.
    const Case cases[] = {
        {"the flag first", "d", "e", tmp / "usr/bin/sunny-kitchen", "d"},
        {"then the variable", "", "e", tmp / "usr/bin/sunny-kitchen", "e"},
        {"an empty variable is unset", "", "", tmp / "usr/bin/sunny-kitchen", installed},
        {"the data beside an installed program", "", nullptr, tmp / "usr/bin/sunny-kitchen",
         installed},
        {"a build folder plays from the source tree", "", nullptr, tmp / "build/sunny-kitchen",
         source},
        {"data without its build order is not the data", "", nullptr, tmp / "odd/bin/sunny-kitchen",
         source},
        {"no program path", "", nullptr, fs::path(), source},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sk::app::data_dir(c.flag, c.env, c.program), c.want) << c.what;
    fs::remove_all(tmp);
}

// --- the runner on a fixture scene ----------------------------------------------------------

struct TraceLine {
    // Stays at -1 when a line does not match or a search finds nothing. Real frames start at 0, so
    // the value cannot be confused with one.
    int64_t frame = -1;
    std::string time, kind, text;
};

TraceLine split(const std::string& line) {
    // Static, so the pattern is compiled once and not for each line. The last group is optional
    // because a kind with no text ends the line; the text is then an empty string.
    static const std::regex re(R"(^(\d+) (\d+\.\d{3}) ([a-z]+)(?: (.*))?$)");
    std::smatch m;
    TraceLine t;
    if (std::regex_match(line, m, re)) {
        t.frame = std::stoll(m[1]);
        t.time = m[2];
        t.kind = m[3];
        t.text = m[4];
    }
    return t;
}

class RunnerOnFixture : public ::testing::Test {
protected:
    // The order matters. The runner is built before the scene loads, so that its trace callback is
    // in place to catch the load, and "scene runner_probe" is the first line of each test's trace.
    // A failed load is a fatal failure in SetUp, so the test body does not run.
    void SetUp() override {
        sk::app::use_dummy_drivers();
        runner = std::make_unique<sk::app::Runner>(
            te.e, [this](const std::string& l) { lines.push_back(l); }, options);
        ASSERT_TRUE(te.load("fixtures/runner_probe.json"));
    }

    // May be called more than once in a test. Frames and trace lines carry on from the previous
    // call, so later expectations include what came before: two drags of 32 frames end at frame
    // 64.
    int play(const std::string& script) { return runner->run(sk::app::parse_script(script)); }

    // Parses the trace anew on each call and keeps the order of the lines, so results can be
    // compared by index.
    std::vector<TraceLine> of_kind(const std::string& kind) const {
        std::vector<TraceLine> out;
        for (auto& l : lines)
            if (auto t = split(l); t.kind == kind) out.push_back(t);
        return out;
    }
    /// The first trace line of that kind and text, or one with frame -1.
    TraceLine find(const std::string& kind, const std::string& text) const {
        // Text must match in full. Comparing the returned frame with a number fails when the line
        // is missing, and comparing it with -1 asserts that the line never came.
        for (auto& t : of_kind(kind))
            if (t.text == text) return t;
        return {};
    }
    // Looks for part of the text, unlike find, so a test can check the line number and cause
    // without fixing the whole message.
    bool has_error(const std::string& part) const {
        for (auto& t : of_kind("error"))
            if (t.text.find(part) != std::string::npos) return true;
        return false;
    }
    std::string dump() const {
        std::string s;
        for (auto& l : lines) s += l + "\n";
        return s;
    }

    sk::test::TestEngine te;
    sk::app::RunnerOptions options;
    // Declared after te, so it is destroyed before the engine it was built on.
    std::unique_ptr<sk::app::Runner> runner;
    std::vector<std::string> lines;
};

TEST_F(RunnerOnFixture, EveryLineIsFrameTimeKindText) {
    // Chosen to write several kinds of line, among them scene, log, pref, error, inspect and quit,
    // with frames passing in between so that the times differ.
    play("tap @play\nwait 1\ncall RunnerProbe.remember 4\ntap @nowhere\ninspect mark\nquit");
    ASSERT_GE(lines.size(), 6u) << dump();
    const std::set<std::string> kinds = {"scene", "log",    "error", "pref", "url",    "ad",
                                         "sound", "dialog", "gate",  "quit", "inspect"};
    int64_t last_frame = 0;
    for (auto& l : lines) {
        TraceLine t = split(l);
        ASSERT_GE(t.frame, 0) << "not a trace line: " << l;
        EXPECT_TRUE(kinds.count(t.kind)) << l;
        char want[32];
        // Works the time out again from the frame number, so a clock that followed real time would
        // fail: frame 62 must read 1.033.
        std::snprintf(want, sizeof want, "%.3f", double(t.frame) / 60.0);
        EXPECT_EQ(t.time, want) << "fixed 60 Hz: " << l;
        EXPECT_GE(t.frame, last_frame) << "frames never go back: " << l;
        last_frame = t.frame;
    }
    EXPECT_EQ(split(lines.front()).kind, "scene");
    EXPECT_EQ(split(lines.front()).text, "runner_probe");
    EXPECT_EQ(split(lines.back()).kind, "quit");
    EXPECT_EQ(split(lines.back()).text, "0");
}

TEST_F(RunnerOnFixture, TapOnAButtonCallsItsOp) {
    play("tap @play\nclick play\nframes 1");
    // tap: down in frame 1, up (and the click) in frame 2; click: frames 3 and 4.
    EXPECT_EQ(find("log", "count 1").frame, 2) << dump();
    EXPECT_EQ(find("log", "count 2").frame, 4) << dump();
    // Two frames for the tap, two for the click and one for the frames line make 5.
    EXPECT_EQ(te.e.frame_count(), 5);
    EXPECT_FALSE(runner->pointer_held());
}

TEST_F(RunnerOnFixture, PressAndReleaseAreSeparateFrames) {
    play("press @play\nframes 3\nrelease");
    // The press runs frame 1, the wait frames 2 to 4, and the release frame 5, where the click
    // lands.
    EXPECT_EQ(find("log", "count 1").frame, 5) << dump();
    play("press world 2.9 -4.9\nrelease");  // off the button: no click
    // Still one line, which is the click from the first script. The callback has kept both
    // scripts' lines.
    EXPECT_EQ(of_kind("log").size(), 1u) << dump();
}

TEST_F(RunnerOnFixture, DragMovesTheObjectWithThePointer) {
    play("drag @block world 1 -1 0.5\ninspect block");
    // Press (1 frame), 30 frames of moving while held, release (1 frame).
    EXPECT_EQ(te.e.frame_count(), 32);
    EXPECT_NE(find("log", "dropped after 30").frame, -1) << dump();
    // The inspect line carries frame 32, the same as the end of the drag, because inspecting runs
    // no frame. The object lands exactly on the target since the press took it at its own
    // position, leaving no offset.
    EXPECT_EQ(find("inspect", "block pos=1,-1,0 rot=0,0,0 scale=1,1,1 active=1 collider=1").frame,
              32)
        << dump();

    play("drag world -2 -4 @mark");  // default 0.5 s, on empty ground: nothing moves
    // Another 1 + 30 + 1 frames on top of the first 32. A drag without a duration takes as long as
    // the 0.5 s one above.
    EXPECT_EQ(te.e.frame_count(), 64);
    // Compared with a tolerance, as the position went from world to screen and back in floating
    // point.
    EXPECT_NEAR(te.obj("block").position().x, 1, 1e-4);
    EXPECT_NEAR(te.obj("block").position().y, -1, 1e-4);
}

TEST_F(RunnerOnFixture, InspectWritesOnlyTheFieldsTheObjectHas) {
    // The five objects differ in what they carry, and a field is left out when its part is
    // missing: "mark" has no sprite, collider or button and ends after active. The inactive
    // "hidden" is still found here, although a tap on it is refused.
    play("inspect play\ninspect locked\ninspect mark\ninspect hidden\ninspect nobody");
    const std::vector<std::string> want = {
        "play pos=0,-2,0 rot=0,0,0 scale=1,1,1 active=1 sprite=play alpha=1 order=5 collider=1 "
        "button=1",
        "locked pos=2,3,0 rot=0,0,0 scale=1,1,1 active=1 sprite=play alpha=0.5 order=0 collider=1 "
        "button=0",
        "mark pos=1,1,0 rot=0,0,30 scale=2,2,1 active=1",
        "hidden pos=0,4,0 rot=0,0,0 scale=1,1,1 active=0 collider=0",
    };
    auto got = of_kind("inspect");
    // One line fewer than the script has, because the unknown object writes an error in place of
    // an inspect line. Asserted first so that the index below stays in range.
    ASSERT_EQ(got.size(), want.size()) << dump();
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i].text, want[i]);
    EXPECT_TRUE(has_error("line 5: inspect: no object \"nobody\"")) << dump();
}

TEST_F(RunnerOnFixture, LinesThatCannotBeCarriedOutWriteErrorsAndTheRunGoesOn) {
    // Eight lines that fail for different reasons, then one that works. The position of each line
    // is its number in the errors expected below, so a line added in the middle shifts them.
    play(
        "click locked\n"
        "click nobody\n"
        "tap @hidden\n"
        "click mark\n"
        "drag @block @nobody\n"
        "call RunnerProbe.missing_op\n"
        "call NoSuchClass.count\n"
        "gate right\n"
        "click play\n");
    EXPECT_TRUE(has_error("line 1: click: the button \"locked\" is disabled")) << dump();
    EXPECT_TRUE(has_error("line 2: click: no active object \"nobody\"")) << dump();
    EXPECT_TRUE(has_error("line 3: tap: no active object \"hidden\"")) << dump();
    EXPECT_TRUE(has_error("line 4: click: \"mark\" is not a button")) << dump();
    EXPECT_TRUE(has_error("line 5: drag: no active object \"nobody\"")) << dump();
    EXPECT_TRUE(has_error("line 6: call: cannot call RunnerProbe.missing_op")) << dump();
    EXPECT_TRUE(has_error("line 7: call: cannot call NoSuchClass.count")) << dump();
    EXPECT_TRUE(has_error("line 8: gate: ")) << dump();
    // None of the failed lines ran a frame or moved anything; the last line still clicks.
    EXPECT_EQ(find("log", "count 1").frame, 2) << dump();
    // The block's place in the fixture. The drag had a good start and a bad end, so both targets
    // must be resolved before the press goes down.
    EXPECT_EQ(te.obj("block").position(), sk::Vec3(-1.5f, 2, 0));
}

TEST_F(RunnerOnFixture, SyntaxErrorsComeFirstWithTheirLineNumbers) {
    play("tap @play\nhop @play\nframes two\nclick play");
    auto errors = of_kind("error");
    ASSERT_EQ(errors.size(), 2u) << dump();
    // Frame 0 although the bad lines stand after a tap: the script is parsed as a whole, and its
    // errors are written before the first command runs.
    EXPECT_EQ(errors[0].frame, 0);
    EXPECT_EQ(errors[0].text, "line 2: unknown command \"hop\"");
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(errors[1].text.rfind("line 3: ", 0), 0u) << errors[1].text;
    // The tap takes frames 1 and 2 and the click takes 3 and 4. The bad lines between them use no
    // frames.
    EXPECT_EQ(find("log", "count 2").frame, 4) << "the good lines still run";
}

TEST_F(RunnerOnFixture, WaitsCountFramesAt60HzAndAHeldBackKeyActsOnce) {
    // The "frames 1" after the long hold gives the key a frame in which it is up, so that the next
    // back counts as a new press. A bare back holds for one frame.
    play(
        "wait 1.5\nframes 3\nback 0.5\nframes 1\ncall RunnerProbe.report\nback\ncall "
        "RunnerProbe.report\nwait 0");
    // 1.5 s is 90 frames, then 3, then 0.5 s is 30, then 1, then 1 for the bare back. The calls
    // and "wait 0" add none, which makes 125.
    EXPECT_EQ(te.e.frame_count(), 90 + 3 + 30 + 1 + 1);
    // Held for 30 frames, then for one: two presses, one Back frame each.
    EXPECT_NE(find("log", "back 1").frame, -1) << dump();
    EXPECT_NE(find("log", "back 2").frame, -1) << dump();
}

TEST_F(RunnerOnFixture, MoveGlidesInStraightSteps) {
    std::vector<sk::Vec2> seen;
    // Added to an object of the fixture so that it is updated once a frame. The tests below can
    // then read the pointer's path frame by frame.
    te.obj("mark").add<RunnerWatch>()->seen = &seen;
    play("move px 0 0\nmove px 300 -60 0.1\nmove world 0 0");
    ASSERT_EQ(seen.size(), 1u + 6u + 1u) << "one frame, six frames, one frame";
    EXPECT_EQ(seen[0], sk::Vec2(0, 0));
    // 0.1 s is 6 frames and the way is (300, -60), so each frame adds (50, -10). The last step
    // lands on the target itself, and the negative y shows that the pointer is not held to the
    // screen.
    for (int k = 1; k <= 6; ++k) {
        EXPECT_NEAR(seen[size_t(k)].x, 50.0f * float(k), 1e-3f) << k;
        EXPECT_NEAR(seen[size_t(k)].y, -10.0f * float(k), 1e-3f) << k;
    }
    // The last move names a world point, so the expected pointer is that point as the camera
    // projects it. The check is exact, which needs the runner to make the same conversion.
    sk::Vec3 centre = te.e.camera.world_to_screen({0, 0, 0});
    EXPECT_EQ(seen[7], sk::Vec2(centre.x, centre.y));
    // A move changes only where the pointer is; it does not press.
    EXPECT_FALSE(runner->pointer_held());
}

TEST_F(RunnerOnFixture, PrefWritesAndQuitCodes) {
    int code =
        play("call RunnerProbe.remember 12\ncall RunnerProbe.leave 3\nframes 10\nclick play");
    EXPECT_EQ(code, 3);
    // Ops run between frames, so the write and the quit both carry frame 0, and the write is
    // traced before the quit stops the run.
    EXPECT_EQ(find("pref", "runner probe 12").frame, 0) << dump();
    EXPECT_EQ(find("quit", "3").frame, 0) << dump();
    // The quit comes from inside an op, and the rest of the script, ten frames and a click, is
    // dropped at once.
    EXPECT_EQ(te.e.frame_count(), 0) << "nothing runs after the game quits";
    EXPECT_EQ(find("log", "count 1").frame, -1);
    EXPECT_TRUE(runner->stopped());
}

TEST_F(RunnerOnFixture, QuitStopsTheScriptWithCodeZero) {
    EXPECT_EQ(play("frames 2\nquit\nclick play"), 0);
    // A quit line takes no frame of its own, so its trace line bears the number of the last frame
    // that ran.
    EXPECT_EQ(te.e.frame_count(), 2);
    EXPECT_EQ(find("quit", "0").frame, 2) << dump();
    EXPECT_EQ(find("log", "count 1").frame, -1);
}

TEST_F(RunnerOnFixture, SceneLoadsAreTracedWhenTheyTakeEffect) {
    play("call RunnerProbe.go fixtures/runner_plain.json\nframes 1\ninspect sign");
    // The call is made at frame 0 and the scene line comes at frame 1, as the load waits for the
    // next frame. Without "frames 1" the inspect line would still look in the old scene.
    EXPECT_EQ(find("scene", "runner_plain").frame, 1) << dump();
    EXPECT_NE(find("inspect",
                   "sign pos=0.5,1.25,0 rot=0,0,0 scale=1.5,1.5,1 active=1 "
                   "sprite=play alpha=1 order=2")
                  .frame,
              -1)
        << dump();
}

// --- screenshots ----------------------------------------------------------------------------

class RunnerScreenshots : public RunnerOnFixture {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "sk-shots-XXXXXX").string();
        // mkdtemp replaces the six X in place and so needs a writable buffer, which data() gives.
        // The finished path is then copied to dir.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
        // Must be set before the base SetUp, because that is where the runner is built from these
        // options.
        options.screenshots_dir = (dir / "shots").string();
        RunnerOnFixture::SetUp();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Bytes 1 to 3 of a PNG file spell "PNG". A missing file, or one shorter than 8 bytes, leaves
    // the stream in a failed state and gives false.
    static bool is_png(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        char sig[8] = {};
        in.read(sig, 8);
        return in && std::string(sig + 1, 3) == "PNG";
    }
    fs::path dir;
};

TEST_F(RunnerScreenshots, NewScenesAndScreenshotLinesWritePngs) {
    // A relative name lands under the screenshots folder, with its subfolder made on the way,
    // while an absolute path is used as it stands. The 001 and 002 pictures come from the scenes
    // themselves and not from a script line.
    play(
        "frames 2\nscreenshot menu/first.png\ncall RunnerProbe.go fixtures/runner_plain.json\n"
        "frames 3\nscreenshot " +
        (dir / "absolute.png").string());
    EXPECT_TRUE(is_png(dir / "shots" / "001-runner_probe.png")) << dump();
    EXPECT_TRUE(is_png(dir / "shots" / "002-runner_plain.png")) << dump();
    EXPECT_TRUE(is_png(dir / "shots" / "menu" / "first.png")) << dump();
    EXPECT_TRUE(is_png(dir / "absolute.png")) << dump();
    EXPECT_FALSE(has_error("screenshot")) << dump();
    int shots = 0;
    // Adds 1 for each regular file directly in the folder. "menu" is a directory and adds 0, so
    // only the two scene pictures count, even though five frames were asked for.
    for (auto& e : fs::directory_iterator(dir / "shots")) shots += e.is_regular_file();
    EXPECT_EQ(shots, 2) << "one picture per scene, not per frame";
}

// --- the real program -----------------------------------------------------------------------

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "sk-run-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Goes through the shell, with SDL's dummy drivers set so that no screen or sound device is
    // needed. Standard error goes to a file that each run overwrites, so it has to be read before
    // the next run.
    int run(const std::string& args) {
        std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + SK_BINARY +
                          "' " + args + " 2>" + (dir / "stderr.txt").string();
        int status = std::system(cmd.c_str());
        // The status from system() is packed and must be unpacked before it is compared. -1 stands
        // for a shell that did not end by exiting, and no real exit code can equal it.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void write(const std::string& name, const std::string& text) {
        // The stream is a temporary and closes at the end of the statement, so the text is
        // complete on disk before the program starts.
        std::ofstream(dir / name) << text;
    }
    std::vector<std::string> read_lines(const std::string& name) {
        // A file that does not exist gives an empty list and no failure, so callers have to check
        // for the lines they expect.
        std::ifstream in(dir / name);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // Quotes the path for the shell command that run builds. Code that opens the file directly
    // uses dir / name, without the quotes.
    std::string p(const std::string& name) { return "'" + (dir / name).string() + "'"; }
    fs::path dir;
};

TEST_F(Program, HeadlessRunWritesTheTrace) {
    write("play.script",
          "# the plain fixture\n"
          "inspect sign\n"
          "frames 2\n"
          "click closed\n"
          "tap @nobody\n"
          "wait 0.5\n"
          "inspect spot\n"
          "quit\n");
    // The prefs file lies in the test's own folder, so one test's saved values do not reach
    // another.
    int code = run("--headless --scene fixtures/runner_plain.json --script " + p("play.script") +
                   " --trace " + p("trace.txt") + " --prefs " + p("prefs.json"));
    EXPECT_EQ(code, 0);
    auto trace = read_lines("trace.txt");
    // "frames 2" gives frame 2 at 2 / 60 = 0.033, and "wait 0.5" adds 30 for frame 32 at 0.533.
    // The two failed lines pass no time, so they share a frame.
    const std::vector<std::string> want = {
        "0 0.000 scene runner_plain",
        "0 0.000 inspect sign pos=0.5,1.25,0 rot=0,0,0 scale=1.5,1.5,1 active=1 sprite=play "
        "alpha=1 order=2",
        "2 0.033 error line 4: click: the button \"closed\" is disabled",
        "2 0.033 error line 5: tap: no active object \"nobody\"",
        "32 0.533 inspect spot pos=-1,-1,0 rot=0,0,0 scale=1,1,1 active=1",
        "32 0.533 quit 0",
    };
    // Other lines (the game's own log) may sit between these; these come in this order.
    size_t at = 0;
    // Moves on to the next wanted line only when the current one is met, so lines in between are
    // passed over but a wrong order leaves at short of the end.
    for (auto& l : trace)
        if (at < want.size() && l == want[at]) ++at;
    // The message is built only on failure. It names the first wanted line that was not met, and
    // the size check keeps want[at] in range.
    EXPECT_EQ(at, want.size()) << "missing: " << (at < want.size() ? want[at] : "") << "\ntrace:\n"
                               << [&] {
                                      std::string s;
                                      for (auto& l : trace) s += l + "\n";
                                      return s;
                                  }();
}

TEST_F(Program, SizeSetsTheScreenOfAHeadlessRun) {
    // A tablet's screen: the pictures come out at that size.
    write("shot.script", "screenshot tablet.png\nquit\n");
    ASSERT_EQ(run("--headless --size 768x1024 --scene fixtures/runner_plain.json --script " +
                  p("shot.script") + " --trace " + p("trace.txt") + " --prefs " + p("prefs.json") +
                  " --screenshots " + p("shots")),
              0);
    std::ifstream png(dir / "shots" / "tablet.png", std::ios::binary);
    unsigned char head[24] = {};
    png.read(reinterpret_cast<char*>(head), sizeof head);
    // PNG stores numbers with the highest byte first. Each byte is widened to 32 bits before the
    // shift; 768, for example, is stored as 0, 0, 3, 0 and comes out as 3 << 8.
    auto be32 = [&](int at) {
        return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 |
               uint32_t(head[at + 2]) << 8 | uint32_t(head[at + 3]);
    };
    // The header starts with 8 bytes of signature, then 4 of length and 4 of type, so the width
    // begins at byte 16 and the height at byte 20. Reading 24 bytes covers both.
    EXPECT_EQ(be32(16), 768u) << "width in the PNG header";
    EXPECT_EQ(be32(20), 1024u) << "height in the PNG header";
    for (auto& l : read_lines("trace.txt")) EXPECT_EQ(split(l).kind == "error", false) << l;
}

TEST_F(Program, ExitCodesForBadStarts) {
    write("empty.script", "");
    // An empty script is a valid run: it ends by itself with code 0, without a quit line.
    EXPECT_EQ(run("--headless --scene fixtures/runner_plain.json --script " + p("empty.script") +
                  " --trace " + p("t1.txt") + " --prefs " + p("prefs.json")),
              0);
    // A scene that will not load gives code 1, while a command line that cannot be parsed gives 2
    // below, so a caller can tell the two apart.
    EXPECT_EQ(run("--headless --scene fixtures/no_such_scene.json --script " + p("empty.script") +
                  " --trace " + p("t2.txt") + " --prefs " + p("prefs.json")),
              1);
    bool named = false;
    for (auto& l : read_lines("t2.txt"))
        named |= split(l).kind == "error" && l.find("no_such_scene") != std::string::npos;
    EXPECT_TRUE(named) << "the scene that did not load is named in the trace";
    EXPECT_EQ(run("--headless --script"), 2);
    EXPECT_EQ(run("--no-such-flag"), 2);
    // A script that cannot be read does not change the exit code. The run ends with 0 and the
    // failure shows only in the trace, so callers must look there too.
    EXPECT_EQ(run("--headless --scene fixtures/runner_plain.json --script " + p("missing.script") +
                  " --trace " + p("t3.txt") + " --prefs " + p("prefs.json")),
              0);
    auto t3 = read_lines("t3.txt");
    bool said = false;
    // Matches across the kind and the start of the text, so the message must be an error line and
    // not, say, a log line that quotes it.
    for (auto& l : t3) said |= l.find("error cannot read script") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST_F(Program, WithoutADisplayTheWindowSaysSoInOneLine) {
    // No driver asked for and no display: the window would run unseen on a fallback driver.
    // (Should it open one after all, the timeout ends it.)
    const std::string cmd =
        "timeout 30 env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY= "
        "SDL_AUDIODRIVER=dummy '" +
        std::string(SK_BINARY) + "' --prefs " + p("prefs.json") + " 2>" +
        (dir / "stderr.txt").string();
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // The timeout command also exits with a non-zero code when it has to stop the program, so this
    // check alone does not prove a refusal. The single line on standard error does.
    EXPECT_NE(WEXITSTATUS(status), 0);
    const auto lines = read_lines("stderr.txt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no display"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("--headless"), std::string::npos) << lines[0];
    // The refusal comes before the prefs are written, so a failed start leaves no file behind.
    EXPECT_FALSE(fs::exists(dir / "prefs.json")) << "nothing ran";
}

}  // namespace
