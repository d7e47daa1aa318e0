#pragma once
// The headless runner's script: one command a line, '#' starts a comment, blank lines are
// skipped. The grammar (README.md, "Script") is a public interface: keep it stable.
//
//   wait SECONDS | frames N | press T | release | move T [SECONDS] | tap T | drag T T [SECONDS]
//   back [SECONDS] | click NAME | call CLASS.OP [ARG] | inspect NAME | gate right|wrong
//   screenshot FILE | quit | key NAME (NAME kept in Command::name)
//   T = @object_name | world X Y | px X Y
//
// An object name with spaces is written in double quotes: @"LoadingScreen 1". NAME after click
// and inspect is the rest of the line (quotes optional).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sk::app {

struct Target {
    enum class Kind { Object, World, Pixels };
    Kind kind = Kind::Object;
    std::string name;    // Object
    float x = 0, y = 0;  // World (world units) or Pixels (screen, origin top-left)
    friend bool operator==(const Target&, const Target&) = default;
};

enum class Op {
    Wait,
    Frames,
    Press,
    Release,
    Move,
    Tap,
    Drag,
    Back,
    Click,
    Call,
    Inspect,
    Gate,
    Screenshot,
    Quit,
    Key
};

const char* to_string(Op op);

struct Command {
    Op op = Op::Quit;
    int line = 0;                   // 1-based line number in the script
    Target a, b;                    // press/move/tap: a; drag: a to b
    std::optional<double> seconds;  // wait, move, drag, back (unset: the command's default)
    int64_t frames = 0;             // frames
    std::string name;     // click, inspect: object; call: class; screenshot: file; key: the key
    std::string op_name;  // call: the op
    std::string arg;      // call: the argument text ("" when none)
    bool right = false;   // gate
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct Script {
    std::vector<Command> commands;
    std::vector<ScriptError> errors;
};

/// Parses one line. Returns nothing for a blank or comment line; sets error (and returns
/// nothing) for a line that is not a command.
std::optional<Command> parse_line(std::string_view line, int number, std::string& error);

/// Parses a whole script; the bad lines are listed in errors, the good ones kept in order.
Script parse_script(std::string_view text);

/// Reads and parses a script file; a file that cannot be read gives one error on line 0.
Script load_script(const std::string& path);

/// Frames of a duration at the runner's 60 Hz: the first frame whose time reaches it.
int64_t frames_for(double seconds);

}  // namespace sk::app
