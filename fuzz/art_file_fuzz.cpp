// The disk cache's file reader from bytes: whatever a damaged or foreign file holds, it is read
// whole or refused, never trusted in part.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/backend_sdl/art_disk_cache.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The size asked for is the one the file's header gives (else nothing would pass the
    // header check), or a small one of the input's first bytes.
    int w = 1 + (size ? data[0] % 64 : 0), h = 1 + (size > 1 ? data[1] % 64 : 0);
    if (size >= 20) {
        w = std::max(1, int((uint32_t(data[12]) | uint32_t(data[13]) << 8) % 257));
        h = std::max(1, int((uint32_t(data[16]) | uint32_t(data[17]) << 8) % 257));
    }
    uint64_t key = 0;
    if (size >= 32)
        for (int i = 0; i < 8; ++i) key |= uint64_t(data[24 + i]) << (8 * i);
    sk::ArtPixels out;
    std::string why;
    const bool ok = sk::decode_art_file(bytes, key, w, h, out, why);
    if (ok != why.empty() && ok) __builtin_trap();
    if (ok && (out.w != w || out.h != h || out.argb.size() != size_t(w) * size_t(h)))
        __builtin_trap();
    if (!ok && !out.argb.empty()) __builtin_trap();
    // What is read back is written back byte for byte.
    if (ok && sk::encode_art_file(key, out) != bytes) __builtin_trap();
    return 0;
}
