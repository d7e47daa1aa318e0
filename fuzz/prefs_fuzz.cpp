// The preferences file from bytes: loaded, written, loaded again. Whatever the first load kept
// is still there after the write, and the write's own key is too.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log.hpp"
#include "platform/prefs.hpp"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir = [] {
        std::string templ = (fs::temp_directory_path() / "sk-prefs-fuzz-XXXXXX").string();
        if (!::mkdtemp(templ.data())) std::abort();
        return fs::path(templ);
    }();
    static sk::Log log = [] {
        sk::Log l;
        l.quiet = true;
        return l;
    }();
    std::error_code ec;
    for (auto& f : fs::directory_iterator(dir, ec)) fs::remove_all(f.path(), ec);
    const std::string path = (dir / "prefs.json").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    sk::Prefs first(path, &log);
    auto kept = first.values();
    first.set_int("fuzz write", 7);
    if (!first.last_write_ok()) __builtin_trap();
    kept["fuzz write"] = 7;
    sk::Prefs again(path, &log);
    if (again.values() != kept) __builtin_trap();
    return 0;
}
