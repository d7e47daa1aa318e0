// The runner's script from bytes: every line is a command or one error naming its line, and
// every duration converts to frames without overflow.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    sk::app::Script s = sk::app::parse_script(text);
    for (const auto& c : s.commands) {
        if (c.line < 1) __builtin_trap();
        if (c.seconds) {
            int64_t n = sk::app::frames_for(*c.seconds);
            if (n < 0 || n > 60000000) __builtin_trap();
        }
        if (c.frames < 0 || c.frames > 60000000) __builtin_trap();
    }
    for (const auto& err : s.errors)
        if (err.line < 1 || err.message.empty()) __builtin_trap();
    return 0;
}
