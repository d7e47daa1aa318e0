#pragma once
// The art of a scene that is not loaded yet, made ahead: while the loading scene waits, the
// scene it will open is read and every piece of art it can show is rasterised at the pixel
// size in use, on threads of its own. The renderer takes the finished pixels a few a frame and
// makes their textures; once the scene is there its art is ready.
//
// Without threads (the web build, a machine of one core) the same work is done a few pieces
// at a time when the renderer asks for it.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/backend_sdl/art_store.hpp"
#include "platform/components.hpp"
#include "platform/engine.hpp"

namespace sk {

class ArtDiskCache;

struct ArtPiece {
    std::string file;  // below assets/art
    int w = 0, h = 0;  // pixels, capped as a texture is (a part's: the whole art's, uncapped)
    art::Crop crop;    // the part of it the screen shows, for art reaching past the screen
    /// The bytes of its texture.
    size_t bytes() const {
        return crop.whole() ? size_t(w) * size_t(h) * 4 : size_t(crop.w) * size_t(crop.h) * 4;
    }
    bool operator<(const ArtPiece& o) const {
        return std::tie(file, w, h, crop.x, crop.y, crop.w, crop.h) <
               std::tie(o.file, o.w, o.h, o.crop.x, o.crop.y, o.crop.w, o.crop.h);
    }
};

/// Where a scene puts a piece of its art as it starts: the sprite an active object shows.
struct ArtPlacement {
    std::string key;  // the art at its pixel size, as art::key gives it
    Affine m;         // the object's world matrix as the file places it
    Vec2 size{1, 1}, pivot{0.5f, 0.5f};
    bool flip_x = false;
};

/// How a scene looks as it starts: where its sprites are.
struct SceneStart {
    std::vector<ArtPlacement> placed;
};

/// The art a scene file (below data_dir/scenes, with its includes) can show at ppu pixels per
/// world unit: every sprite of every object's list and every particle's art. A file that
/// cannot be read gives what was found before it (the scene's own load reports the fault).
/// start, when given, gets how the scene looks as it starts; with view (the camera it is shown
/// through) too, the art its sprites show reaching past the screen is the part that shows.
std::vector<ArtPiece> scene_art(const std::string& data_dir, const std::string& scene_file,
                                const std::map<std::string, ParticlePreset>& presets, float ppu,
                                SceneStart* start = nullptr, const Camera* view = nullptr);

/// Whether art is made ahead on threads here (else a few pieces per frame, inline): not in
/// the web build, nor on one core, nor once set inline.
bool prefetch_threads();
void set_prefetch_inline(bool on);
/// Whether renderers made from now on make the coming scene's art ahead (on unless set off).
void set_art_prefetch(bool on);
bool art_prefetch();

class ArtPrefetch {
public:
    struct Done {
        std::string key, file;
        art::Ready ready;
        std::string note;  // why a disk cache file was refused
        size_t bytes = 0;  // as a texture of the piece's size
    };

    /// Starts making the art of scene_file at ppu, leaving out the keys in have; with view (the
    /// camera the screen is seen through), of art reaching past the screen only the part that
    /// shows. disk may be null; it must outlive the prefetch.
    ArtPrefetch(std::string data_dir, std::string scene_file,
                std::map<std::string, ParticlePreset> presets, float ppu, const Camera* view,
                std::set<std::string> have, ArtDiskCache* disk, bool threads);
    /// Stops (the piece being made is finished first) and frees what was not taken.
    ~ArtPrefetch();
    ArtPrefetch(const ArtPrefetch&) = delete;
    ArtPrefetch& operator=(const ArtPrefetch&) = delete;

    /// Without threads: makes up to n pieces now (the first call reads the scene).
    void step(int n);
    /// Up to n finished pieces, no more once they reach max_bytes (the caller owns their
    /// surfaces).
    std::vector<Done> take(size_t n, size_t max_bytes = SIZE_MAX);
    /// Waits for the rest (making it here without threads) and takes everything.
    std::vector<Done> take_all();
    /// Every piece made and taken.
    bool finished() const;
    /// The bytes of the pieces not taken yet, as textures of their size (0 until the scene
    /// is read).
    size_t pending_bytes() const;
    /// Where the scene shows its sprites as it starts, once it is read (given once).
    std::vector<ArtPlacement> take_placements();
    float ppu() const { return ppu_; }

private:
    void read_scene();
    void make(size_t i);
    void run();

    std::string data_dir_, scene_file_;
    std::map<std::string, ParticlePreset> presets_;
    float ppu_;
    std::optional<Camera> view_;
    std::set<std::string> have_;
    ArtDiskCache* disk_;
    bool read_ = false;
    std::vector<ArtPiece> pieces_;
    std::vector<std::string> keys_;
    std::vector<ArtPlacement> placements_;
    std::atomic<size_t> next_{0};
    std::atomic<size_t> made_{0};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Done> done_;
    size_t taken_ = 0;
    size_t pending_ = 0;  // bytes
    std::vector<std::thread> threads_;
};

}  // namespace sk
