#pragma once
// Making one piece of art, from its SVG text to pixels ready for a texture, as the renderer and
// the prefetching of a coming scene both do it: the pixel size a sprite or a particle is made
// at, the bands large art is cut in, joining them, the disk cache. Everything here works on
// surfaces only and may run on any thread; textures are made by the renderer's thread alone.

#include <SDL2/SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"

namespace sk {

class ArtDiskCache;
struct Camera;

namespace art {

constexpr int kMaxTexture = 2048;
constexpr int64_t kBandPixels = 1 << 18;  // art larger than this is rasterised in bands
constexpr int kMaxBands = 8;

/// The part of a picture made at w×h pixels that a texture holds: its columns x .. x + w - 1
/// and rows y .. y + h - 1. Empty: the whole picture.
struct Crop {
    int x = 0, y = 0, w = 0, h = 0;
    bool whole() const { return w <= 0 || h <= 0; }
    bool operator==(const Crop&) const = default;
};

/// Caps w×h as a texture is capped (longest side kMaxTexture, at least 1×1).
void cap_size(int& w, int& h);
/// The cache key of a file at w×h pixels, or of a part of it; w and h come back as the
/// texture's size (capped, or the part's).
std::string key(const std::string& file, int& w, int& h, const Crop& crop = {});

/// Art that reaches past every edge of the screen is made only as far as the screen shows it:
/// the part of a sprite's art (made at w×h for a sprite of that size and pivot, drawn 1:1
/// unturned and unmirrored through m on cam's screen) that the screen shows, a texel more at
/// each edge; empty when the sprite is drawn otherwise or the part would not be much smaller.
Crop screen_crop(Vec2 size, Vec2 pivot, bool flip, const Affine& m, const Camera& cam, int w,
                 int h);
/// The sprite's local rectangle a part of its art covers: (x0, y0) its bottom-left corner,
/// (x1, y1) its top-right, as the whole art covers -pivot * size .. (1 - pivot) * size.
void crop_corners(Vec2 size, Vec2 pivot, int w, int h, const Crop& crop, float& x0, float& y0,
                  float& x1, float& y1);
/// What the disk cache keys a part by in place of the SVG's text (the text, marked with the
/// part and the size it is cut from).
std::string part_text(std::string_view text, int w, int h, const Crop& crop);

/// The length of column j of the matrix: how much it stretches that axis.
float column_length(const Affine& m, int j);
/// Sprites drawn much larger than their authored size are rasterised at twice the size: the
/// size bucket (1 or 2) of a sprite drawn through m.
int scale_bucket(const Affine& m);
/// The pixels of a sprite size (world units) at ppu pixels per unit in a scale bucket.
void sprite_pixels(Vec2 size, float ppu, int bucket, int& w, int& h);
/// The pixels a particle's art is made at (its largest size), and its aspect (width/height).
void particle_pixels(float size, float size_end, Vec2 natural, float ppu, float& aspect, int& w,
                     int& h);

/// Rows of a picture rasterised on their own; large art is cut in bands so that one big
/// background does not keep every other thread waiting.
struct Band {
    int first_row = 0, rows = 0;
    std::string sized;
    SDL_Surface* surface = nullptr;
    std::string error;
};
/// The bands the SVG text is rasterised in at w×h, or the part of it the crop asks for.
std::vector<Band> bands_of(std::string_view text, int w, int h, const Crop& crop = {});
void rasterise(Band& b);
/// The bands put together into one surface (the bands are freed); null when one failed.
SDL_Surface* join_bands(std::vector<Band>& bands, int w, int h, std::string& error);

/// Pixels ready for a texture: ARGB8888, whether every pixel is opaque, the part of it that is
/// not wholly see-through, and whether the art is one colour all over (give or take the rounding of
/// an edge), in which case the surface is a small swatch of that colour and w×h the picture's size.
struct Ready {
    SDL_Surface* surface = nullptr;
    int w = 0, h = 0;
    bool opaque = false, flat = false;
    uint32_t first = 0;            // the colour of the first pixel, 0xAARRGGBB
    SDL_Rect visible{0, 0, 0, 0};  // the part not wholly see-through, of w×h (empty: none)
    std::string error;             // why there is no surface
};
/// What is learnt of ARGB8888 pixels by looking them over: whether every pixel is opaque,
/// whether they are one colour (give or take an edge's rounding), the first pixel's colour and
/// the part not wholly see-through.
struct Look {
    bool opaque = false, flat = false;
    uint32_t first = 0;
    SDL_Rect visible{0, 0, 0, 0};
};
/// Looks w×h pixels over, rows pitch bytes apart.
Look look_over(const uint32_t* px, int w, int h, size_t pitch);
/// Converts and looks the surface over (it is taken and freed).
Ready finish(SDL_Surface* s);
/// A swatch of one colour standing for a w×h picture.
Ready swatch(uint32_t argb, int w, int h);
void release(Ready& r);

/// The SVG at w×h (or the part of it the crop asks for) from the disk cache when it holds it,
/// else rasterised (bands one after the other) and kept there; flat art needs neither.
/// note: why a cache file was refused.
Ready make_piece(std::string_view text, std::optional<uint32_t> flat, int w, int h,
                 const Crop& crop, ArtDiskCache* disk, std::string& note);
/// The disk cache's pixels as a finished surface, when it holds them.
bool from_disk(ArtDiskCache& disk, std::string_view text, int w, int h, Ready& out,
               std::string& note);
/// Keeps a finished (not flat) surface's pixels on disk.
void to_disk(ArtDiskCache& disk, std::string_view text, const Ready& r);
/// The same for a picture whose size is learnt only in making it (a line of text).
bool from_disk_as_made(ArtDiskCache& disk, std::string_view text, Ready& out, std::string& note);
void to_disk_as_made(ArtDiskCache& disk, std::string_view text, const Ready& r);

}  // namespace art
}  // namespace sk
