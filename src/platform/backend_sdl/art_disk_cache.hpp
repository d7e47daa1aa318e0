#pragma once
// Rasterised art kept on disk between launches: one file per picture, named by a hash of the
// SVG's bytes and the pixel size, so that a second launch copies pixels instead of drawing the
// SVG again. A file is trusted only when its header and the checksum of its pixels agree with
// what was asked for; anything else (damaged, cut short, written by something else, made for
// another size) is removed and the picture made again.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

/// Pixels of one picture, 0xAARRGGBB, rows top to bottom with no padding.
struct ArtPixels {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
};

/// The format's version; a file of another version is never read.
constexpr uint32_t kArtFileVersion = 2;
/// The largest picture a file may hold (side in pixels).
constexpr int kArtFileMaxSide = 8192;

/// A 64-bit hash of the bytes (FNV-1a).
uint64_t art_hash(std::string_view bytes);
/// The key of an SVG at w×h pixels: its bytes, the size and the format's version.
uint64_t art_key(std::string_view svg, int w, int h);

/// The file's bytes for pixels made for key.
std::string encode_art_file(uint64_t key, const ArtPixels& px);
/// Reads a file made by encode_art_file for key at w×h; false with the reason otherwise.
bool decode_art_file(std::string_view bytes, uint64_t key, int w, int h, ArtPixels& out,
                     std::string& why);

/// Where the cache lives unless told otherwise: $XDG_CACHE_HOME/sunny-kitchen/art, else
/// ~/.cache/sunny-kitchen/art ("" when neither is known).
std::string default_art_cache_dir();

/// The folder every renderer made from now on keeps its art in ("": none). Off until set.
void set_art_cache_dir(const std::string& dir);
const std::string& art_cache_dir();

/// One cache folder. Loads and stores may come from several threads at once.
class ArtDiskCache {
public:
    static constexpr uint64_t kDefaultMaxBytes = uint64_t(256) << 20;

    explicit ArtDiskCache(std::string dir, uint64_t max_bytes = kDefaultMaxBytes);

    const std::string& dir() const { return dir_; }
    /// The file an SVG at w×h is kept in.
    std::string path_for(std::string_view svg, int w, int h) const;
    /// Whether a file is kept for the SVG at w×h (reading it may still refuse it).
    bool holds(std::string_view svg, int w, int h) const;
    /// The pixels kept for the SVG at w×h. A file that cannot be trusted is removed and its
    /// reason given in why (why stays empty when there was simply no file).
    bool load(std::string_view svg, int w, int h, ArtPixels& out, std::string& why) const;
    /// The same, read straight into dst (w×h words, rows without padding) and looked over
    /// there: no copy of the file is made on the way.
    bool load_into(std::string_view svg, int w, int h, uint32_t* dst, std::string& why) const;
    /// Keeps the pixels (written to a file of its own, then renamed into place, so a reader
    /// never sees half a file). Past the folder's bound, the files used longest ago go.
    bool store(std::string_view svg, const ArtPixels& px);
    /// A picture whose size is learnt only in making it (a line of text), kept under what it
    /// was made from alone: its size is read from its file, which is trusted as above.
    std::string path_as_made(std::string_view text) const;
    bool load_as_made(std::string_view text, ArtPixels& out, std::string& why) const;
    bool store_as_made(std::string_view text, const ArtPixels& px);
    /// Removes the files used longest ago until the folder holds at most max_bytes, and what
    /// a launch that stopped while writing left behind.
    void trim();

private:
    /// The file's pixels into what into(w, h) gives once its header is the one of key at w×h
    /// (as_made: at the size the header says); a file it cannot trust is removed.
    bool read_file(const std::string& path, uint64_t key, bool as_made, int w, int h,
                   const std::function<uint32_t*(int, int)>& into, std::string& why) const;
    bool write_file(const std::string& path, uint64_t key, const ArtPixels& px);

    std::string dir_;
    uint64_t max_bytes_;
    mutable std::mutex mutex_;
    uint64_t written_ = 0;  // bytes stored since the last trim
};

}  // namespace sk
