// The settings file from bytes: any text gives settings (defaults where it is wrong).

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/log.hpp"
#include "platform/services/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sk::Log log = [] {
        sk::Log l;
        l.quiet = true;
        return l;
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    sk::Settings s = sk::parse_settings(text, "fuzz", &log);
    // Every value read must be one the game can use.
    if (s.ads.interstitial_close_delay < 0 || s.ads.interstitial_close_delay > 5) __builtin_trap();
    if (s.ads.event_delay_frames < 1 || s.ads.event_delay_frames > 30) __builtin_trap();
    return 0;
}
