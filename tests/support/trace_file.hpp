#pragma once
// Reading a trace file the program wrote: one line per event, "FRAME TIME KIND TEXT".

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sk::test {

struct TraceLine {
    long frame = -1;
    std::string kind, text;
};

inline std::vector<TraceLine> read_trace(const std::filesystem::path& p) {
    std::vector<TraceLine> out;
    std::ifstream in(p);
    for (std::string l; std::getline(in, l);) {
        std::istringstream s(l);
        TraceLine t;
        std::string time;
        s >> t.frame >> time >> t.kind;
        std::getline(s >> std::ws, t.text);
        out.push_back(t);
    }
    return out;
}

/// The lines of one kind whose text starts with `starts`.
inline std::vector<TraceLine> of_kind(const std::vector<TraceLine>& trace, const std::string& kind,
                                      const std::string& starts = "") {
    std::vector<TraceLine> out;
    for (const TraceLine& l : trace)
        if (l.kind == kind && l.text.rfind(starts, 0) == 0) out.push_back(l);
    return out;
}

/// The texts of those lines.
inline std::vector<std::string> texts(const std::vector<TraceLine>& trace, const std::string& kind,
                                      const std::string& starts = "") {
    std::vector<std::string> out;
    for (const TraceLine& l : of_kind(trace, kind, starts)) out.push_back(l.text);
    return out;
}

/// The trace without its log and sound lines, for a failure message.
inline std::string dump(const std::vector<TraceLine>& trace) {
    std::string s;
    for (const TraceLine& l : trace)
        if (l.kind != "log" && l.kind != "sound")
            s += std::to_string(l.frame) + " " + l.kind + " " + l.text + "\n";
    return s;
}

}  // namespace sk::test
