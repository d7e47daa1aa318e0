#pragma once
// The preferences store: 32-bit integers by string key, kept in one file. A missing key reads 0.
// Every write replaces the file atomically (temp file, fsync, rename), so a crash mid-write never
// loses what was stored before. A damaged file is moved aside, logged, and read as empty.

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

    /// Called after every write with the key and value (the trace's pref lines).
    std::function<void(const std::string&, int32_t)> on_write;

    /// The default location: $XDG_DATA_HOME/sunny-kitchen/prefs.json (or ~/.local/share/...).
    static std::string default_path();

private:
    void load();
    void save();

    std::string path_;
    Log* log_;
    std::map<std::string, int32_t> values_;
};

}  // namespace sk
