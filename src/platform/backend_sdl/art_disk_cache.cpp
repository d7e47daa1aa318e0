/*
 * Keeps pictures on disk, each as a 48-byte header followed by its raw 32-bit pixels. Storing
 * hashes the source text and size into a key that both names the file and stands in its header;
 * loading works out the same name and accepts the pixels only once header, length and checksum
 * agree, deleting a file that fails. Writes go to a temporary name and are renamed into place.
 * Bytes written are counted under a mutex, and past a share of the limit the folder is trimmed,
 * least recently used files first.
 */
#include "platform/backend_sdl/art_disk_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace sk {
namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'S', 'K', 'A', 'R', 'T', '\x1a', '\n', '\0'};
constexpr size_t kHeader = 48;

/// The header, written in the machine's own byte order: a file from a machine of the other
/// order reads as another version and is refused.
struct Header {
    char magic[8];
    uint32_t version, w, h, reserved;
    uint64_t key, length, checksum;
};
// The header is copied to and from files as raw memory, so it must have no padding: 8 + 4*4 + 3*8
// = 48. A changed layout of the same size passes here and needs a new kArtFileVersion.
static_assert(sizeof(Header) == kHeader);

/// A checksum of the pixels, two at a time in four lanes of their own (one chain of multiplies
/// over every pixel of a background took longer than reading it).
uint64_t pixel_sum(const uint32_t* px, size_t n) {
    constexpr uint64_t kPrime = 0x100000001b3ull;
    uint64_t lane[4] = {0x9e3779b97f4a7c15ull ^ n, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull,
                        0x27d4eb2f165667c5ull};
    size_t i = 0;
    // Eight pixels fill the four 64-bit words of one turn. With n = 19 this loop takes 16 and the
    // next one puts the last 3 into lane 0.
    for (; i + 8 <= n; i += 8) {
        uint64_t words[4];
        // Copied, not read through a 64-bit pointer: px promises only the alignment of 32-bit
        // words.
        std::memcpy(words, px + i, sizeof words);
        for (int k = 0; k < 4; ++k) {
            lane[k] = (lane[k] ^ words[k]) * kPrime;
            // A multiply carries changes only towards the high bits; the shift brings them back
            // down to the low ones.
            lane[k] ^= lane[k] >> 29;
        }
    }
    for (; i < n; ++i) {
        lane[0] = (lane[0] ^ px[i]) * kPrime;
        lane[0] ^= lane[0] >> 29;
    }
    uint64_t h = lane[0];
    for (int k = 1; k < 4; ++k) {
        h = (h ^ lane[k]) * kPrime;
        h ^= h >> 29;
    }
    return h;
}

std::string& dir_setting() {
    static std::string dir;
    return dir;
}

}  // namespace

uint64_t art_hash(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    // The bytes must be unsigned: a signed char above 127 would be sign-extended and give another
    // hash.
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// The version is part of the key and so of the file name: after a version change old files are no
// longer found, and stay until a trim removes them.
uint64_t art_key(std::string_view svg, int w, int h) {
    uint64_t k = art_hash(svg);
    for (uint64_t v : {uint64_t(uint32_t(w)), uint64_t(uint32_t(h)), uint64_t(kArtFileVersion)})
        k = (k ^ v) * 0x100000001b3ull;
    return k;
}

std::string encode_art_file(uint64_t key, const ArtPixels& px) {
    // Zeroed first, which also sets the spare word to the 0 that header_is insists on.
    Header hd{};
    std::memcpy(hd.magic, kMagic, sizeof kMagic);
    hd.version = kArtFileVersion;
    hd.w = uint32_t(px.w);
    hd.h = uint32_t(px.h);
    hd.key = key;
    hd.length = px.argb.size() * 4;
    hd.checksum = pixel_sum(px.argb.data(), px.argb.size());
    std::string out(kHeader + hd.length, '\0');
    std::memcpy(out.data(), &hd, kHeader);
    // An empty vector may give a null pointer, which memcpy does not allow even for no bytes.
    if (hd.length) std::memcpy(out.data() + kHeader, px.argb.data(), hd.length);
    return out;
}

namespace {
/// Whether the header of a file of size bytes is the one made for key at w×h.
bool header_is(const Header& hd, uint64_t size, uint64_t key, int w, int h, std::string& why) {
    // Each refusal uses the comma operator: it sets why, then returns false. The first test that
    // fails names the reason.
    if (std::memcmp(hd.magic, kMagic, sizeof kMagic) != 0) return why = "not an art file", false;
    if (hd.version != kArtFileVersion) return why = "another version", false;
    // The spare word is written as nothing; anything else came from another writer.
    if (hd.reserved != 0) return why = "not an art file", false;
    if (hd.key != key) return why = "made from another picture", false;
    if (w <= 0 || h <= 0 || w > kArtFileMaxSide || h > kArtFileMaxSide || hd.w != uint32_t(w) ||
        hd.h != uint32_t(h))
        return why = "made at another size", false;
    // Widened before multiplying, so the product cannot overflow an int. The caller must have
    // checked that size is at least kHeader, or the subtraction below would wrap. A 2×3 picture
    // wants 24 bytes, in a file of 72.
    const uint64_t want = uint64_t(w) * uint64_t(h) * 4;
    if (hd.length != want || size - kHeader != want)
        return why = "its length is not its size", false;
    return true;
}
}  // namespace

bool decode_art_file(std::string_view bytes, uint64_t key, int w, int h, ArtPixels& out,
                     std::string& why) {
    out = {};
    if (bytes.size() < kHeader) return why = "shorter than its header", false;
    Header hd;
    std::memcpy(&hd, bytes.data(), kHeader);
    if (!header_is(hd, bytes.size(), key, w, h, why)) return false;
    const uint64_t want = uint64_t(w) * uint64_t(h) * 4;
    out.w = w;
    out.h = h;
    out.argb.resize(size_t(w) * size_t(h));
    std::memcpy(out.argb.data(), bytes.data() + kHeader, want);
    // Summed over the copy, which is aligned for 32-bit words as bytes may not be. On a mismatch
    // out is emptied, so no damaged pixels reach the caller.
    if (pixel_sum(out.argb.data(), out.argb.size()) != hd.checksum) {
        out = {};
        return why = "its pixels are damaged", false;
    }
    return true;
}

std::string default_art_cache_dir() {
#ifdef __EMSCRIPTEN__
    return {};  // the browser's file system lives in memory: pixels there would count twice
#endif
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is passed over in favour of HOME. With neither usable the result
    // is empty, and a cache on an empty folder name stores nothing.
    if (xdg && *xdg == '/') return std::string(xdg) + "/sunny-kitchen/art";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.cache/sunny-kitchen/art";
    return {};
}

void set_art_cache_dir(const std::string& dir) {
    dir_setting() = dir;
}

const std::string& art_cache_dir() {
    return dir_setting();
}

ArtDiskCache::ArtDiskCache(std::string dir, uint64_t max_bytes)
    : dir_(std::move(dir)), max_bytes_(max_bytes) {}

std::string ArtDiskCache::path_for(std::string_view svg, int w, int h) const {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%dx%d.art",
                  static_cast<unsigned long long>(art_key(svg, w, h)), w, h);
    return dir_ + "/" + name;
}

// Looks only for a regular file of that name; its contents are not checked, so a load may still
// refuse it.
bool ArtDiskCache::holds(std::string_view svg, int w, int h) const {
    struct stat st {};
    return !dir_.empty() && ::stat(path_for(svg, w, h).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ArtDiskCache::load(std::string_view svg, int w, int h, ArtPixels& out,
                        std::string& why) const {
    out = {};
    // At a size no file may have, nothing is written to: the header is refused first.
    if (w > 0 && h > 0 && w <= kArtFileMaxSide && h <= kArtFileMaxSide)
        out.argb.resize(size_t(w) * size_t(h));
    if (!load_into(svg, w, h, out.argb.data(), why)) {
        out = {};
        return false;
    }
    out.w = w;
    out.h = h;
    return true;
}

// dst must have room for w*h words. They are read in before the checksum is known, so after a
// failure dst may hold partial or damaged pixels.
bool ArtDiskCache::load_into(std::string_view svg, int w, int h, uint32_t* dst,
                             std::string& why) const {
    return read_file(
        path_for(svg, w, h), art_key(svg, w, h), false, w, h, [dst](int, int) { return dst; }, why);
}

// The size is not known before the file is read, so the key is made with 0×0. No sized file can
// share it by its size, as write_file refuses empty sides.
std::string ArtDiskCache::path_as_made(std::string_view text) const {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-made.art",
                  static_cast<unsigned long long>(art_key(text, 0, 0)));
    return dir_ + "/" + name;
}

bool ArtDiskCache::load_as_made(std::string_view text, ArtPixels& out, std::string& why) const {
    out = {};
    const bool ok = read_file(
        path_as_made(text), art_key(text, 0, 0), true, 0, 0,
        [&out](int w, int h) {
            out.w = w;
            out.h = h;
            out.argb.resize(size_t(w) * size_t(h));
            return out.argb.data();
        },
        why);
    if (!ok) out = {};
    return ok;
}

bool ArtDiskCache::read_file(const std::string& path, uint64_t key, bool as_made, int w, int h,
                             const std::function<uint32_t*(int, int)>& into,
                             std::string& why) const {
    // why also carries the outcome: false with why empty means the file could not be opened,
    // usually a plain miss; false with a reason means it was refused and its removal tried.
    why.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // n bytes into to, however many reads it takes; false at the file's end or an error.
    auto read_all = [fd](void* to, size_t n) {
        auto* at = static_cast<char*>(to);
        while (n > 0) {
            const ssize_t got = ::read(fd, at, n);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            at += got;
            n -= size_t(got);
        }
        return true;
    };
    // Asked of the open descriptor, not the path, so the size belongs to the file being read even
    // if a store renames a new one into place meanwhile.
    struct stat st {};
    Header hd{};
    if (::fstat(fd, &st) != 0) {
        why = "cannot be read";
    } else if (uint64_t(st.st_size) < kHeader || !read_all(&hd, kHeader)) {
        why = "shorter than its header";
    } else {
        // Kept as made, the file says its size; a side past the bound reads as no size at all.
        if (as_made) {
            w = hd.w <= uint32_t(kArtFileMaxSide) ? int(hd.w) : -1;
            h = hd.h <= uint32_t(kArtFileMaxSide) ? int(hd.h) : -1;
        }
        // For a file kept as made, w and h came from this same header, so the size test comes down
        // to the bounds; key and length are still really tested.
        if (header_is(hd, uint64_t(st.st_size), key, w, h, why)) {
            // Only once the header is what was asked: then w×h words are wanted and there.
            const size_t n = size_t(w) * size_t(h);
            uint32_t* dst = into(w, h);
            if (!read_all(dst, n * 4))
                why = "its length is not its size";
            else if (pixel_sum(dst, n) != hd.checksum)
                why = "its pixels are damaged";
        }
    }
    ::close(fd);
    // Errors from removing the file or renewing its time are dropped: neither changes whether the
    // pixels are good.
    std::error_code ec;
    if (!why.empty()) {
        fs::remove(path, ec);
        return false;
    }
    // Used now: the last to go when the folder is trimmed.
    fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
    return true;
}

bool ArtDiskCache::store(std::string_view svg, const ArtPixels& px) {
    return write_file(path_for(svg, px.w, px.h), art_key(svg, px.w, px.h), px);
}

bool ArtDiskCache::store_as_made(std::string_view text, const ArtPixels& px) {
    return write_file(path_as_made(text), art_key(text, 0, 0), px);
}

bool ArtDiskCache::write_file(const std::string& path, uint64_t key, const ArtPixels& px) {
    // Refuses what header_is would refuse on reading. The pixel count must match too, since the
    // header's length is taken from argb but checked against the sides.
    if (dir_.empty() || px.w <= 0 || px.h <= 0 || px.w > kArtFileMaxSide ||
        px.h > kArtFileMaxSide || px.argb.size() != size_t(px.w) * size_t(px.h))
        return false;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    static std::atomic<uint64_t> serial{0};
    // Process id and serial keep writers in other processes and threads off each other's temporary
    // file. It lies in the same folder, so the rename stays within one file system, and its
    // ".art.tmp" is what trim() looks for.
    const std::string tmp =
        path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    const std::string bytes = encode_art_file(key, px);
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(bytes.data(), std::streamsize(bytes.size()));
        // Flushed before the rename, so that a write error such as a full disk is seen while the
        // file still has its temporary name.
        if (!f.flush()) {
            f.close();
            fs::remove(tmp, ec);
            return false;
        }
    }
    // The rename replaces an older file in one step: a reader opens either the old file or the
    // whole new one.
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    bool full = false;
    {
        // This lock must end before trim(), which takes the same mutex.
        std::lock_guard lock(mutex_);
        written_ += bytes.size();
        // Walking the folder at every store would be slow, so it waits for an eighth of the limit:
        // with 80 MB, until more than 10 MB are written. The folder can pass its limit in between.
        full = written_ > max_bytes_ / 8;
    }
    if (full) trim();
    return true;
}

void ArtDiskCache::trim() {
    std::lock_guard lock(mutex_);
    written_ = 0;
    struct Entry {
        fs::file_time_type at;
        uint64_t size;
        fs::path path;
    };
    std::vector<Entry> files;
    uint64_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so that trouble with one file does not end the walk.
        std::error_code e2;
        if (!it->is_regular_file(e2)) continue;
        // A younger temporary file may still be in the hands of another writer, so it is left
        // alone and not counted.
        if (it->path().filename().string().find(".art.tmp") != std::string::npos) {
            // Half a file left by a launch that stopped while writing it.
            if (it->last_write_time(e2) < fs::file_time_type::clock::now() - std::chrono::hours(1))
                fs::remove(it->path(), e2);
            continue;
        }
        if (it->path().extension() != ".art") continue;
        Entry en{it->last_write_time(e2), it->file_size(e2), it->path()};
        if (e2) continue;
        total += en.size;
        files.push_back(std::move(en));
    }
    if (total <= max_bytes_) return;
    // Oldest time first; read_file renews the time at each good load, so this is the order of last
    // use.
    std::sort(files.begin(), files.end(),
              [](const Entry& a, const Entry& b) { return a.at < b.at; });
    for (const Entry& en : files) {
        if (total <= max_bytes_) break;
        // Only a file really removed lowers the total; otherwise the next oldest is tried. With a
        // limit of 100 and files of 50, 40 and 30, the first goes and the remaining 70 stay.
        if (fs::remove(en.path, ec)) total -= en.size;
    }
}

}  // namespace sk
