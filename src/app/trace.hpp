#pragma once
// The trace: one line per event, "FRAME TIME KIND TEXT" (TIME in seconds since start with three
// decimals). The format (README.md, "Trace") is a public interface: keep it stable.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace sk {
class Engine;
}

namespace sk::app {

/// One trace line, without the newline. A newline inside text is written as "\n" so every event
/// stays on one line; an empty text leaves the line at "FRAME TIME KIND".
std::string format_trace_line(int64_t frame, double time, std::string_view kind,
                              std::string_view text);

/// Writes trace lines to a file, or to stdout. Every line is flushed, so a run that dies
/// still leaves its trace up to the last event.
class TraceFile {
public:
    TraceFile() = default;
    ~TraceFile();
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    /// Opens path for writing; "" or "-" is stdout. Returns false with error set on failure.
    bool open(const std::string& path, std::string& error);
    void write_line(const std::string& line);
    void close();

private:
    std::FILE* f_ = nullptr;
    bool owned_ = false;
};

/// Turns every engine event, log line and preference write of an engine into a trace line
/// for a sink, stamped with the engine's frame and time. The headless runner traces through it,
/// and so does the page (its lines go to the browser's console).
class TraceHooks {
public:
    using Sink = std::function<void(const std::string& line)>;
    TraceHooks(Engine& e, Sink sink);
    ~TraceHooks();
    TraceHooks(const TraceHooks&) = delete;
    TraceHooks& operator=(const TraceHooks&) = delete;

    /// Hooks the preference writes of engine.prefs (call again after replacing it).
    void watch_prefs();
    /// Writes a trace line at the engine's current frame and time.
    void emit(std::string_view kind, std::string_view text);

private:
    Engine& e_;
    Sink sink_;
    int log_listener_ = 0;
};

}  // namespace sk::app
