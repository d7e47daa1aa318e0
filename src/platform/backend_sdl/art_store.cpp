/*
 * Turns SVG text into ARGB surfaces ready to become textures. make_piece is the full path: art
 * known to be one colour becomes a small swatch, other art is looked for in the disk cache, and
 * failing that bands_of cuts it into strips, rasterise draws them, join_bands puts them together
 * and finish looks over the pixels. The functions before it settle pixel sizes, the part worth
 * drawing and the key. Surfaces change owner on the way: to_argb, finish and join_bands take over
 * what they are given, and a Ready's surface is its holder's until release.
 */
#include "platform/backend_sdl/art_store.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/backend_sdl/art_disk_cache.hpp"
#include "platform/backend_sdl/image.hpp"
#include "platform/backend_sdl/svg.hpp"
#include "platform/engine.hpp"

namespace sk::art {

void cap_size(int& w, int& h) {
    if (w > kMaxTexture || h > kMaxTexture) {
        // One factor for both sides keeps the proportions: art twice as wide as the limit is
        // halved in height too. The max with 1 keeps a very thin picture from vanishing.
        float k = float(kMaxTexture) / float(std::max(w, h));
        w = std::max(1, int(float(w) * k));
        h = std::max(1, int(float(h) * k));
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
}

// w and h go in as the art's size and come out as the texture's, capped for whole art or the
// part's own, so a caller that still needs the old values passes copies. The result reads like
// pan.svg#200x100, or for a part room.svg#3000x1500@99,19,1923x1082.
std::string key(const std::string& file, int& w, int& h, const Crop& crop) {
    if (crop.whole()) cap_size(w, h);
    std::string k = file;
    k += '#';
    k += std::to_string(w);
    k += 'x';
    k += std::to_string(h);
    if (!crop.whole()) {
        k += '@' + std::to_string(crop.x) + ',' + std::to_string(crop.y) + ',' +
             std::to_string(crop.w) + 'x' + std::to_string(crop.h);
        w = crop.w;
        h = crop.h;
    }
    return k;
}

// An empty Crop stands for the whole art and is the answer whenever a condition for cutting is not
// met.
Crop screen_crop(Vec2 size, Vec2 pivot, bool flip, const Affine& m, const Camera& cam, int w,
                 int h) {
    // Art smaller than the screen cannot reach past every edge of it (most sprites).
    if (flip || w < cam.screen_w || h < cam.screen_h) return {};
    // Corners in the object's own units, measured from the pivot, which lies at the origin.
    const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
    const Vec3 bl = cam.world_to_screen(m.apply(Vec3{x0, y0, 0}));
    const Vec3 br = cam.world_to_screen(m.apply(Vec3{x0 + size.x, y0, 0}));
    const Vec3 tl = cam.world_to_screen(m.apply(Vec3{x0, y0 + size.y, 0}));
    constexpr float kLevel = 1e-3f;
    // Unturned and unmirrored: the bottom edge runs left to right, the left edge upwards.
    if (std::fabs(bl.y - br.y) > kLevel || std::fabs(bl.x - tl.x) > kLevel || br.x <= bl.x ||
        tl.y >= bl.y)
        return {};
    const float left = bl.x, top = tl.y, wide = br.x - bl.x, tall = bl.y - tl.y;
    // Drawn 1:1 (art is made at the ceiling of its pixel size), past every edge by a pixel.
    if (std::fabs(wide - float(w)) > 1 || std::fabs(tall - float(h)) > 1) return {};
    const float sw = float(cam.screen_w), sh = float(cam.screen_h);
    if (left > -1 || top > -1 || left + wide < sw + 1 || top + tall < sh + 1) return {};
    // A spare pixel is kept on each side, within the art. With left at -100.5, a screen 1920 wide
    // and art 3000 wide, x is 100 - 1 = 99, the right end is 2021 + 1 = 2022, and the part is 1923
    // wide.
    Crop c;
    c.x = std::max(0, int(std::floor(-left)) - 1);
    c.y = std::max(0, int(std::floor(-top)) - 1);
    c.w = std::min(w, int(std::ceil(sw - left)) + 1) - c.x;
    c.h = std::min(h, int(std::ceil(sh - top)) + 1) - c.y;
    // Worth a texture of its own only when a tenth or more of the art is left out, and when
    // the part fits a texture as it is.
    if (c.w <= 0 || c.h <= 0 || c.w > kMaxTexture || c.h > kMaxTexture ||
        int64_t(c.w) * c.h * 10 > int64_t(w) * h * 9)
        return {};
    return c;
}

void crop_corners(Vec2 size, Vec2 pivot, int w, int h, const Crop& crop, float& x0, float& y0,
                  float& x1, float& y1) {
    // Crop rows count down from the top while y here grows upwards, so crop.y gives y1 and the
    // part's last row gives y0. For a 10x5 sprite with a centred pivot at 1000x500 pixels, the
    // part 400x200 at 100,50 runs from x -4 to 0 and from y 0 to 2.
    const float left = -pivot.x * size.x, top = (1 - pivot.y) * size.y;
    const float kx = size.x / float(std::max(w, 1)), ky = size.y / float(std::max(h, 1));
    x0 = left + float(crop.x) * kx;
    x1 = left + float(crop.x + crop.w) * kx;
    y1 = top - float(crop.y) * ky;
    y0 = top - float(crop.y + crop.h) * ky;
}

// The disk cache knows a picture by its text and size, so two equally large parts of one SVG would
// share a file without this mark. The result serves as an identity; the drawing uses the unmarked
// text.
std::string part_text(std::string_view text, int w, int h, const Crop& crop) {
    std::string out(text);
    out += "\n<!-- part " + std::to_string(crop.x) + ',' + std::to_string(crop.y) + ' ' +
           std::to_string(crop.w) + 'x' + std::to_string(crop.h) + " of " + std::to_string(w) +
           'x' + std::to_string(h) + " -->\n";
    return out;
}

// The scale the matrix gives axis j, whatever its rotation.
float column_length(const Affine& m, int j) {
    return std::sqrt(m.m[0][j] * m.m[0][j] + m.m[1][j] * m.m[1][j] + m.m[2][j] * m.m[2][j]);
}

// Only x and y count, and there are just two answers: a scale of 1.4 gives 1, while 1.5 and 4 both
// give 2.
int scale_bucket(const Affine& m) {
    return std::max(column_length(m, 0), column_length(m, 1)) >= 1.5f ? 2 : 1;
}

void sprite_pixels(Vec2 size, float ppu, int bucket, int& w, int& h) {
    // The small amount taken off absorbs float error: a product of 200.0004 stays 200 instead of
    // being rounded up to 201.
    w = int(std::ceil(size.x * ppu * float(bucket) - 1e-3f));
    h = int(std::ceil(size.y * ppu * float(bucket) - 1e-3f));
}

void particle_pixels(float size, float size_end, Vec2 natural, float ppu, float& aspect, int& w,
                     int& h) {
    aspect = natural.y > 0 ? natural.x / natural.y : 1.0f;
    // Sized for the particle at its largest, be that at its start or its end. Sizes 0.2 and 0.5 at
    // 100 pixels per unit, with art twice as wide as tall, give 100x50.
    float s = std::max(size, size_end);
    h = int(std::ceil(s * ppu - 1e-3f));
    w = int(std::ceil(s * aspect * ppu - 1e-3f));
}

std::vector<Band> bands_of(std::string_view text, int w, int h, const Crop& crop) {
    std::vector<Band> out;
    const Crop part = crop.whole() ? Crop{0, 0, w, h} : crop;
    // One band for each full kBandPixels, but at least one and no more than there are rows. The
    // product is taken in 64 bits. part.h must be at least 1, or the clamp's bounds would be the
    // wrong way round.
    int n = std::clamp(int(int64_t(part.w) * part.h / kBandPixels), 1, std::min(part.h, kMaxBands));
    // Rounded up so the bands cover every row, the last one taking what is left: 100 rows in 3
    // bands are 34, 34 and 32. This can give fewer bands than n: 5 rows at n = 4 make 2, 2 and 1.
    int rows = (part.h + n - 1) / n;
    for (int y = 0; y < part.h; y += rows) {
        Band b;
        // Counted from the top of the part, as join_bands needs it; the SVG call below adds part.y
        // to count from the top of the whole art.
        b.first_row = y;
        b.rows = std::min(rows, part.h - y);
        b.sized = n == 1 && crop.whole()
                      ? svg::at_size(text, w, h)
                      : svg::part_at_size(text, w, h, part.x, part.y + y, part.w, b.rows);
        out.push_back(std::move(b));
    }
    return out;
}

// Leaves either a surface or an error in b and changes no other band, so bands can be drawn on
// different threads.
void rasterise(Band& b) {
    // SDL_image is loaded by the first band drawn, whichever thread draws it.
    if (!img::load(b.error)) {
        b.sized = {};
        return;
    }
    // Reads b.sized in place without a copy, so the text must stay until the load returns. The 1
    // passed to the load hands over rw, which is closed there.
    SDL_RWops* rw = SDL_RWFromConstMem(b.sized.data(), int(b.sized.size()));
    b.surface = img::LoadTyped_RW(rw, 1, "SVG");
    if (!b.surface) b.error = SDL_GetError();
    // The text is not needed once drawn.
    b.sized = {};
}

// All or nothing: one missing band gives null, with error from the last band that failed. Every
// band's surface is freed or handed on, so the caller has none of them left to release.
SDL_Surface* join_bands(std::vector<Band>& bands, int w, int h, std::string& error) {
    SDL_Surface* out = nullptr;
    bool ok = !bands.empty();
    for (Band& b : bands) {
        if (!b.surface) {
            ok = false;
            error = b.error;
        }
    }
    if (ok && bands.size() == 1) {
        // A single band is passed on without a copy; clearing its pointer keeps the loop at the
        // end from freeing it.
        out = bands[0].surface;
        bands[0].surface = nullptr;
    } else if (ok) {
        out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, bands[0].surface->format->format);
        for (Band& b : bands) {
            // Without this the copy would blend half-clear pixels into the empty surface and
            // change their values.
            SDL_SetSurfaceBlendMode(b.surface, SDL_BLENDMODE_NONE);
            SDL_Rect at{0, b.first_row, w, b.rows};
            if (out) SDL_BlitSurface(b.surface, nullptr, out, &at);
        }
        if (!out) error = SDL_GetError();
    }
    for (Band& b : bands) {
        if (b.surface) SDL_FreeSurface(b.surface);
        b.surface = nullptr;
    }
    return out;
}

namespace {

/// Two pixels no more than a rasteriser's rounding apart in every channel.
bool close_to(Uint32 a, Uint32 b) {
    // The distance allowed is 8 in each channel: 0xff102030 and 0xff182030 are close, 0xff102030
    // and 0xff192030 are not.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 8) return false;
    return true;
}

// Takes over s: it is either returned as it is or freed, even when the conversion fails and null
// comes back.
SDL_Surface* to_argb(SDL_Surface* s) {
    if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return conv;
}

}  // namespace

namespace {

/// The smallest rectangle of w×h ARGB8888 pixels (rows pitch bytes apart) holding every pixel
/// with some alpha; the see-through margins are looked at from the edges in, so a picture
/// without any costs a row and a column.
SDL_Rect visible_part(const uint32_t* px, int w, int h, size_t pitch) {
    auto alpha = [&](int x, int y) {
        return (reinterpret_cast<const Uint32*>(reinterpret_cast<const Uint8*>(px) +
                                                size_t(y) * pitch)[x] >>
                24) != 0;
    };
    auto row_seen = [&](int y) {
        for (int x = 0; x < w; ++x)
            if (alpha(x, y)) return true;
        return false;
    };
    int top = 0, bottom = h;
    while (top < bottom && !row_seen(top)) ++top;
    if (top == bottom) return {0, 0, 0, 0};
    while (!row_seen(bottom - 1)) --bottom;
    auto column_seen = [&](int x) {
        for (int y = top; y < bottom; ++y)
            if (alpha(x, y)) return true;
        return false;
    };
    // A row with a visible pixel has been found by now, so both column searches are sure to stop.
    int left = 0, right = w;
    while (!column_seen(left)) ++left;
    while (!column_seen(right - 1)) --right;
    return {left, top, right - left, bottom - top};
}

/// The part of a w×h picture of one colour that shows: all of it, or none when it is clear.
SDL_Rect flat_visible(uint32_t argb, int w, int h) {
    return (argb >> 24) ? SDL_Rect{0, 0, w, h} : SDL_Rect{0, 0, 0, 0};
}

}  // namespace

Look look_over(const uint32_t* px, int w, int h, size_t pitch) {
    Look l;
    bool opaque = true, flat = true;
    // Needs at least one pixel. Each pixel is compared with this one, not with its neighbour, so a
    // slow gradient does not pass for one colour.
    const Uint32 first = px[0];
    for (int y = 0; y < h && (opaque || flat); ++y) {
        auto* row =
            reinterpret_cast<const Uint32*>(reinterpret_cast<const Uint8*>(px) + size_t(y) * pitch);
        for (int x = 0; x < w; ++x) {
            opaque = opaque && (row[x] >> 24) == 0xff;
            flat = flat && (row[x] == first || close_to(row[x], first));
        }
    }
    l.opaque = opaque;
    l.flat = flat;
    l.first = first;
    // The scan for margins is paid for only by pictures that are neither opaque nor of one colour;
    // for the others the answer follows from what is already known.
    l.visible = opaque ? SDL_Rect{0, 0, w, h}
                : flat ? flat_visible(first, w, h)
                       : visible_part(px, w, h, pitch);
    return l;
}

Ready finish(SDL_Surface* s) {
    Ready t;
    SDL_Surface* conv = s ? to_argb(s) : nullptr;
    if (!conv) {
        t.error = SDL_GetError();
        return t;
    }
    const Look l = look_over(static_cast<const uint32_t*>(conv->pixels), conv->w, conv->h,
                             size_t(conv->pitch));
    // Taken before the surface may be swapped for the 4x4 one below: for flat art w and h are the
    // picture's size, not the surface's.
    t.w = conv->w;
    t.h = conv->h;
    t.opaque = l.opaque;
    t.first = l.first;
    t.visible = l.visible;
    if (l.flat) {
        // One colour all over (a shade, a plain card): filled, not copied, and kept small.
        t.flat = true;
        SDL_Surface* tiny = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
        // If the small surface cannot be made, the full one is kept, and flat is still true.
        if (tiny) {
            SDL_FillRect(tiny, nullptr, l.first);
            SDL_FreeSurface(conv);
            conv = tiny;
        }
    }
    t.surface = conv;
    return t;
}

Ready swatch(uint32_t argb, int w, int h) {
    Ready t;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        t.error = SDL_GetError();
        return t;
    }
    SDL_FillRect(s, nullptr, argb);
    t = finish(s);
    // finish measured the 4x4 surface, so the picture's own size and visible part are put back.
    t.w = w;
    t.h = h;
    t.visible = flat_visible(argb, w, h);
    return t;
}

void release(Ready& r) {
    if (r.surface) SDL_FreeSurface(r.surface);
    r.surface = nullptr;
}

namespace {
/// A new ARGB8888 surface of w×h pixels (null past the files' bound).
SDL_Surface* argb_surface(int w, int h) {
    // The same bound as for the files: a picture too large to be kept on disk is not looked for
    // there either.
    if (w <= 0 || h <= 0 || w > kArtFileMaxSide || h > kArtFileMaxSide) return nullptr;
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
}

/// Pixels without padding into a surface's rows.
void copy_rows(const ArtPixels& px, SDL_Surface* s) {
    for (int y = 0; y < px.h; ++y)
        std::memcpy(static_cast<Uint8*>(s->pixels) + size_t(y) * s->pitch,
                    px.argb.data() + size_t(y) * px.w, size_t(px.w) * 4);
}

/// A surface's pixels without its rows' padding.
ArtPixels pixels_of(SDL_Surface* argb) {
    // Copies four bytes a pixel, so the surface must already be ARGB8888.
    ArtPixels px;
    px.w = argb->w;
    px.h = argb->h;
    px.argb.resize(size_t(px.w) * size_t(px.h));
    for (int y = 0; y < px.h; ++y)
        std::memcpy(px.argb.data() + size_t(y) * px.w,
                    static_cast<const Uint8*>(argb->pixels) + size_t(y) * argb->pitch,
                    size_t(px.w) * 4);
    return px;
}
}  // namespace

bool from_disk(ArtDiskCache& disk, std::string_view text, int w, int h, Ready& out,
               std::string& note) {
    SDL_Surface* s = argb_surface(w, h);
    if (!s) return false;
    bool ok = false;
    // load_into writes rows without padding, so it can fill the surface directly only when the
    // pitch is exactly the row's bytes.
    if (s->pitch == w * 4) {
        // The file straight into the surface: one pass over the pixels, not three.
        ok = disk.load_into(text, w, h, static_cast<uint32_t*>(s->pixels), note);
    } else {
        ArtPixels px;  // rows with padding: read whole, then copied row by row
        ok = disk.load(text, w, h, px, note);
        if (ok) copy_rows(px, s);
    }
    if (!ok) {
        // The surface may hold part of a refused file by now, so it is thrown away and the caller
        // draws the picture.
        SDL_FreeSurface(s);
        return false;
    }
    out = finish(s);
    return out.surface != nullptr;
}

bool from_disk_as_made(ArtDiskCache& disk, std::string_view text, Ready& out, std::string& note) {
    // The size is known only after the file is read, so the surface cannot be made first as in
    // from_disk.
    ArtPixels px;
    if (!disk.load_as_made(text, px, note)) return false;
    SDL_Surface* s = argb_surface(px.w, px.h);
    if (!s) return false;
    copy_rows(px, s);
    out = finish(s);
    return out.surface != nullptr;
}

void to_disk(ArtDiskCache& disk, std::string_view text, const Ready& r) {
    // Flat art may hold only a 4x4 surface under the picture's size, so storing it would keep the
    // wrong pixels.
    if (r.surface && !r.flat) disk.store(text, pixels_of(r.surface));
}

void to_disk_as_made(ArtDiskCache& disk, std::string_view text, const Ready& r) {
    if (r.surface && !r.flat) disk.store_as_made(text, pixels_of(r.surface));
}

Ready make_piece(std::string_view text, std::optional<uint32_t> flat, int w, int h,
                 const Crop& crop, ArtDiskCache* disk, std::string& note) {
    const int tw = crop.whole() ? w : crop.w, th = crop.whole() ? h : crop.h;
    // Comes before the disk, so art of a known colour neither reads nor writes a file.
    if (flat) return swatch(*flat, tw, th);
    Ready out;
    // Kept in a variable of its own because id only views it, and id is used again when storing.
    const std::string marked = crop.whole() ? std::string() : part_text(text, w, h, crop);
    const std::string_view id = crop.whole() ? text : std::string_view(marked);
    if (disk && from_disk(*disk, id, tw, th, out, note)) return out;
    std::vector<Band> bands = bands_of(text, w, h, crop);
    for (Band& b : bands) rasterise(b);
    std::string error;
    SDL_Surface* s = join_bands(bands, tw, th, error);
    if (!s) {
        out.error = error;
        return out;
    }
    // pixels_of below counts on this format.
    s = to_argb(s);
    if (!s) {
        out.error = SDL_GetError();
        return out;
    }
    // Stored before finish, which may free these pixels and leave only a 4x4 swatch.
    if (disk) disk->store(id, pixels_of(s));
    out = finish(s);
    return out;
}

}  // namespace sk::art
