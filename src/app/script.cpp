/*
 * Turns script text into commands in stages: the text is cut at newlines, a line is split into
 * tokens, and a cursor walks the tokens to fill one Command. The first problem found in a line
 * sets the error text and drops that line, while the lines after it are still parsed. A blank line
 * and a bad line both give no command, and the error text alone tells them apart.
 */
#include "app/script.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/access.hpp"

namespace sk::app {
namespace {

/// The longest wait, move, drag or Back hold a script may ask for (about 11.6 days).
constexpr double kMaxSeconds = 1e6;
/// The largest coordinate, in world units or pixels, a target may name.
constexpr double kMaxCoordinate = 1e6;

struct Token {
    std::string text;           // unquoted value ("@" kept in front of a quoted object name)
    size_t begin = 0, end = 0;  // raw span in the line
    bool quoted = false;
};

/// Splits a line into tokens; stops at a '#' that starts a token. Returns false (with error
/// set) for an unterminated quote.
bool tokenize(std::string_view line, std::vector<Token>& out, std::string& error) {
    size_t i = 0;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < line.size()) {
        while (i < line.size() && space(line[i])) ++i;
        // Trailing spaces can use up the line, so the length is tested before line[i] is read.
        // Inside a bare word '#' is an ordinary character: shot#2.png stays one token.
        if (i >= line.size() || line[i] == '#') break;
        Token t;
        t.begin = i;
        // Only an @ directly followed by a quote opens a quoted name. A plain @door takes the
        // bare-word branch and keeps its @ there, so both spellings reach target() with the same
        // prefix.
        bool at = line[i] == '@' && i + 1 < line.size() && line[i + 1] == '"';
        if (line[i] == '"' || at) {
            if (at) {
                t.text = "@";
                ++i;
            }
            ++i;  // the opening quote
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // A backslash escapes only a quote or another backslash and is otherwise kept:
                // "a\b" keeps its backslash, while "a\"b" becomes a"b.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    t.text += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    t.text += c;
                }
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
            // After a closing quote only a space, a '#' or the end of the line may follow: "a"b is
            // refused, while "a"#note gives the token a and then a comment.
            if (i < line.size() && !space(line[i]) && line[i] != '#') {
                error = "text right after a closing quote";
                return false;
            }
            t.quoted = true;
        } else {
            while (i < line.size() && !space(line[i])) t.text += line[i++];
        }
        t.end = i;
        out.push_back(std::move(t));
    }
    return true;
}

// from_chars does not accept a leading plus, so it is skipped by hand. The whole string must be
// used up, which refuses 1.5s, and the finite test refuses inf and nan, which from_chars does
// accept.
bool parse_number(const std::string& s, double& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && std::isfinite(out);
}

// Takes whole numbers from 0 up: 3.5 stops at the dot and -2 fails the sign test. out may already
// hold the parsed part when this returns false, so use it only on success.
bool parse_count(const std::string& s, int64_t& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}

// A cursor over one line's tokens. The readers advance past what they accept and return false with
// the error set on failure, so calls chained with && stop at the first problem. It keeps a view of
// the line and a reference to the error string, so both must outlive it.
class LineParser {
public:
    LineParser(std::string_view line, std::vector<Token> tokens, std::string& error)
        : line_(line), t_(std::move(tokens)), error_(error) {}

    bool more() const { return i_ < t_.size(); }
    const std::string& peek() const { return t_[i_].text; }

    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    bool target(const char* cmd, Target& out) {
        if (!more()) return fail(std::string(cmd) + " needs a target (@name, world X Y or px X Y)");
        const Token& tok = t_[i_];
        // Tested before the quoted check below, so "@door" in full quotes names the object too.
        if (!tok.text.empty() && tok.text[0] == '@') {
            out.kind = Target::Kind::Object;
            out.name = tok.text.substr(1);
            if (out.name.empty()) return fail(std::string(cmd) + ": empty object name after @");
            ++i_;
            return true;
        }
        if (!tok.quoted && (tok.text == "world" || tok.text == "px")) {
            out.kind = tok.text == "world" ? Target::Kind::World : Target::Kind::Pixels;
            ++i_;
            double x = 0, y = 0;
            if (!number(cmd, "X", x) || !number(cmd, "Y", y)) return false;
            if (std::fabs(x) > kMaxCoordinate || std::fabs(y) > kMaxCoordinate)
                return fail(std::string(cmd) + ": a coordinate beyond " +
                            std::to_string(int64_t(kMaxCoordinate)));
            out.x = float(x);
            out.y = float(y);
            return true;
        }
        return fail(std::string(cmd) + ": \"" + tok.text +
                    "\" is not a target (@name, world X Y or px X Y)");
    }

    bool number(const char* cmd, const char* what, double& out) {
        if (!more()) return fail(std::string(cmd) + " needs " + what);
        if (!parse_number(t_[i_].text, out))
            return fail(std::string(cmd) + ": \"" + t_[i_].text + "\" is not a number");
        ++i_;
        return true;
    }

    // A missing optional duration leaves out unset, which stays distinct from an explicit 0. When
    // a token is left it must be a number, so a stray word here is reported as a bad number rather
    // than as unexpected.
    bool seconds(const char* cmd, std::optional<double>& out, bool required) {
        if (!more()) {
            if (required) return fail(std::string(cmd) + " needs SECONDS");
            return true;
        }
        double s = 0;
        if (!number(cmd, "SECONDS", s)) return false;
        if (s < 0) return fail(std::string(cmd) + ": seconds cannot be negative");
        if (s > kMaxSeconds)
            return fail(std::string(cmd) + ": \"" + t_[i_ - 1].text + "\" seconds is more than " +
                        std::to_string(int64_t(kMaxSeconds)));
        out = s;
        return true;
    }

    /// The rest of the line as one text: a single quoted token gives its value, otherwise the
    /// raw text from the first remaining token to the last (inner spaces kept).
    std::string rest() {
        if (!more()) return {};
        std::string r;
        // click "Play Now" gives Play Now without quotes, but with two or more tokens left the
        // quotes stay: "a" b is returned as written. A trailing comment is left out, since the
        // copy stops at the last token's end.
        if (t_.size() - i_ == 1 && t_[i_].quoted) {
            r = t_[i_].text;
        } else {
            r = std::string(line_.substr(t_[i_].begin, t_.back().end - t_[i_].begin));
        }
        i_ = t_.size();
        return r;
    }

    // Closes commands with a fixed shape: without it, extra words at the end of a line would be
    // silently ignored.
    bool end(const char* cmd) {
        if (more()) return fail(std::string(cmd) + ": unexpected \"" + t_[i_].text + "\"");
        return true;
    }

    const Token& next() { return t_[i_++]; }

private:
    std::string_view line_;
    std::vector<Token> t_;
    size_t i_ = 0;
    std::string& error_;
};

}  // namespace

const char* to_string(Op op) {
    switch (op) {
        case Op::Wait:
            return "wait";
        case Op::Frames:
            return "frames";
        case Op::Press:
            return "press";
        case Op::Release:
            return "release";
        case Op::Move:
            return "move";
        case Op::Tap:
            return "tap";
        case Op::Drag:
            return "drag";
        case Op::Back:
            return "back";
        case Op::Click:
            return "click";
        case Op::Call:
            return "call";
        case Op::Inspect:
            return "inspect";
        case Op::Gate:
            return "gate";
        case Op::Screenshot:
            return "screenshot";
        case Op::Quit:
            return "quit";
        case Op::Key:
            return "key";
    }
    return "?";
}

int64_t frames_for(double seconds) {
    // Written as a negation so that NaN also gives 0.
    if (!(seconds > 0)) return 0;
    // The parser refuses longer waits; this keeps the conversion defined whatever it is given.
    if (!(seconds <= kMaxSeconds)) seconds = kMaxSeconds;
    // Rounds up to whole frames: 0.51 s is 30.6 and gives 31. The small subtraction keeps a
    // product that rounding left just above a whole number from costing an extra frame, so
    // 30.0000000001 gives 30.
    return int64_t(std::ceil(seconds * 60.0 - 1e-6));
}

std::optional<Command> parse_line(std::string_view line, int number, std::string& error) {
    error.clear();
    std::vector<Token> tokens;
    if (!tokenize(line, tokens, error)) return std::nullopt;
    if (tokens.empty()) return std::nullopt;

    Command c;
    c.line = number;
    LineParser p(line, std::move(tokens), error);
    // head and w refer into the parser's token list, which is not changed after construction, so
    // they stay valid while the cursor moves.
    const Token& head = p.next();
    const std::string& w = head.text;
    bool ok = false;
    if (head.quoted) {
        ok = p.fail("a command cannot be quoted");
    } else if (w == "wait") {
        c.op = Op::Wait;
        ok = p.seconds("wait", c.seconds, true) && p.end("wait");
    } else if (w == "frames") {
        c.op = Op::Frames;
        if (!p.more()) {
            ok = p.fail("frames needs N");
        } else if (!parse_count(p.peek(), c.frames)) {
            ok = p.fail("frames: \"" + p.peek() + "\" is not a whole number of frames");
        } else if (c.frames > int64_t(kMaxSeconds) * 60) {
            ok = p.fail("frames: \"" + p.peek() + "\" is more than " +
                        std::to_string(int64_t(kMaxSeconds) * 60) + " frames");
        } else {
            p.next();
            ok = p.end("frames");
        }
    } else if (w == "press" || w == "tap") {
        c.op = w == "press" ? Op::Press : Op::Tap;
        ok = p.target(w.c_str(), c.a) && p.end(w.c_str());
    } else if (w == "release" || w == "quit") {
        c.op = w == "release" ? Op::Release : Op::Quit;
        ok = p.end(w.c_str());
    } else if (w == "move") {
        c.op = Op::Move;
        ok = p.target("move", c.a) && p.seconds("move", c.seconds, false) && p.end("move");
    } else if (w == "drag") {
        c.op = Op::Drag;
        ok = p.target("drag", c.a) && p.target("drag", c.b) &&
             p.seconds("drag", c.seconds, false) && p.end("drag");
    } else if (w == "back") {
        c.op = Op::Back;
        ok = p.seconds("back", c.seconds, false) && p.end("back");
    } else if (w == "click" || w == "inspect" || w == "screenshot") {
        c.op = w == "click" ? Op::Click : (w == "inspect" ? Op::Inspect : Op::Screenshot);
        c.name = p.rest();
        ok = !c.name.empty() || p.fail(w + (w == "screenshot" ? " needs FILE" : " needs NAME"));
    } else if (w == "key") {
        c.op = Op::Key;
        if (!p.more()) {
            ok = p.fail("key needs NAME (Space, Return, Left, Right, Up or Down)");
        } else {
            c.name = p.next().text;
            // Names are checked while parsing, so a wrong key is reported with its line number
            // instead of reaching the run.
            ok = key_named(c.name) ? p.end("key")
                                   : p.fail("key: \"" + c.name +
                                            "\" is not Space, Return, Left, Right, Up or Down");
        }
    } else if (w == "call") {
        c.op = Op::Call;
        if (!p.more()) {
            ok = p.fail("call needs CLASS.OP");
        } else {
            std::string target = p.next().text;
            // Splits at the first dot: Shop.Buy.All gives class Shop and op Buy.All. A dot at
            // either end would leave one half empty and is refused.
            size_t dot = target.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == target.size()) {
                ok = p.fail("call: \"" + target + "\" is not CLASS.OP");
            } else {
                c.name = target.substr(0, dot);
                c.op_name = target.substr(dot + 1);
                // rest() takes all that is left, so no end() check is needed, and an empty
                // argument is accepted.
                c.arg = p.rest();
                ok = true;
            }
        }
    } else if (w == "gate") {
        c.op = Op::Gate;
        if (!p.more()) {
            ok = p.fail("gate needs right or wrong");
        } else {
            std::string answer = p.next().text;
            if (answer == "right" || answer == "wrong") {
                c.right = answer == "right";
                ok = p.end("gate");
            } else {
                ok = p.fail("gate: \"" + answer + "\" is neither right nor wrong");
            }
        }
    } else {
        ok = p.fail("unknown command \"" + w + "\"");
    }
    if (!ok) return std::nullopt;
    return c;
}

Script parse_script(std::string_view text) {
    Script s;
    int number = 0;
    size_t pos = 0;
    // The <= lets an empty last piece through: a text of "quit" and a newline is read as two
    // lines, the second one blank and giving no command. pos never exceeds the size inside the
    // loop, as substr requires.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        ++number;
        std::string error;
        if (auto c = parse_line(line, number, error)) {
            s.commands.push_back(std::move(*c));
        } else if (!error.empty()) {
            s.errors.push_back({number, error});
        }
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return s;
}

Script load_script(const std::string& path) {
    // Binary mode keeps the bytes unchanged; the tokenizer treats a carriage return as space, so
    // CRLF files parse the same.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Script s;
        s.errors.push_back({0, "cannot read script " + path});
        return s;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    return parse_script(buf.str());
}

}  // namespace sk::app
