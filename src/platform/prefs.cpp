#include "platform/prefs.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/data_files.hpp"
#include "platform/log.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace fs = std::filesystem;
using nlohmann::json;

namespace sk {
namespace {

/// A preferences file holds a few dozen keys; one far larger than this is not ours.
constexpr size_t kPrefsMaxBytes = 1u << 20;

std::string errno_text() {
    return std::strerror(errno);
}

std::string folder_of(const std::string& path) {
    fs::path dir = fs::path(path).parent_path();
    return dir.empty() ? std::string(".") : dir.string();
}

/// Makes a rename or a new file in the folder durable. Some file systems refuse to sync a
/// folder (EINVAL); the rename itself has happened then, so that is not an error.
std::string sync_folder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return "cannot open folder " + dir + ": " + errno_text();
    std::string err;
    if (::fsync(fd) != 0 && errno != EINVAL)
        err = "cannot sync folder " + dir + ": " + errno_text();
    ::close(fd);
    return err;
}

/// Replaces the file at path with text: a temp file in the same folder, written and synced,
/// renamed over the old one, then the folder synced. Returns "" on success, else the reason;
/// on failure the old file is untouched and no temp file is left behind.
std::string write_atomically(const std::string& path, const std::string& text) {
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    // Always a new regular file: whatever else stands at the temp name (a FIFO, a link) goes.
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + tmp + ": " + errno_text();
    auto fail = [&](const std::string& what) {
        std::string why = what + ": " + errno_text();
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return why;
    };
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write " + tmp);
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0) return fail("cannot sync " + tmp);
    int rc = ::close(fd);
    fd = -1;
    if (rc != 0) return fail("cannot close " + tmp);
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot rename " + tmp);
    return sync_folder(folder_of(path));
}

/// Removes the temp files of earlier runs that died mid-write (PATH.tmp-PID of a process that
/// is gone). This process has written nothing yet, so one with its own id is stale too.
void remove_stale_temps(const std::string& path) {
    std::string prefix = fs::path(path).filename().string() + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(folder_of(path), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string digits = name.substr(prefix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        pid_t pid = static_cast<pid_t>(std::stol(digits));
        bool alive = pid != ::getpid() && pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
        if (!alive) ::unlink(it->path().c_str());
    }
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

Prefs::Prefs(std::string path, Log* log) : path_(std::move(path)), log_(log) {
    if (!path_.empty()) load();
}

int32_t Prefs::get_int(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

bool Prefs::has_key(const std::string& key) const {
    return values_.count(key) != 0;
}

void Prefs::set_int(const std::string& key, int32_t value) {
    values_[key] = value;
    save();
    if (on_write) on_write(key, value);
}

void Prefs::delete_key(const std::string& key) {
    if (values_.erase(key) == 0) return;
    save();
    if (on_write) on_write(key, 0);
}

std::string Prefs::default_path() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        base = std::string(home && *home ? home : ".") + "/.local/share";
    }
    fs::path dir = fs::path(base) / "sunny-kitchen";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return (dir / "prefs.json").string();
}

void Prefs::error(const std::string& text) const {
    if (log_) {
        log_->error(text);
    } else {
        std::fprintf(stderr, "error: %s\n", text.c_str());
    }
}

std::string Prefs::aside_name() const {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = path_ + ".damaged-" + stamp;
    std::string name = base;
    for (int n = 2; exists(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

void Prefs::keep_aside(const std::string& why) {
    std::string aside = aside_name();
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
        writes_blocked_ = true;
        error("preferences " + path_ + " " + why + "; cannot move it aside (" + errno_text() +
              "), so it is left as it is and this run keeps its preferences in memory");
        return;
    }
    sync_folder(folder_of(path_));
    kept_aside_ = aside;
    error("preferences " + path_ + " " + why + "; kept aside as " + aside +
          ", reading it as empty");
}

void Prefs::copy_aside(const std::string& text, const std::string& why) {
    std::string aside = aside_name();
    std::string err = write_atomically(aside, text);
    if (!err.empty()) {
        writes_blocked_ = true;
        error("preferences " + path_ + " " + why + "; cannot copy it aside (" + err +
              "), so it is left as it is and this run keeps its preferences in memory");
        return;
    }
    kept_aside_ = aside;
    error("preferences " + path_ + " " + why + "; a copy of it is kept as " + aside);
}

void Prefs::load() {
    remove_stale_temps(path_);
    std::string text, why;
    switch (read_regular_file(path_, kPrefsMaxBytes, text, why)) {
        case FileRead::Missing:
            return;
        case FileRead::NotRegular:
            keep_aside("is not a regular file (" + why + ")");
            return;
        case FileRead::TooLarge:
            keep_aside("is damaged (" + why + ")");
            return;
        case FileRead::Failed:
            keep_aside("cannot be read (" + why + ")");
            return;
        case FileRead::Ok:
            break;
    }
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        keep_aside("is empty");
        return;
    }
    json j;
    if (!parse_json(text, j, why)) {
        keep_aside("is damaged (" + why + ")");
        return;
    }
    if (!j.is_object()) {
        keep_aside("is damaged (not a JSON object)");
        return;
    }
    int bad = 0;
    for (auto& [key, value] : j.items()) {
        bool ok = false;
        if (value.is_number_unsigned()) {
            ok = value.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max());
        } else if (value.is_number_integer()) {
            int64_t v = value.get<int64_t>();
            ok = v >= std::numeric_limits<int32_t>::min() &&
                 v <= std::numeric_limits<int32_t>::max();
        }
        if (ok) {
            values_[key] = int32_t(value.get<int64_t>());
        } else {
            ++bad;
            error("preferences " + path_ + ": key \"" + text_excerpt(key) + "\" holds " +
                  json_excerpt(value) + ", not a 32-bit integer; skipping it");
        }
    }
    // The next write drops the skipped values from the file: keep the file as it was.
    if (bad > 0) copy_aside(text, "has " + std::to_string(bad) + " damaged value(s)");
}

namespace {
/// In the browser the preferences folder is a copy in memory of the page's IndexedDB store:
/// every change is handed to the store at once, so a reload or a closed tab keeps it.
void store_in_browser() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module.skStorePrefs) Module.skStorePrefs();
    });
#endif
}
}  // namespace

void Prefs::save() {
    if (path_.empty()) return;
    if (writes_blocked_) {
        last_write_ok_ = false;
        return;
    }
    json j = json::object();
    for (auto& [key, value] : values_) j[key] = value;
    std::string text = j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    std::error_code ec;
    fs::create_directories(folder_of(path_), ec);
    std::string err = write_atomically(path_, text);
    last_write_ok_ = err.empty();
    if (!err.empty()) error("cannot write preferences " + path_ + ": " + err);
    store_in_browser();
}

}  // namespace sk
