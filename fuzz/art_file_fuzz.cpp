// The disk cache's file reader from bytes: whatever a damaged or foreign file holds, it is read
// whole or refused, never trusted in part; read from the cache's folder straight into pixels,
// it gets the same verdict and the same pixels, and a file refused is gone.

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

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

    // The same bytes as the file of a picture in a cache folder (one of its own, removed when
    // the run ends), its header's key made the picture's (else no file would pass).
    static const struct Folder {
        std::string path = (std::filesystem::temp_directory_path() / "sk-art-fuzz-XXXXXX").string();
        Folder() {
            if (!::mkdtemp(path.data())) path = ".";
        }
        ~Folder() {
            std::error_code ec;
            if (path != ".") std::filesystem::remove_all(path, ec);
        }
    } folder;
    static const std::string& dir = folder.path;
    static const sk::ArtDiskCache cache(dir);
    static const std::string svg = "<svg/>";
    std::string file(bytes);
    const uint64_t picture = sk::art_key(svg, w, h);
    if (file.size() >= 32) std::memcpy(file.data() + 24, &picture, 8);
    const std::string path = cache.path_for(svg, w, h);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
    std::vector<uint32_t> into(size_t(w) * size_t(h));
    std::string why_file, why_bytes;
    const bool read = cache.load_into(svg, w, h, into.data(), why_file);
    const bool decoded = sk::decode_art_file(file, picture, w, h, out, why_bytes);
    if (read != decoded || read != why_file.empty()) __builtin_trap();
    if (read && into != out.argb) __builtin_trap();
    std::error_code ec;
    if (!read && std::filesystem::exists(path, ec)) __builtin_trap();
    std::filesystem::remove(path, ec);
    return 0;
}
