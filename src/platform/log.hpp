#pragma once
// Debug and error lines. Every line goes to stderr (unless quiet) and to the listeners, which is
// how the trace and the tests see them.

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

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int next_id_ = 1;
};

}  // namespace sk
