/*
 * Formats engine events as single lines and writes them out. TraceHooks installs callbacks on an
 * engine, its log and its preferences; they all end in emit(), which stamps the frame and time and
 * hands the line to the sink. TraceFile is one place such lines can go, and whoever supplies the
 * sink joins the two.
 */
#include "app/trace.hpp"

#include <cerrno>
#include <cstring>

#include "platform/engine.hpp"

namespace sk::app {

std::string format_trace_line(int64_t frame, double time, std::string_view kind,
                              std::string_view text) {
    char head[64];
    std::snprintf(head, sizeof head, "%lld %.3f ", static_cast<long long>(frame), time);
    std::string line = head;
    line += kind;
    if (text.empty()) return line;
    line += ' ';
    // Carriage returns are dropped, so a CRLF inside the text comes out as one escaped newline.
    for (char c : text) {
        if (c == '\n') {
            line += "\\n";
        } else if (c != '\r') {
            line += c;
        }
    }
    return line;
}

TraceFile::~TraceFile() {
    close();
}

bool TraceFile::open(const std::string& path, std::string& error) {
    close();
    if (path.empty() || path == "-") {
        f_ = stdout;
        owned_ = false;
        return true;
    }
    f_ = std::fopen(path.c_str(), "w");
    if (!f_) {
        error = "cannot write trace " + path + ": " + std::strerror(errno);
        return false;
    }
    owned_ = true;
    return true;
}

void TraceFile::write_line(const std::string& line) {
    if (!f_) return;
    std::fwrite(line.data(), 1, line.size(), f_);
    std::fputc('\n', f_);
    std::fflush(f_);
}

void TraceFile::close() {
    // Only a file opened here is closed; stdout stays open for the rest of the process. Clearing
    // f_ makes a repeated close() do nothing.
    if (f_ && owned_) std::fclose(f_);
    f_ = nullptr;
    owned_ = false;
}

TraceHooks::TraceHooks(Engine& e, Sink sink) : e_(e), sink_(std::move(sink)) {
    // The callbacks capture this, so the destructor has to detach them, and the engine must
    // outlive this object.
    e_.trace = [this](std::string_view kind, std::string_view text) { emit(kind, text); };
    log_listener_ = e_.log.add_listener([this](LogLevel level, std::string_view text) {
        emit(level == LogLevel::Error ? "error" : "log", text);
    });
    watch_prefs();
}

TraceHooks::~TraceHooks() {
    e_.trace = nullptr;
    e_.log.remove_listener(log_listener_);
    if (e_.prefs) e_.prefs->on_write = nullptr;
}

void TraceHooks::watch_prefs() {
    if (!e_.prefs) return;
    e_.prefs->on_write = [this](const std::string& key, int32_t value) {
        emit("pref", key + " " + std::to_string(value));
    };
}

void TraceHooks::emit(std::string_view kind, std::string_view text) {
    if (sink_) sink_(format_trace_line(e_.frame_count(), e_.time(), kind, text));
}

}  // namespace sk::app
