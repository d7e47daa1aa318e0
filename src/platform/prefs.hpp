#pragma once
// The preferences store: 32-bit integers by string key, kept in one file. A missing key reads 0.
// Every write replaces the file atomically (temp file, fsync, rename), so a crash mid-write never
// loses what was stored before. A damaged file is moved aside, logged, and read as empty; so is
// anything at the path that is not a regular file (a FIFO is never waited on) and a file over
// 1 MB. Temp files left by an earlier run that died mid-write are removed at start.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace sk {

class Log;

class Prefs {
public:
    /// An empty path keeps the store in memory only (tests, the bench).
    explicit Prefs(std::string path = {}, Log* log = nullptr);

    int32_t get_int(const std::string& key) const;
    bool has_key(const std::string& key) const;
    void set_int(const std::string& key, int32_t value);
    void delete_key(const std::string& key);

    const std::string& path() const { return path_; }
    const std::map<std::string, int32_t>& values() const { return values_; }

    /// Called after every write with the key and value (the trace's pref lines). A deleted key
    /// is reported with the value it now reads, 0.
    std::function<void(const std::string&, int32_t)> on_write;

    /// The default location: $XDG_DATA_HOME/sunny-kitchen/prefs.json (or ~/.local/share/...).
    /// Creates the folder.
    static std::string default_path();

    /// Where the damaged file found at start-up was moved to ("" when none was).
    const std::string& kept_aside() const { return kept_aside_; }
    /// False when the last write to the file failed (the values stay in memory).
    bool last_write_ok() const { return last_write_ok_; }

private:
    void load();
    void save();
    void error(const std::string& text) const;
    /// Moves the damaged file out of the way; on failure the file is left alone and writes are
    /// refused, so what it holds is never overwritten.
    void keep_aside(const std::string& why);
    /// Copies the file aside, keeping it in place (a file with a few bad values).
    void copy_aside(const std::string& text, const std::string& why);
    std::string aside_name() const;

    std::string path_;
    Log* log_;
    std::map<std::string, int32_t> values_;
    std::string kept_aside_;
    bool writes_blocked_ = false;
    bool last_write_ok_ = true;
};

}  // namespace sk
