#pragma once
// Debug and error lines. Every line goes to the listeners, which is how the trace and the tests
// see them; error lines also go to stderr (unless quiet), debug lines only when verbose.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

enum class LogLevel { Debug, Error };

class Log {
public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    void debug(std::string_view text) { write(LogLevel::Debug, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    /// Returns an id for remove_listener.
    int add_listener(Listener l);
    void remove_listener(int id);

    /// Quiet keeps lines off stderr (the tests use it; the listeners still see every line).
    bool quiet = false;
    /// Debug lines on stderr too (--verbose); without it a play prints only its errors.
    bool verbose = false;

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int next_id_ = 1;
};

}  // namespace sk
