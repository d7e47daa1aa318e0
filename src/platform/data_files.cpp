/*
 * Covers the way from a name in a data file to a parsed value: file_inside joins the name to its
 * folder, read_regular_file loads a bounded regular file, and parse_json builds the value under a
 * depth limit. Each of them reports failure through its return value and writes the reason to why,
 * which it clears at the start. The excerpt functions shorten names and values for such messages.
 */
#include "platform/data_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace sk {

std::string file_inside(const std::string& dir, const std::string& name, std::string& why) {
    why.clear();
    if (name.empty()) {
        why = "an empty file name";
        return {};
    }
    // A C string ends at its first NUL, so open would see a shorter name than the one checked
    // here.
    if (name.find('\0') != std::string::npos) {
        why = "a file name with a NUL byte";
        return {};
    }
    fs::path p(name);
    if (p.is_absolute() || name[0] == '/') {
        why = "an absolute path (\"" + text_excerpt(name) + "\") is not a data file name";
        return {};
    }
    // Whole steps are compared, so "a..b.svg" passes while "x/../y.svg" is refused.
    for (const auto& step : p)
        if (step == "..") {
            why = "a \"..\" step (\"" + text_excerpt(name) + "\") leaves the data folder";
            return {};
        }
    return (fs::path(dir) / p).string();
}

FileRead read_regular_file(const std::string& path, size_t max_bytes, std::string& out,
                           std::string& why) {
    out.clear();
    why.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // An absent file gets a result of its own, with why left empty.
        if (errno == ENOENT) return FileRead::Missing;
        why = std::strerror(errno);
        return FileRead::Failed;
    }
    // Asks about the open descriptor rather than the path, so the type and size belong to the file
    // that is read even if the path is replaced meanwhile.
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // The message is taken before close, which may change errno.
        why = std::strerror(errno);
        ::close(fd);
        return FileRead::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        why = S_ISDIR(st.st_mode) ? "a folder" : S_ISFIFO(st.st_mode) ? "a FIFO" : "not a file";
        return FileRead::NotRegular;
    }
    if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
        ::close(fd);
        why = std::to_string(st.st_size) + " bytes, more than " + std::to_string(max_bytes);
        return FileRead::TooLarge;
    }
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal came before any byte was read, so the read is simply repeated.
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            ::close(fd);
            return FileRead::Failed;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        // The file may grow while it is read: the limit holds all the same.
        if (out.size() > max_bytes) {
            ::close(fd);
            why = "more than " + std::to_string(max_bytes) + " bytes";
            out.clear();
            return FileRead::TooLarge;
        }
    }
    ::close(fd);
    return FileRead::Ok;
}

namespace {
// Not derived from json::exception, so parse_json can tell its own depth stop from the parser's
// errors.
struct TooDeep {};
}  // namespace

bool parse_json(std::string_view text, json& out, std::string& why, bool comments) {
    why.clear();
    // The parser itself keeps its own stack, but everything that walks the result afterwards
    // (dump, comparisons, the loaders) recurses: refuse deep nesting before it is built.
    json::parser_callback_t depth_check = [](int depth, json::parse_event_t event, json&) {
        // depth counts the containers already open, 0 for the outermost, so 64 nested levels pass
        // and the start of the 65th throws.
        if ((event == json::parse_event_t::object_start ||
             event == json::parse_event_t::array_start) &&
            depth >= kJsonMaxDepth)
            throw TooDeep{};
        return true;
    };
    try {
        out =
            json::parse(text.begin(), text.end(), depth_check, /*allow_exceptions=*/true, comments);
        return true;
    } catch (const TooDeep&) {
        why = "nested deeper than " + std::to_string(kJsonMaxDepth) + " levels";
    } catch (const json::exception& ex) {
        why = std::string("not valid JSON: ") + text_excerpt(ex.what());
    }
    out = json();
    return false;
}

namespace {

// Builds the text piece by piece and stops once out has reached max, so a huge array is not dumped
// in full. One long key or string may still carry it past max, and brackets may stay open;
// json_excerpt makes the final cut.
void excerpt_into(const json& j, size_t max, std::string& out) {
    if (out.size() >= max) return;
    if (j.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (out.size() >= max) return;
            if (!first) out += ',';
            first = false;
            out += json(text_excerpt(it.key(), max))
                       .dump(-1, ' ', false, json::error_handler_t::replace);
            out += ':';
            excerpt_into(it.value(), max, out);
        }
        out += '}';
    } else if (j.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& e : j) {
            if (out.size() >= max) return;
            if (!first) out += ',';
            first = false;
            excerpt_into(e, max, out);
        }
        out += ']';
    } else if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        // This plain cut can split a UTF-8 sequence; the replace handler then writes a substitute
        // character where dump's default would throw.
        out += json(s.size() > max ? s.substr(0, max) : s)
                   .dump(-1, ' ', false, json::error_handler_t::replace);
    } else {
        out += j.dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

}  // namespace

std::string json_excerpt(const json& j, size_t max) {
    std::string out;
    excerpt_into(j, max, out);
    return text_excerpt(out, max);
}

std::string text_excerpt(std::string_view s, size_t max) {
    if (s.size() <= max) return std::string(s);
    // s[cut] is the first byte left out. With max 4 and a two-byte character at bytes 3 and 4, cut
    // goes back to 3 and the whole character is dropped.
    size_t cut = max;
    // Do not cut a UTF-8 sequence in two.
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return std::string(s.substr(0, cut)) + "...";
}

}  // namespace sk
