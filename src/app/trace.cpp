#include "app/trace.hpp"

#include <cerrno>
#include <cstring>

namespace sk::app {

std::string format_trace_line(int64_t frame, double time, std::string_view kind,
                              std::string_view text) {
    char head[64];
    std::snprintf(head, sizeof head, "%lld %.3f ", static_cast<long long>(frame), time);
    std::string line = head;
    line += kind;
    if (text.empty()) return line;
    line += ' ';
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
    if (f_ && owned_) std::fclose(f_);
    f_ = nullptr;
    owned_ = false;
}

}  // namespace sk::app
