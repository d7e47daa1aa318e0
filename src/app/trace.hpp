#pragma once
// The trace: one line per event, "FRAME TIME KIND TEXT" (TIME in seconds since start with three
// decimals). The format (README.md, "Trace") is a public interface: keep it stable.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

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

}  // namespace sk::app
