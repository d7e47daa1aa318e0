#include "platform/backend_sdl/renderer.hpp"

#include <SDL2/SDL.h>
#ifndef SK_WEB_FONT
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>
#include <unordered_map>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/backend_sdl/art_disk_cache.hpp"
#include "platform/backend_sdl/art_prefetch.hpp"
#include "platform/backend_sdl/art_store.hpp"
#include "platform/backend_sdl/image.hpp"
#include "platform/backend_sdl/svg.hpp"
#include "platform/backend_sdl/ttf.hpp"
#include "platform/data_files.hpp"
#include "platform/services/services.hpp"

namespace sk {
namespace {

constexpr int kMaxFontPx = 400;
constexpr size_t kMaxWorkers = 8;  // threads rasterising art at once
constexpr size_t kLayerMin = 2;    // still items worth a layer of their own

/// The font text is drawn in when the settings name none, as fontconfig is asked for it.
constexpr const char* kDefaultFont = "DejaVu Sans:bold";

std::string& font_override() {
    static std::string path;
    return path;
}

std::string fontconfig_match(const char* pattern) {
#ifdef SK_WEB_FONT
    // The page has no fontconfig: its font is packed with the data.
    (void)pattern;
    return SK_WEB_FONT;
#else
    if (!FcInit()) return {};
    std::string file;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return {};
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pat, &result)) {
        FcChar8* f = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f)
            file = reinterpret_cast<const char*>(f);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return file;
#endif
}

/// How many threads may rasterise at once. A browser build without threads has the one it
/// runs on: the work is done there, one band after another.
size_t worker_threads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 1;
#else
    return std::max(1u, std::thread::hardware_concurrency());
#endif
}

Uint8 to8(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return Uint8(std::lround(v * 255.0f));
}

SDL_Color to_sdl(Color c) {
    return SDL_Color{to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
}

/// The access highlight: a rounded ring round a box of the screen, white inside, a warm band,
/// a dark edge outside, so that it shows on light and dark art alike. It breathes gently.
struct AccessRing {
    SDL_FRect box;  // pixels
    bool target;
    float pulse;  // 0..1
};

std::optional<AccessRing> access_ring(Engine& e, const Camera& cam) {
    auto ring = e.access.ring();
    if (!ring) return std::nullopt;
    const Vec3 a = cam.world_to_screen({ring->box.min.x, ring->box.max.y, 0});
    const Vec3 b = cam.world_to_screen({ring->box.max.x, ring->box.min.y, 0});
    const float pulse = float(0.5 + 0.5 * std::sin(e.time() * 2 * M_PI * 0.8));
    return AccessRing{{a.x, a.y, b.x - a.x, b.y - a.y}, ring->target, pulse};
}

void draw_access_ring(SDL_Renderer* r, AccessRing ring, int screen_w, int screen_h) {
    const float unit = std::max(1.0f, float(std::min(screen_w, screen_h)) / 540.0f);
    const float pad = (4 + 4 * ring.pulse) * unit;
    // A piece at the edge of the screen gets its ring just inside the edge, never cut off.
    const float inset = (8 + 13) * unit + 1;
    const float x0 = std::max(ring.box.x, inset), y0 = std::max(ring.box.y, inset);
    const float x1 = std::min(ring.box.x + ring.box.w, float(screen_w) - inset);
    const float y1 = std::min(ring.box.y + ring.box.h, float(screen_h) - inset);
    ring.box = {x0, y0, std::max(x1 - x0, 2.0f), std::max(y1 - y0, 2.0f)};
    const float r0 = std::min({14 * unit, ring.box.w / 2, ring.box.h / 2});
    const float cx[4] = {ring.box.x + ring.box.w - r0, ring.box.x + r0, ring.box.x + r0,
                         ring.box.x + ring.box.w - r0};
    const float cy[4] = {ring.box.y + r0, ring.box.y + r0, ring.box.y + ring.box.h - r0,
                         ring.box.y + ring.box.h - r0};
    constexpr int kArc = 8;
    auto path = [&](float d, std::vector<SDL_FPoint>& out) {
        out.clear();
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k <= kArc; ++k) {
                // Corner c turns from c*90 to (c+1)*90 degrees; screen y points down.
                const double t = (c + double(k) / kArc) * M_PI / 2;
                out.push_back(
                    {cx[c] + (r0 + d) * float(std::cos(t)), cy[c] - (r0 + d) * float(std::sin(t))});
            }
    };
    const SDL_Color warm =
        ring.target ? SDL_Color{72, 196, 120, 255} : SDL_Color{255, 170, 30, 255};
    struct Band {
        float from, to;
        SDL_Color c;
    };
    const Band bands[] = {{0, 3, {255, 255, 255, 255}}, {3, 10, warm}, {10, 13, {60, 36, 20, 255}}};
    std::vector<SDL_FPoint> in, out;
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    for (const Band& b : bands) {
        path(pad + b.from * unit, in);
        path(pad + b.to * unit, out);
        v.clear();
        idx.clear();
        for (size_t k = 0; k < in.size(); ++k) {
            v.push_back({in[k], b.c, {0, 0}});
            v.push_back({out[k], b.c, {0, 0}});
        }
        const int n = int(in.size());
        for (int k = 0; k < n; ++k) {
            const int a0 = 2 * k, a1 = 2 * k + 1, b0 = 2 * ((k + 1) % n), b1 = b0 + 1;
            idx.insert(idx.end(), {a0, a1, b1, a0, b1, b0});
        }
        SDL_RenderGeometry(r, nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()));
    }
}

using art::column_length;
using art::scale_bucket;

/// Runs fn(0) .. fn(n - 1) on up to kMaxWorkers threads (this one among them).
template <class F>
void in_parallel(size_t n, F&& fn) {
    size_t workers = std::min<size_t>({n, kMaxWorkers, worker_threads()});
    if (workers <= 1) {
        for (size_t i = 0; i < n; ++i) fn(i);
        return;
    }
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i = next++; i < n; i = next++) fn(i);
    };
    std::vector<std::thread> pool;
    for (size_t i = 1; i < workers; ++i) pool.emplace_back(run);
    run();
    for (auto& t : pool) t.join();
}

bool read_file(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

Color color_over_life(const std::vector<Color>& cs, float t) {
    if (cs.empty()) return Color{};
    if (cs.size() == 1) return cs[0];
    float p = std::clamp(t, 0.0f, 1.0f) * float(cs.size() - 1);
    size_t i = std::min(size_t(p), cs.size() - 2);
    float f = p - float(i);
    const Color &a = cs[i], &b = cs[i + 1];
    return Color{lerp(a.r, b.r, f), lerp(a.g, b.g, f), lerp(a.b, b.b, f), lerp(a.a, b.a, f)};
}

}  // namespace

void set_font_path(const std::string& path) {
    font_override() = path;
}

std::string font_path() {
    if (!font_override().empty()) return font_override();
    static const std::string found = fontconfig_match(kDefaultFont);
    return found;
}

// --- the renderer ------------------------------------------------------------------------------

struct Renderer::Impl {
    struct Tex {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        bool opaque = false;
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        float ppu = 0;  // the pixel scale it was made for
        uint64_t used = 0;
        uint64_t needed = 0;  // the art pass that found an object showing it
        size_t bytes = 0;
        SDL_Color mod{255, 255, 255, 255};
        bool flat = false;  // every pixel flat_color; the texture itself is a small swatch
        SDL_Color flat_color{255, 255, 255, 255};
        SDL_Rect visible{0, 0, 0, 0};  // the part not wholly see-through (empty: none)
        bool ahead = false;            // made for the scene that comes next, kept until it is there
    };
    struct SvgFile {
        bool ok = false;
        std::string text;
        Vec2 natural{100, 100};
        std::optional<uint32_t> flat;  // one colour all over: nothing to rasterise
    };
    /// A picture to make: the SVG asked at its pixel size, rasterised on worker threads.
    struct Job {
        std::string key, file;
        int w = 0, h = 0;            // the texture's size
        int full_w = 0, full_h = 0;  // the whole art's, which a part is cut from
        art::Crop crop;              // the part made, for art reaching past the screen
        std::string marked;          // what the disk cache keys a part by
        bool draft = false;          // made smaller than it is drawn, for the first picture
        bool shown = true;           // an object shows it now (else it can only show it)
        std::optional<uint32_t> flat;
        const std::string* text = nullptr;  // the SVG; null when the file is missing
        std::vector<art::Band> bands;       // none when the file is missing, flat or on disk
        art::Ready ready;
        std::string note;  // why a disk cache file was refused
        bool from_disk = false;
        // Read from disk straight into its texture's own pixels (software): the texture,
        // locked until the file is read, and what looking the pixels over found.
        SDL_Texture* direct = nullptr;
        uint32_t* into = nullptr;
        art::Look look;
        /// What the disk cache keys the picture by.
        const std::string& disk_text() const { return crop.whole() ? *text : marked; }
    };

    enum Kind { kSprite, kText, kParticles, kMasked };
    struct Item {
        int order;
        float z;
        uint64_t serial;
        int kind;
        ObjectData* d;
        Affine m;
        int clip;         // index into clips, -1 for none
        int group = -1;   // the masked group it is drawn in, -1 for the frame itself
        int masked = -1;  // kMasked: the group it stands for
    };
    /// The descendants of an object with a sprite mask, drawn apart and clipped to the shape.
    struct Group {
        ObjectData* owner = nullptr;
        std::vector<Item> items;
    };

    SDL_Renderer* r;
    std::string data_dir, font_file, font_open;
    bool font_looked_up = false, font_failed = false;
    /// The font, as the text's pictures on disk know it ("": not kept there), once looked up.
    std::optional<std::string> font_id;
    std::unordered_map<std::string, SvgFile> files;
    std::unordered_map<std::string, Tex> svg;
    size_t svg_bytes = 0, budget = kDefaultArtBudget;
    uint64_t need_pass = 0;  // art passes made
    int needed_gen = -1;     // the scene generation the last pass looked at
    int trimmed_gen = -1;    // the scene generation the heap's free pages were handed back in
    std::unordered_map<int, TTF_Font*> fonts;
    std::unordered_map<std::string, Tex> texts;
    struct Wash {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
    };
    std::unordered_map<uint32_t, Wash> washes;  // by colour
    std::set<std::string> reported;
    uint64_t draw_no = 1;  // frames drawn, from 1: 0 marks art no frame has drawn
    /// Art drawn stretched past the target in software, kept stretched at the size it is
    /// drawn: what SDL would otherwise stretch into two frame-sized scratch surfaces it makes
    /// and frees at every copy. One per source texture, made again when the stretch changes.
    struct Stretched {
        SDL_Texture* tex = nullptr;
        SDL_Rect src{}, dst{};
        uint64_t used = 0;
        bool held = false;   // made for the scene that comes next, kept until it is there
        bool ahead = false;  // made ahead and not drawn yet
    };
    std::unordered_map<SDL_Texture*, Stretched> stretched;
    /// Kept stretches whose art moved or left, held a while for the next one of their size:
    /// a scene's background is mostly stretched to the size the last one was, and a texture
    /// taken again is neither allocated nor cleared (the stretch overwrites every pixel).
    struct Spare {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        uint64_t since = 0;
    };
    std::vector<Spare> spare_stretches;
    static constexpr size_t kSpareStretches = 2;
    static constexpr uint64_t kSpareFrames = 600;  // ten seconds at 60 frames a second
    bool software = false;
    bool stretches_kept = true;
    // Art reaching past every edge of the screen is made only as far as the screen shows it.
    // A part is made for art that stays where it is: art asked for at another part goes
    // whole from then on, rather than be made again as it moves.
    bool crops_on = true;
    Camera view;                                            // the camera of the frame being drawn
    std::unordered_map<std::string, art::Crop> crop_asked;  // by the whole art's key
    std::set<std::string> crop_moved;
    float ppu = 0;
    float art_scale = 1;  // art is made at this share of the size it is drawn
    Engine* e = nullptr;
    RenderStats stats;
    std::vector<Item> items;
    std::vector<Group> groups;
    SDL_Texture* mask_target = nullptr;  // where a masked group and its shape are drawn
    /// While a masked group is drawn: the part of the frame its target stands for.
    std::optional<SDL_Rect> group_out;
    int mask_target_w = 0, mask_target_h = 0;
    SDL_Texture* mask_out = nullptr;  // the clipped group, copied onto the frame
    int mask_out_w = 0, mask_out_h = 0;
    std::vector<uint8_t> mask_alpha, mask_pixels;
    std::vector<float> mask_signature;  // of the group mask_out holds
    uint64_t mask_made = 0;             // the frame a group was last drawn through mask_target
    std::vector<SDL_Rect> clips;
    std::unordered_map<uint32_t, int> content_clip;  // object index -> clip of its subtree
    int clip_set = -2;
    std::vector<Job> jobs;
    std::unique_ptr<ArtDiskCache> disk;     // rasterised art kept between launches
    std::unique_ptr<ArtPrefetch> prefetch;  // the coming scene's art, made ahead
    std::string prefetch_scene;             // the scene it is made for
    std::vector<ArtPlacement> coming;       // where that scene shows its sprites as it starts
    int prefetch_gen = -1;                  // the scene generation it started in
    bool prefetch_on = true;
    int ahead_taken = 0;  // textures made from art made ahead since the last frame drawn
    int64_t screen_pixels = 1080 * 1920;       // of the target drawn last
    std::vector<uint32_t> words, shown_words;  // what the last frame drew, word by word
    std::vector<size_t> ends, shown_ends;      // where each top-level item's words end
    size_t head_end = 0, shown_head = 0;       // where the camera's and the clips' words end
    size_t ring_begin = 0, shown_ring = 0;     // where the access highlight's words begin
    bool shown_valid = false;                  // the target shows shown_words
    bool skip_unchanged = false;
    // The still layer: the frame's first items, unchanged since the frame before, composed
    // once on the background and copied whole while they stay so.
    bool still_layers = false;
    size_t still = 0;  // this frame's still items
    SDL_Texture* layer = nullptr;
    int layer_w = 0, layer_h = 0;
    size_t layer_items = 0;
    std::vector<uint32_t> layer_words;
    std::vector<SDL_Vertex> verts, fading_verts;
    std::vector<int> indices, fading_indices;
    bool ttf_ok = false;  // SDL_ttf loaded and started by the first font asked for
    // Drawing only what changed: each top-level item's place on the target (a rectangle that
    // holds every pixel it touches), a key that finds it again the next frame, whether it is
    // never the same twice (particles), and whether SDL draws it the same however it is clipped.
    bool changed_only = false;
    bool drawn_whole = false;  // the target shows the frame the shown_* figures describe
    bool dirty_on = false;     // drawing is clipped to `dirty` besides the items' own clips
    SDL_Rect dirty{};
    std::vector<SDL_Rect> bounds, shown_bounds;
    std::vector<std::vector<SDL_Rect>> parts, shown_parts;  // plain pieces' rectangles by cell
    std::vector<uint64_t> keys, shown_keys;
    std::vector<char> restless, shown_restless, exact;
    std::vector<SDL_Rect> rects;

    Impl(SDL_Renderer* rr, std::string dir, std::string font)
        : r(rr), data_dir(std::move(dir)), font_file(std::move(font)) {
        if (!art_cache_dir().empty()) disk = std::make_unique<ArtDiskCache>(art_cache_dir());
        prefetch_on = art_prefetch();
        SDL_RendererInfo info{};
        software = r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
#ifdef __GLIBC__
        // Pixels of art and the surfaces they are made in get pages of their own, handed back
        // when freed; otherwise the allocator raises the size it does so from and keeps them.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    }
    ~Impl() {
        prefetch.reset();
        clear();
        for (auto& [px, f] : fonts) ttf::CloseFont(f);
        if (ttf_ok) ttf::Quit();
    }

    void drop_stretched(SDL_Texture* of) {
        auto it = stretched.find(of);
        if (it == stretched.end()) return;
        spare_stretch(it->second.tex);
        stretched.erase(it);
    }

    /// Holds a kept stretch's texture for the next stretch of its size, the oldest held one
    /// going when there are too many.
    void spare_stretch(SDL_Texture* tex) {
        if (!tex) return;
        Spare s{tex, 0, 0, draw_no};
        if (SDL_QueryTexture(tex, nullptr, nullptr, &s.w, &s.h) != 0) {
            SDL_DestroyTexture(tex);
            return;
        }
        if (spare_stretches.size() >= kSpareStretches) {
            SDL_DestroyTexture(spare_stretches.front().tex);
            spare_stretches.erase(spare_stretches.begin());
        }
        spare_stretches.push_back(s);
    }

    /// A target texture of w x h for a kept stretch: a held one of that size, else a new one.
    SDL_Texture* stretch_texture(int w, int h) {
        for (auto it = spare_stretches.begin(); it != spare_stretches.end(); ++it) {
            if (it->w != w || it->h != h) continue;
            SDL_Texture* tex = it->tex;
            spare_stretches.erase(it);
            ++stats.stretch_reused;
            return tex;
        }
        return new_stretch_texture(w, h);
    }

    SDL_Texture* new_stretch_texture(int w, int h) {
        return SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    }

    void drop_spare_stretches() {
        for (const Spare& s : spare_stretches) SDL_DestroyTexture(s.tex);
        spare_stretches.clear();
    }

    void drop_all_stretched() {
        for (auto& [k, t] : stretched) SDL_DestroyTexture(t.tex);
        stretched.clear();
        drop_spare_stretches();
    }

    void clear() {
        drop_all_stretched();
        for (auto& [k, t] : svg) SDL_DestroyTexture(t.tex);
        for (auto& [k, t] : texts) SDL_DestroyTexture(t.tex);
        release_scratch();
        svg.clear();
        svg_bytes = 0;
        needed_gen = -1;
        texts.clear();
        shown_valid = false;
        drawn_whole = false;
    }

    /// The textures and buffers masked groups, shades and the still layer are drawn with; they
    /// are made again when a scene needs them. A scene's start keeps the still layer, which its
    /// next frame composes again anyway, and the masks' when the scene draws masked groups:
    /// letting a large texture go and making it again costs its first frames dearly.
    void release_scratch(bool keep_layer = false, bool keep_masks = false) {
        for (auto& [k, w] : washes) SDL_DestroyTexture(w.tex);
        washes.clear();
        mask_signature.clear();
        if (!keep_masks) {
            drop_mask_target();
            if (mask_out) SDL_DestroyTexture(mask_out);
            mask_out = nullptr;
            mask_out_w = mask_out_h = 0;
        }
        if (!keep_layer) {
            if (layer) SDL_DestroyTexture(layer);
            layer = nullptr;
            layer_w = layer_h = 0;
        }
        layer_items = 0;
        layer_words.clear();
    }

    /// Lets go of what a masked group is drawn with while it changes: the target and the
    /// buffers it is read back into (its result, mask_out, stays).
    void drop_mask_target() {
        if (mask_target) SDL_DestroyTexture(mask_target);
        mask_target = nullptr;
        mask_target_w = mask_target_h = 0;
        std::vector<uint8_t>().swap(mask_alpha);
        std::vector<uint8_t>().swap(mask_pixels);
    }

    /// Whether a living object draws its descendants masked.
    static bool shows_masks(Engine& en) {
        for (ObjectData* d : en.objects())
            if (d->mask && d->mask->enabled && !d->children.empty()) return true;
        return false;
    }

    /// A texture without alpha of one colour, at least w×h: the see-through wash of a shade.
    SDL_Texture* wash(SDL_Color c, int w, int h) {
        uint32_t key = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
        Wash& slot = washes[key];
        if (slot.tex && slot.w >= w && slot.h >= h) return slot.tex;
        if (slot.tex) SDL_DestroyTexture(slot.tex);
        slot = {};
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        if (!s) return nullptr;
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.r, c.g, c.b));
        slot.tex = SDL_CreateTextureFromSurface(r, s);
        SDL_FreeSurface(s);
        if (!slot.tex) return nullptr;
        SDL_SetTextureBlendMode(slot.tex, SDL_BLENDMODE_BLEND);
        slot.w = w;
        slot.h = h;
        return slot.tex;
    }

    void error_once(const std::string& key, const std::string& line) {
        if (reported.insert(key).second && e) e->log.error(line);
    }

    std::string art_path(const std::string& file) const {
        if (!file.empty() && file[0] == '/') return file;
        return data_dir + "/assets/art/" + file;
    }

    const SvgFile& svg_file(const std::string& file) {
        auto it = files.find(file);
        if (it != files.end()) return it->second;
        SvgFile f;
        if (read_file(art_path(file), f.text)) {
            f.ok = true;
            if (auto n = svg::natural_size(f.text)) f.natural = *n;
            f.flat = svg::flat_color(f.text);
        } else {
            error_once("file:" + file, "missing art " + file);
        }
        return files.emplace(file, std::move(f)).first->second;
    }

    /// A texture of finished pixels (the surface is freed): opaque art is drawn without
    /// blending (it is faster in software), flat art is filled from a small swatch.
    Tex upload(art::Ready& rd) {
        Tex t;
        if (!rd.surface) return t;
        t.w = rd.w;
        t.h = rd.h;
        t.opaque = rd.opaque;
        t.visible = rd.visible;
        if (rd.flat) {
            t.flat = true;
            t.flat_color = {Uint8(rd.first >> 16), Uint8(rd.first >> 8), Uint8(rd.first),
                            Uint8(rd.first >> 24)};
        }
        t.tex = SDL_CreateTextureFromSurface(r, rd.surface);
        art::release(rd);
        if (t.tex) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
        t.bytes = t.tex ? (t.flat ? 4 * 4 * 4 : size_t(t.w) * size_t(t.h) * 4) : 0;
        return t;
    }

    /// Where the part of t that is not wholly see-through lands when t is copied 1:1 on dst.
    static SDL_Rect visible_on(const Tex& t, const SDL_Rect& dst, bool hflip, bool vflip) {
        const SDL_Rect& v = t.visible;
        return {dst.x + (hflip ? t.w - v.x - v.w : v.x), dst.y + (vflip ? t.h - v.y - v.h : v.y),
                v.w, v.h};
    }

    /// Where an unturned quad with corners on whole pixels lands (a pixel more or less than
    /// the art's size counts as its size) and how it is mirrored.
    static SDL_Rect place(const Tex& t, const SDL_FPoint (&p)[4], bool flip, bool& hflip,
                          bool& vflip) {
        int left = int(std::min(p[0].x, p[1].x)), top = int(std::min(p[0].y, p[3].y));
        int w = int(std::fabs(p[1].x - p[0].x)), h = int(std::fabs(p[0].y - p[3].y));
        // Art is made at the ceiling of its pixel size: a pixel more or less is drawn 1:1.
        if (w > 0 && h > 0 && std::abs(w - t.w) <= 1 && std::abs(h - t.h) <= 1) {
            w = t.w;
            h = t.h;
        }
        hflip = (p[1].x < p[0].x) != flip;
        vflip = p[0].y < p[3].y;
        return {left, top, w, h};
    }

    /// place() once the corners are put on whole pixels.
    static SDL_Rect place_on_pixels(const Tex& t, SDL_FPoint (&p)[4], bool flip, bool& hflip,
                                    bool& vflip) {
        for (auto& q : p) q = {std::round(q.x), std::round(q.y)};
        return place(t, p, flip, hflip, vflip);
    }

    Tex make_texture(SDL_Surface* s) {
        art::Ready rd = art::finish(s);
        return upload(rd);
    }

    /// The cache key of an SVG at w×h pixels, or of a part of it; w and h come back as the
    /// texture's size.
    static std::string texture_key(const std::string& file, int& w, int& h,
                                   const art::Crop& crop = {}) {
        return art::key(file, w, h, crop);
    }

    /// Queues the SVG at w×h unless it is cached or queued already.
    /// needed: a living object can show it (the art pass under way found it); draft: made
    /// smaller than it is drawn, for the first picture; shown: an object shows it now (else it
    /// is only one of the looks it can take, and does not count as drawn in this frame).
    void want(std::vector<Job>& jobs, const std::string& file, int w, int h, bool needed = false,
              bool draft = false, bool shown = true, const art::Crop& crop = {}) {
        const int full_w = w, full_h = h;
        std::string key = texture_key(file, w, h, crop);
        auto it = svg.find(key);
        if (it != svg.end()) {
            if (shown) it->second.used = draw_no;
            if (needed) it->second.needed = need_pass;
            return;
        }
        for (Job& j : jobs)
            if (j.key == key) {
                j.shown = j.shown || shown;
                return;
            }
        const SvgFile& f = svg_file(file);
        Job j;
        j.key = std::move(key);
        j.file = file;
        j.w = w;
        j.h = h;
        j.full_w = crop.whole() ? w : full_w;
        j.full_h = crop.whole() ? h : full_h;
        j.crop = crop;
        j.draft = draft;
        j.shown = shown;
        if (f.ok) {
            j.flat = f.flat;
            j.text = &f.text;
            if (!crop.whole()) j.marked = art::part_text(f.text, full_w, full_h, crop);
        }
        jobs.push_back(std::move(j));
    }

    /// Makes the queued SVGs, several bands at once (the rasteriser keeps no shared state),
    /// from the disk cache when it holds them, and their textures here, on the renderer's
    /// thread.
    /// first_frame: the target has never been drawn on (see touch_target).
    void make_all(std::vector<Job>& jobs, bool first_frame = false) {
        if (jobs.empty()) return;
        std::vector<Job*> drawn;
        for (Job& j : jobs)
            if (j.text && !j.flat) drawn.push_back(&j);
        if (disk) {
            std::vector<std::thread> touching;
            if (first_frame) touching = touch_target();
            if (software)
                for (Job* j : drawn) lock_for_disk(*j);
            in_parallel(drawn.size(), [&](size_t i) {
                Job& j = *drawn[i];
                if (j.into) {
                    j.from_disk = disk->load_into(j.disk_text(), j.w, j.h, j.into, j.note);
                    if (j.from_disk) j.look = art::look_over(j.into, j.w, j.h, size_t(j.w) * 4);
                } else {
                    j.from_disk = art::from_disk(*disk, j.disk_text(), j.w, j.h, j.ready, j.note);
                }
            });
            for (std::thread& t : touching) t.join();
            for (Job* j : drawn) unlock_for_disk(*j);
        }
        std::vector<art::Band*> work;
        for (Job* j : drawn) {
            if (j->ready.surface || j->direct) continue;
            j->bands = art::bands_of(*j->text, j->full_w, j->full_h, j->crop);
            for (art::Band& b : j->bands) work.push_back(&b);
        }
        // Without SDL_image no art is rasterised: one line says so, not one per picture.
        std::string no_library;
        if (!work.empty() && !img::load(no_library))
            error_once("art library", "cannot draw art: " + no_library);
        in_parallel(work.size(), [&](size_t i) { art::rasterise(*work[i]); });
        std::vector<Job*> fresh;
        for (Job* j : drawn) {
            if (j->bands.empty()) continue;
            std::string error;
            SDL_Surface* s = art::join_bands(j->bands, j->w, j->h, error);
            if (s) {
                fresh.push_back(j);
                j->ready.surface = s;
            } else {
                j->ready.error = error;
            }
        }
        in_parallel(fresh.size(), [&](size_t i) {
            Job& j = *fresh[i];
            j.ready = art::finish(j.ready.surface);
            if (disk) art::to_disk(*disk, j.disk_text(), j.ready);
        });
        for (Job& j : jobs) {
            if (j.flat) j.ready = art::swatch(*j.flat, j.w, j.h);
            if (!j.note.empty() && e) e->log.debug("art cache: " + j.file + ": " + j.note);
            Tex t;
            std::string error = j.ready.error;
            if (j.direct || j.ready.surface) {
                t = j.direct ? read_in(j) : upload(j.ready);
                if (t.tex) {
                    ++stats.rasterised;
                    stats.from_disk += j.from_disk;
                } else
                    error = SDL_GetError();
            }
            if (!t.tex && j.text && no_library.empty())
                error_once("svg:" + j.file, "cannot draw art " + j.file + ": " + error);
            add_texture(std::move(j.key), t, j.draft, j.shown);
        }
        jobs.clear();
    }

    /// Before the first frame the window's pixels have never been drawn on: they are fresh
    /// memory, taken in page by page as they are first written (some milliseconds at
    /// 1080x1920, a quarter of that in four parts at once). Threads of their own clear them
    /// once while the frame's art gets its textures and is read; the frame covers them anyway.
    /// Software drawing in a window only.
    std::vector<std::thread> touch_target() {
        std::vector<std::thread> touching;
        if (!software || SDL_GetRenderTarget(r) || worker_threads() <= 1) return touching;
        SDL_Window* win = SDL_RenderGetWindow(r);
        SDL_Surface* s = win ? SDL_GetWindowSurface(win) : nullptr;
        if (!s || !s->pixels || s->h <= 0) return touching;
        constexpr int kParts = 4;
        const int rows = (s->h + kParts - 1) / kParts;
        for (int y = 0; y < s->h; y += rows) {
            auto* from = static_cast<Uint8*>(s->pixels) + size_t(y) * size_t(s->pitch);
            const size_t n = size_t(std::min(rows, s->h - y)) * size_t(s->pitch);
            touching.emplace_back([from, n] { std::memset(from, 0, n); });
        }
        return touching;
    }

    /// A texture for art the disk cache holds, locked for its file to be read straight into
    /// its pixels, when they lie in place without padding (the software renderer's do).
    void lock_for_disk(Job& j) {
        if (!disk->holds(j.disk_text(), j.w, j.h)) return;
        SDL_Texture* tex =
            SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, j.w, j.h);
        if (!tex) return;
        void* px = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(tex, nullptr, &px, &pitch) != 0 || pitch != j.w * 4) {
            if (px) SDL_UnlockTexture(tex);
            SDL_DestroyTexture(tex);
            return;
        }
        j.direct = tex;
        j.into = static_cast<uint32_t*>(px);
    }

    /// The texture's pixels are in: it is unlocked, or let go when the file was refused (the
    /// art is then rasterised as if the disk had none).
    void unlock_for_disk(Job& j) {
        if (!j.direct) return;
        SDL_UnlockTexture(j.direct);
        j.into = nullptr;
        if (!j.from_disk) {
            SDL_DestroyTexture(j.direct);
            j.direct = nullptr;
        }
    }

    /// The Tex of art read into its texture; art of one colour is kept as a swatch instead.
    Tex read_in(Job& j) {
        SDL_Texture* tex = std::exchange(j.direct, nullptr);
        if (j.look.flat) {
            SDL_DestroyTexture(tex);
            art::Ready rd = art::swatch(j.look.first, j.w, j.h);
            return upload(rd);
        }
        Tex t;
        t.tex = tex;
        t.w = j.w;
        t.h = j.h;
        t.opaque = j.look.opaque;
        t.visible = j.look.visible;
        SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
        t.bytes = size_t(t.w) * size_t(t.h) * 4;
        return t;
    }

    void add_texture(std::string key, Tex t, bool draft = false, bool shown = true) {
        t.ppu = draft ? -1.0f : ppu;  // a draft is let go soon after it is left
        // A draft shows for a frame or two: stretched to its nearest texels, not blended
        // between them, which is several times faster.
        if (draft && t.tex) SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeNearest);
        t.used = shown ? draw_no : 0;
        t.needed = need_pass;
        svg_bytes += t.bytes;
        svg.emplace(std::move(key), t);
    }

    /// The SVG rasterised at w×h pixels (capped), cached.
    Tex* svg_texture(const std::string& file, int w, int h, bool draft = false,
                     const art::Crop& crop = {}) {
        const int full_w = w, full_h = h;
        std::string key = texture_key(file, w, h, crop);
        auto it = svg.find(key);
        if (it == svg.end()) {
            std::vector<Job> one;
            want(one, file, full_w, full_h, false, draft, true, crop);
            make_all(one);
            it = svg.find(key);
        }
        if (it == svg.end()) return nullptr;
        it->second.used = draw_no;
        return it->second.tex ? &it->second : nullptr;
    }

    /// The pixel size a sprite's art is made at; true when it is a draft, made smaller.
    bool sprite_pixels(const SpriteInfo& si, const Affine& m, int& w, int& h) const {
        const int bucket = scale_bucket(m);
        // Only art covering a quarter of the screen or more is worth a draft: smaller art is
        // made or read quickly enough, and copied 1:1 it is drawn several times faster than
        // stretched.
        const float k = float(bucket);
        if (art_scale < 1 &&
            int64_t(si.size.x * ppu * k) * int64_t(si.size.y * ppu * k) * 4 >= screen_pixels) {
            w = int(std::ceil(si.size.x * ppu * k * art_scale - 1e-3f));
            h = int(std::ceil(si.size.y * ppu * k * art_scale - 1e-3f));
            return true;
        }
        art::sprite_pixels(si.size, ppu, bucket, w, h);
        return false;
    }

    Tex* sprite_texture(const SpriteInfo& si, const Affine& m) {
        int w = 0, h = 0;
        const bool draft = sprite_pixels(si, m, w, h);
        return svg_texture(si.file, w, h, draft);
    }

    void particle_pixels(const ParticlePreset& p, float& aspect, int& w, int& h) {
        art::particle_pixels(p.size, p.size_end, svg_file(p.sprite).natural, ppu, aspect, w, h);
    }

    Tex* particle_texture(const ParticlePreset& p, float& aspect) {
        int w = 0, h = 0;
        particle_pixels(p, aspect, w, h);
        return svg_texture(p.sprite, w, h);
    }

    /// The part of a sprite's art made at w×h that is made (see crops_on); whole for a draft.
    art::Crop sprite_crop(const SpriteInfo& si, bool flip, const Affine& m, int w, int h,
                          bool draft) {
        if (!crops_on || draft) return {};
        art::Crop c = art::screen_crop(si.size, si.pivot, flip, m, view, w, h);
        if (c.whole()) return c;
        int tw = w, th = h;
        std::string whole = texture_key(si.file, tw, th);
        if (crop_moved.count(whole)) return {};
        auto [it, fresh] = crop_asked.emplace(std::move(whole), c);
        if (!fresh && !(it->second == c)) {
            crop_moved.insert(it->first);
            return {};
        }
        return c;
    }

    /// The art a sprite shows through m: its pixel size, whether it is a draft, and the part of
    /// it made (of the look shown; the other looks of a collection are made whole).
    struct SpriteArt {
        int w = 0, h = 0;
        bool draft = false;
        art::Crop crop;
    };
    SpriteArt sprite_art(const SpriteInfo& si, bool flip, const Affine& m, bool shown) {
        SpriteArt a;
        a.draft = sprite_pixels(si, m, a.w, a.h);
        if (shown) a.crop = sprite_crop(si, flip, m, a.w, a.h, a.draft);
        return a;
    }

    /// Calls fn(file, w, h, draft, crop) for the art an object shows (all_sprites: can show):
    /// its sprite, or every sprite of its collection, and its particles.
    template <class F>
    void art_of(ObjectData& d, const Affine& m, bool all_sprites, F&& fn) {
        if (d.sprite) {
            const SpriteInfo* shown = d.sprite->info();
            auto one = [&](const SpriteInfo& si) {
                const SpriteArt a = sprite_art(si, d.sprite->flip_x, m, &si == shown);
                fn(si.file, a.w, a.h, a.draft, a.crop);
            };
            if (all_sprites) {
                for (const SpriteInfo& si : d.sprite->sprites)
                    if (!si.file.empty()) one(si);
            } else if (shown && !shown->file.empty()) {
                one(*shown);
            }
        }
        if (d.particles && !d.particles->preset.sprite.empty() &&
            d.particles->preset.shape.kind == ParticleShape::kNone) {
            float aspect = 1;
            int w = 0, h = 0;
            particle_pixels(d.particles->preset, aspect, w, h);
            fn(d.particles->preset.sprite, w, h, false, art::Crop{});
        }
    }

    /// Queues the art an object can show: every sprite of its collection and its particles.
    void want_object(std::vector<Job>& jobs, ObjectData& d, const Affine& m, bool all_sprites) {
        art_of(d, m, all_sprites,
               [&](const std::string& file, int w, int h, bool draft, const art::Crop& crop) {
                   want(jobs, file, w, h, false, draft, true, crop);
               });
    }

    /// Marks the art every living object can show (the scene, its survivors, the overlays).
    void mark_needed(Engine& en) {
        ++need_pass;
        needed_gen = en.scene_generation();
        for (ObjectData* d : en.objects())
            art_of(*d, en.world_matrix(*d), true,
                   [&](const std::string& file, int w, int h, bool, const art::Crop& crop) {
                       auto it = svg.find(texture_key(file, w, h, crop));
                       if (it != svg.end()) it->second.needed = need_pass;
                   });
    }

    bool in_use(const Tex& t) const {
        return t.used == draw_no || t.needed == need_pass || t.ahead;
    }

    // --- the coming scene's art ----------------------------------------------------------

    // Textures made from art made ahead in a frame: so many, or so many bytes (each costs a
    // copy of its pixels).
    static constexpr size_t kTakenPerFrame = 4;
    static constexpr size_t kTakenBytesPerFrame = size_t(6) << 20;
    static constexpr int kInlinePerFrame = 2;  // pieces made a frame without threads
    // Drawn frame after frame (a window), a scene's first frames take no art made ahead and
    // let no art go, and the coming scene's stretches are made ahead. Drawn now and then
    // (pictures taken headless), nothing is put off: a later frame may be long in coming.
    static constexpr int kSettlingFrames = 2;
    int settling_gen = -1;           // the scene frames_in_scene counts for
    int frames_in_scene = 0;         // frames asked of it
    int64_t last_drawn = -2;         // the engine's frame last drawn
    bool frame_after_frame = false;  // the frame before this one was drawn too

    void count_frames_of(Engine& en) {
        frame_after_frame = en.frame_count() <= last_drawn + 1;
        if (en.scene_generation() == settling_gen) return;
        settling_gen = en.scene_generation();
        frames_in_scene = 0;
    }

    bool settling() const {
        return frame_after_frame && frames_in_scene <= kSettlingFrames;
    }

    /// Textures of finished pixels made ahead (unless the art was made meanwhile).
    void adopt(std::vector<ArtPrefetch::Done> done) {
        for (ArtPrefetch::Done& d : done) {
            if (!d.note.empty() && e) e->log.debug("art cache: " + d.file + ": " + d.note);
            if (svg.count(d.key)) {
                art::release(d.ready);
                continue;
            }
            Tex t = upload(d.ready);
            if (!t.tex) continue;
            add_texture(d.key, t);
            // Neither drawn nor shown yet: only the scene to come holds it.
            Tex& held = svg[d.key];
            held.ahead = true;
            held.used = 0;
            held.needed = 0;
            ++ahead_taken;
        }
    }

    void end_prefetch() {
        prefetch.reset();
        prefetch_scene.clear();
        coming.clear();
        for (auto& [key, t] : svg) t.ahead = false;
        // Stretches made for the scene go the way of any other from now on: kept while drawn.
        for (auto& [of, st] : stretched)
            if (st.held) st.held = false, st.used = draw_no;
    }

    /// Follows the scene the game says comes next: starts making its art, takes a few
    /// finished pieces a frame, and once it is there takes the rest (waiting for it).
    void follow_prefetch(Engine& en) {
        if (prefetch && en.scene_generation() != prefetch_gen) {
            if (en.scene_name() == prefetch_scene) adopt(prefetch->take_all());
            end_prefetch();
        }
        if (prefetch && (en.next_scene != prefetch_scene || ppu != prefetch->ppu())) end_prefetch();
        if (!prefetch && prefetch_on && !en.next_scene.empty() &&
            en.next_scene != en.scene_name() &&
            !(prefetch_gen == en.scene_generation() && prefetch_scene == en.next_scene)) {
            std::set<std::string> have;
            for (const auto& [key, t] : svg) have.insert(key);
            prefetch_scene = en.next_scene;
            prefetch_gen = en.scene_generation();
            prefetch = std::make_unique<ArtPrefetch>(
                en.data_dir, en.scene_file(prefetch_scene), en.particle_presets, ppu,
                crops_on ? &view : nullptr, std::move(have), disk.get(), prefetch_threads());
        }
        if (!prefetch) return;
        // A scene's own first frames are its dearest (its stretches, its still layer): the art
        // on its way waits for the frames after them.
        if (frame_after_frame && frames_in_scene < kSettlingFrames) return;
        prefetch->step(kInlinePerFrame);
        adopt(prefetch->take(kTakenPerFrame, kTakenBytesPerFrame));
        for (ArtPlacement& p : prefetch->take_placements()) coming.push_back(std::move(p));
        // The art on its way takes the place of art nothing shows any more.
        if (size_t room = prefetch->pending_bytes()) trim(en, room);
    }

    /// Lets art not in use go, least recently drawn first, until what is held fits the budget.
    /// The budget is what a 1080x1920 screen keeps; a smaller one, whose art is smaller in
    /// the same proportion, keeps as much less (never under kArtBudgetFloor).
    size_t screen_budget() const {
        constexpr double kFullPixels = 1080.0 * 1920.0;
        constexpr size_t kArtBudgetFloor = size_t(4) << 20;
        const double k = double(screen_pixels) / kFullPixels;
        if (k >= 1 || budget <= kArtBudgetFloor) return budget;
        return std::max(kArtBudgetFloor, size_t(double(budget) * k));
    }

    /// room: bytes of art on their way (made ahead for the coming scene) to make room for.
    void trim(Engine& en, size_t room = 0) {
        const size_t kept = screen_budget();
        const size_t target = kept > room ? kept - room : 0;
        if (svg_bytes <= target) return;
        if (needed_gen != en.scene_generation()) mark_needed(en);
        // First art nothing shows any more, then art a living object could show but the
        // frame did not draw (the other looks of a collection, a hidden panel): it is made
        // again, from the disk cache or the SVG, when it is shown. What the frame drew and what
        // was made for the coming scene stay.
        std::vector<std::tuple<bool, uint64_t, const std::string*>> idle;
        for (const auto& [key, t] : svg)
            if (t.used != draw_no && !t.ahead) idle.emplace_back(in_use(t), t.used, &key);
        std::sort(idle.begin(), idle.end());
        for (const auto& [could_show, used, key] : idle) {
            if (svg_bytes <= target) break;
            drop_svg(svg.find(*key));
        }
    }

    std::unordered_map<std::string, Tex>::iterator drop_svg(
        std::unordered_map<std::string, Tex>::iterator it) {
        drop_stretched(it->second.tex);
        if (it->second.tex) SDL_DestroyTexture(it->second.tex);
        svg_bytes -= it->second.bytes;
        return svg.erase(it);
    }

    TTF_Font* font(int px) {
        auto it = fonts.find(px);
        if (it != fonts.end()) return it->second;
        if (!font_looked_up) {
            font_looked_up = true;
            // SDL_ttf is loaded only now: most scenes, the first ones among them, draw no text.
            std::string why;
            if (ttf::load(why)) {
                ttf_ok = ttf::Init() == 0;
                if (!ttf_ok) why = SDL_GetError();
            }
            if (!ttf_ok) {
                font_failed = true;
                error_once("font", "no text: " + why);
                return nullptr;
            }
            if (font_file.empty()) {
                font_open = font_path();
            } else {
                // The settings name a font file of the data folder, never one elsewhere.
                font_open = file_inside(data_dir, font_file, why);
                if (font_open.empty()) {
                    font_failed = true;
                    error_once("font", "font refused: " + why);
                }
            }
            if (!font_failed && font_open.empty()) {
                font_failed = true;
                error_once("font", "no font for text (DejaVu Sans not found)");
            }
        }
        if (font_failed) return nullptr;
        TTF_Font* f = ttf::OpenFont(font_open.c_str(), px);
        if (!f) {
            font_failed = true;
            // Named as the settings name it, or by its path when it is the default font.
            const std::string& named = font_file.empty() ? font_open : font_file;
            error_once("font", "cannot open font " + named + ": " + SDL_GetError());
            return nullptr;
        }
        fonts.emplace(px, f);
        return f;
    }

    /// What a text's picture is kept on disk under: the text, its pixel size and the font, named
    /// by the file with its size and time (a font put in its place is drawn afresh), the default
    /// one by the name it is looked for by. "" when the font named cannot be found.
    std::string text_on_disk(const std::string& text, int px) {
        if (!font_id) {
            font_id.emplace();
            std::string path = font_override(), why;
            if (path.empty() && !font_file.empty()) path = file_inside(data_dir, font_file, why);
            if (path.empty() && font_file.empty()) {
                *font_id = "default " + std::string(kDefaultFont);
            } else if (!path.empty()) {
                std::error_code ec, ec2;
                const auto size = std::filesystem::file_size(path, ec);
                const auto time = std::filesystem::last_write_time(path, ec2);
                // The clock's count is a 128-bit number in some standard libraries.
                const auto ticks = static_cast<long long>(time.time_since_epoch().count());
                if (!ec && !ec2)
                    *font_id = path + " " + std::to_string(static_cast<unsigned long long>(size)) +
                               " " + std::to_string(ticks);
            }
        }
        if (font_id->empty()) return {};
        return "sunny-kitchen text 1\n" + *font_id + "\n" + std::to_string(px) + "\n" + text;
    }

    /// The text in white at px pixels (the colour is applied when drawing), cached.
    Tex* text_texture(const std::string& text, int px) {
        std::string key = std::to_string(px);
        key += '|';
        key += text;
        auto it = texts.find(key);
        if (it != texts.end()) {
            it->second.used = draw_no;
            return it->second.tex ? &it->second : nullptr;
        }
        // A text drawn before, in the same font at the same size, comes from the disk cache:
        // the text library (and the shaping libraries it brings, some megabytes) is not loaded
        // for the few words a grown-up sees on most launches.
        Tex t;
        const std::string on_disk = disk ? text_on_disk(text, px) : std::string();
        art::Ready rd;
        std::string note;
        const bool kept = !on_disk.empty() && art::from_disk_as_made(*disk, on_disk, rd, note);
        if (!note.empty() && e) e->log.debug("art cache: text " + text_excerpt(text) + ": " + note);
        if (kept) {
            t = upload(rd);
        } else if (TTF_Font* f = font(px)) {
            SDL_Surface* s =
                ttf::RenderUTF8_Blended_Wrapped(f, text.c_str(), {255, 255, 255, 255}, 0);
            if (s) {
                rd = art::finish(s);
                if (!on_disk.empty()) art::to_disk_as_made(*disk, on_disk, rd);
                t = upload(rd);
            }
        }
        t.opaque = false;
        t.used = draw_no;
        auto& slot = texts.emplace(std::move(key), t).first->second;
        return slot.tex ? &slot : nullptr;
    }

    // --- gathering what to draw ----------------------------------------------------------

    SDL_Rect screen_rect(const Affine& m, const Camera& cam, Vec2 half) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (Vec2 c : {Vec2{-half.x, -half.y}, Vec2{half.x, -half.y}, Vec2{half.x, half.y},
                       Vec2{-half.x, half.y}}) {
            Vec3 p = cam.world_to_screen(m.apply(Vec3{c.x, c.y, 0}));
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        int ix0 = int(std::lround(x0)), iy0 = int(std::lround(y0));
        return SDL_Rect{ix0, iy0, std::max(0, int(std::lround(x1)) - ix0),
                        std::max(0, int(std::lround(y1)) - iy0)};
    }

    static ObjectData* find_below(Engine& en, ObjectData& d, const std::string& name) {
        for (ObjectId c : d.children) {
            ObjectData* cd = en.data(c);
            if (!cd) continue;
            if (cd->name == name) return cd;
            if (ObjectData* deeper = find_below(en, *cd, name)) return deeper;
        }
        return nullptr;
    }

    void visit(Engine& en, const Camera& cam, ObjectData& d, const Affine* adjust, int clip,
               int group) {
        if (!d.active || d.dead) return;
        auto cc = content_clip.find(d.id.index);
        if (cc != content_clip.end()) clip = cc->second;

        Affine m = en.world_matrix(d);
        Affine press;
        if (adjust) m = *adjust * m;
        if (d.button && d.button->pressed && d.button->pressed_scale != 1.0f) {
            // The pressed look: the button and what it carries shrink about its centre.
            float k = d.button->pressed_scale;
            Affine s;
            s.m = {{{k, 0, 0}, {0, k, 0}, {0, 0, 1}}};
            s.t = Vec3{m.t.x - k * m.t.x, m.t.y - k * m.t.y, 0};
            press = adjust ? s * *adjust : s;
            adjust = &press;
            m = s * m;
        }

        float z = m.t.z;
        auto add = [&](int order, int kind) {
            Item it{order, z, d.serial, kind, &d, m, clip};
            it.group = group;
            items.push_back(it);
        };
        if (d.sprite && d.sprite->enabled && d.sprite->info()) add(d.sprite->order, kSprite);
        if (d.text && d.text->enabled && !d.text->text.empty()) add(d.text->order, kText);
        if (d.particles && !d.particles->live.empty()) add(d.particles->order, kParticles);
        // A mask inside a masked group adds nothing: its descendants stay in the outer group.
        int children_group = group;
        if (d.mask && d.mask->enabled && group < 0 && !d.children.empty()) {
            children_group = int(groups.size());
            groups.push_back({&d, {}});
            const bool own = d.sprite && d.sprite->enabled && d.sprite->info();
            add(own ? d.sprite->order : INT32_MIN, kMasked);
            items.back().masked = children_group;
        }

        if (d.scroll) {
            Vec2 half = d.scroll->viewport * 0.5f;
            SDL_Rect rect = screen_rect(m, cam, half);
            if (clip >= 0) {
                SDL_Rect both;
                if (!SDL_IntersectRect(&rect, &clips[size_t(clip)], &both)) both = {0, 0, 0, 0};
                rect = both;
            }
            clips.push_back(rect);
            int ci = int(clips.size()) - 1;
            if (d.scroll->content.empty()) {
                for (ObjectId c : d.children) content_clip[c.index] = ci;
            } else if (ObjectData* content = find_below(en, d, d.scroll->content)) {
                content_clip[content->id.index] = ci;
            }
        }

        for (ObjectId c : d.children)
            if (ObjectData* cd = en.data(c)) visit(en, cam, *cd, adjust, clip, children_group);
    }

    void gather(Engine& en, const Camera& cam) {
        items.clear();
        groups.clear();
        clips.clear();
        content_clip.clear();
        for (ObjectData* d : en.objects()) {
            if (d->parent.valid() && en.data(d->parent)) continue;
            visit(en, cam, *d, nullptr, -1, -1);
        }
        // Each masked group's items go to the group; the frame keeps one item for the group.
        std::vector<Item> frame;
        frame.reserve(items.size());
        for (Item& it : items) {
            if (it.group >= 0)
                groups[size_t(it.group)].items.push_back(it);
            else
                frame.push_back(it);
        }
        items.swap(frame);
        auto in_order = [](const Item& a, const Item& b) {
            // Sorting order first, then far before near (larger z is farther), then creation.
            return std::tie(a.order, b.z, a.serial, a.kind) <
                   std::tie(b.order, a.z, b.serial, b.kind);
        };
        for (Group& g : groups) std::sort(g.items.begin(), g.items.end(), in_order);
        for (Item& it : items)
            if (it.kind == kMasked && it.order == INT32_MIN) {
                // No sprite of its own: the group is drawn where its first item falls.
                const auto& gi = groups[size_t(it.masked)].items;
                it.order = gi.empty() ? 0 : gi.front().order;
            }
        std::sort(items.begin(), items.end(), in_order);
    }

    /// The object whose sprite gives a group its shape, with its world matrix.
    ObjectData* shape_of(const Group& g, Affine& m) {
        ObjectData* owner = g.owner;
        ObjectData* s = owner;
        if (!owner->mask->shape.empty()) {
            Obj o = e->try_find(owner->mask->shape);
            s = o.data();
        }
        if (!s || !s->sprite || !s->sprite->info() || s->sprite->info()->file.empty()) {
            error_once("mask:" + owner->name,
                       "the mask of " + owner->name + " has no sprite to take its shape from");
            return nullptr;
        }
        m = e->world_matrix(*s);
        return s;
    }

    /// Makes sure a texture of at least w x h with that access exists in slot.
    bool ensure_texture(SDL_Texture*& slot, int& sw, int& sh, int w, int h, int access,
                        Uint32 format = SDL_PIXELFORMAT_RGBA32) {
        if (slot && sw >= w && sh >= h) return true;
        if (slot) SDL_DestroyTexture(slot);
        sw = std::max(sw, w);
        sh = std::max(sh, h);
        slot = SDL_CreateTexture(r, format, access, sw, sh);
        if (!slot) {
            error_once("mask texture",
                       std::string("cannot make a mask texture: ") + SDL_GetError());
            sw = sh = 0;
            return false;
        }
        SDL_SetTextureBlendMode(slot, SDL_BLENDMODE_BLEND);
        return true;
    }

    void draw_items(const std::vector<Item>& list, const Camera& cam, bool own_clips) {
        draw_items(list.data(), list.data() + list.size(), cam, own_clips);
    }

    void draw_items(const Item* first, const Item* last, const Camera& cam, bool own_clips) {
        for (; first != last; ++first) {
            const Item& it = *first;
            if (own_clips) set_clip(it.clip);
            switch (it.kind) {
                case kSprite:
                case kText:
                    draw_art(it, cam);
                    break;
                case kParticles:
                    draw_particles(it, cam);
                    break;
                case kMasked:
                    draw_masked(it, cam);
                    break;
            }
        }
    }

    /// Everything that makes a masked group's picture: where it lands, its shape and each of
    /// its items (with live particles nothing is the same twice: no signature).
    std::vector<float> signature(const Group& g, const ObjectData& shape, const Affine& sm,
                                 const SDL_Rect& box) {
        std::vector<float> sig;
        auto add_matrix = [&](const Affine& m) {
            for (const auto& row : m.m) sig.insert(sig.end(), row.begin(), row.end());
            sig.insert(sig.end(), {m.t.x, m.t.y, m.t.z});
        };
        auto add_colour = [&](Color c) { sig.insert(sig.end(), {c.r, c.g, c.b, c.a}); };
        sig.insert(sig.end(), {float(box.x), float(box.y), float(box.w), float(box.h), ppu,
                               float(shape.serial), float(shape.sprite->current)});
        add_matrix(sm);
        for (const Item& it : g.items) {
            sig.insert(sig.end(), {float(it.kind), float(it.d->serial)});
            add_matrix(it.m);
            if (it.kind == kParticles) return {};
            if (it.kind == kSprite) {
                sig.insert(sig.end(), {float(it.d->sprite->current), float(it.d->sprite->flip_x)});
                add_colour(it.d->sprite->color);
            } else if (it.kind == kText) {
                sig.push_back(float(std::hash<std::string>{}(it.d->text->text) % 16777216));
                sig.insert(sig.end(), {it.d->text->size, float(it.d->text->align)});
                add_colour(it.d->text->color);
            }
        }
        return sig;
    }

    /// Draws a group on a clear target, its shape on another pass, keeps of each of the group's
    /// pixels as much alpha as the shape has there, and lays the result on the frame.
    void draw_masked(const Item& it, const Camera& cam) {
        const Group& g = groups[size_t(it.masked)];
        if (g.items.empty()) return;
        Affine sm;
        ObjectData* shape = shape_of(g, sm);
        if (!shape) {
            draw_items(g.items, cam, false);  // a fault of the scene: drawn as if unmasked
            return;
        }
        const SpriteInfo& si = *shape->sprite->info();
        Tex* st = sprite_texture(si, sm);
        if (!st) return;
        float x0 = -si.pivot.x * si.size.x, y0 = -si.pivot.y * si.size.y;
        float x1 = x0 + si.size.x, y1 = y0 + si.size.y;
        SDL_Rect area;
        {
            float ax0 = 1e9f, ay0 = 1e9f, ax1 = -1e9f, ay1 = -1e9f;
            for (Vec2 c : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}}) {
                Vec3 p = cam.world_to_screen(sm.apply(Vec3{c.x, c.y, 0}));
                ax0 = std::min(ax0, p.x), ay0 = std::min(ay0, p.y);
                ax1 = std::max(ax1, p.x), ay1 = std::max(ay1, p.y);
            }
            area = {int(std::floor(ax0)), int(std::floor(ay0)), 0, 0};
            area.w = int(std::ceil(ax1)) - area.x;
            area.h = int(std::ceil(ay1)) - area.y;
        }
        SDL_Rect seen = target(), box;
        if (!SDL_IntersectRect(&area, &seen, &box)) return;
        int out_w = 0, out_h = 0;
        SDL_GetRendererOutputSize(r, &out_w, &out_h);
        if (!ensure_texture(mask_out, mask_out_w, mask_out_h, box.w, box.h,
                            SDL_TEXTUREACCESS_STREAMING))
            return;

        // A group that looks as it did the frame before is copied again as it was: reading the
        // target back stalls a graphics card, and bites seldom change.
        std::vector<float> sig = signature(g, *shape, sm, box);
        SDL_Rect part{0, 0, box.w, box.h};
        if (!sig.empty() && sig == mask_signature) {
            SDL_RenderCopy(r, mask_out, &part, &box);
            return;
        }
        // The group is drawn on a target of the box's size only: the frame's coordinates
        // are moved onto it by the viewport, and what draws asks output() for its extent.
        if (!ensure_texture(mask_target, mask_target_w, mask_target_h, box.w, box.h,
                            SDL_TEXTUREACCESS_TARGET)) {
            mask_signature.clear();
            return;
        }
        mask_signature = std::move(sig);
        mask_made = draw_no;

        SDL_Texture* before = SDL_GetRenderTarget(r);
        const int clip_before = clip_set;
        const SDL_Rect frame{-box.x, -box.y, out_w, out_h};
        SDL_SetRenderTarget(r, mask_target);
        SDL_RenderSetViewport(r, &frame);
        SDL_RenderSetClipRect(r, &box);
        group_out = box;
        clip_set = -3;  // set by hand: target() reports the box, SDL clips to it
        auto clear_box = [&] {
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
            SDL_RenderFillRect(r, &box);
        };
        // Read with the viewport on the target itself: how SDL takes a read's rectangle under
        // a moved viewport differs between its versions.
        auto read_box = [&](std::vector<uint8_t>& into) {
            const SDL_Rect at{0, 0, box.w, box.h};
            SDL_RenderSetViewport(r, nullptr);
            SDL_RenderReadPixels(r, &at, SDL_PIXELFORMAT_RGBA32, into.data(), box.w * 4);
            SDL_RenderSetViewport(r, &frame);
            SDL_RenderSetClipRect(r, &box);
        };
        const size_t n = size_t(box.w) * size_t(box.h) * 4;
        mask_alpha.resize(n);
        mask_pixels.resize(n);
        clear_box();
        quad(*st, sm, cam, x0, y0, x1, y1, {255, 255, 255, 255}, shape->sprite->flip_x);
        read_box(mask_alpha);
        clear_box();
        draw_items(g.items, cam, false);
        read_box(mask_pixels);
        group_out.reset();
        SDL_SetRenderTarget(r, before);
        clip_set = -2;
        set_clip(clip_before < -1 ? -1 : clip_before);

        // Drawn on a clear target the colours come out multiplied by their alpha: divided
        // back here, so that the copy onto the frame blends them once.
        for (size_t i = 0; i < n; i += 4) {
            uint8_t* p = &mask_pixels[i];
            const int a = p[3];
            const int keep = (a * mask_alpha[i + 3] + 127) / 255;
            if (a > 0 && a < 255)
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(255, (p[c] * 255 + a / 2) / a));
            p[3] = uint8_t(keep);
        }
        SDL_UpdateTexture(mask_out, &part, mask_pixels.data(), box.w * 4);
        SDL_RenderCopy(r, mask_out, &part, &box);
    }

    // --- drawing -------------------------------------------------------------------------

    void set_clip(int clip) {
        if (clip == clip_set) return;
        clip_set = clip;
        if (dirty_on) {
            // Drawing only a changed rectangle: the item's own clip within it.
            SDL_Rect both{0, 0, 0, 0};
            const SDL_Rect own = clip_of(clip);
            if (!SDL_IntersectRect(&own, &dirty, &both)) both = {0, 0, 0, 0};
            SDL_RenderSetClipRect(r, &both);
            return;
        }
        SDL_RenderSetClipRect(r, clip >= 0 ? &clips[size_t(clip)] : nullptr);
    }

    void use_blend(Tex& t, Uint8 alpha) {
        SDL_BlendMode want = t.opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (want != t.mode) {
            SDL_SetTextureBlendMode(t.tex, want);
            t.mode = want;
        }
    }

    /// A textured quad from local corners (x0,y0)-(x1,y1) through m and the camera.
    void quad(Tex& t, const Affine& m, const Camera& cam, float x0, float y0, float x1, float y1,
              SDL_Color c, bool flip) {
        SDL_FPoint p[4];
        corners(m, cam, x0, y0, x1, y1, p);
        // An unturned quad lands on whole pixels and is copied: crisp edges, and in software a
        // plain blit when the art was made at the size it is drawn (a triangle fill is many
        // times slower).
        if (unturned(p)) {
            for (auto& q : p) q = {std::round(q.x), std::round(q.y)};
            copy(t, p, c, flip);
            return;
        }
        float u0 = flip ? 1.0f : 0.0f, u1 = flip ? 0.0f : 1.0f;
        SDL_Vertex v[4] = {
            {p[0], c, {u0, 1}}, {p[1], c, {u1, 1}}, {p[2], c, {u1, 0}}, {p[3], c, {u0, 0}}};
        static const int idx[6] = {0, 1, 2, 0, 2, 3};
        use_blend(t, c.a);
        modulate(t, {255, 255, 255, 255});  // the vertices carry the colour
        SDL_RenderGeometry(r, t.tex, v, 4, idx, 6);
    }

    /// The texture's own colour and alpha modulation, set only when it changes.
    void modulate(Tex& t, SDL_Color c) {
        if (t.mod.r != c.r || t.mod.g != c.g || t.mod.b != c.b) {
            SDL_SetTextureColorMod(t.tex, c.r, c.g, c.b);
        }
        if (t.mod.a != c.a) SDL_SetTextureAlphaMod(t.tex, c.a);
        t.mod = c;
    }

    /// An axis-aligned quad with corners on whole pixels (bottom-left, bottom-right, top-right,
    /// top-left of the art), mirrored as the corners say.
    void copy(Tex& t, const SDL_FPoint (&p)[4], SDL_Color c, bool flip) {
        bool hflip = false, vflip = false;
        const SDL_Rect dst = place(t, p, flip, hflip, vflip);
        const int w = dst.w, h = dst.h;
        if (w <= 0 || h <= 0) return;
        int flips = (hflip ? SDL_FLIP_HORIZONTAL : 0) | (vflip ? SDL_FLIP_VERTICAL : 0);
        use_blend(t, c.a);
        modulate(t, c);
        SDL_Rect seen = target();
        SDL_Rect inside;
        if (!SDL_IntersectRect(&dst, &seen, &inside)) return;
        if (t.flat) {
            auto times = [](Uint8 a, Uint8 b) { return Uint8((int(a) * int(b) + 127) / 255); };
            SDL_Color f = t.flat_color;
            Uint8 a = times(f.a, c.a);
            if (a == 0) return;
            SDL_Color rgb{times(f.r, c.r), times(f.g, c.g), times(f.b, c.b), 255};
            if (a == 255) {
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(r, rgb.r, rgb.g, rgb.b, 255);
                SDL_RenderFillRect(r, &inside);
            } else if (SDL_Texture* tex = wash(rgb, inside.w, inside.h)) {
                // See-through: a copy with the alpha applied blends twice as fast as a fill.
                SDL_SetTextureAlphaMod(tex, a);
                SDL_Rect part{0, 0, inside.w, inside.h};
                SDL_RenderCopy(r, tex, &part, &inside);
            }
            return;
        }
        if (w == t.w && h == t.h) {
            // Only the part with something to see: see-through pixels leave the target as is.
            if (t.visible.w <= 0 || t.visible.h <= 0) return;
            const SDL_Rect part = visible_on(t, dst, hflip, vflip);
            SDL_RenderCopyEx(r, t.tex, &t.visible, &part, 0.0, nullptr, SDL_RendererFlip(flips));
            return;
        }
        if (SDL_RectEquals(&inside, &dst)) {
            SDL_RenderCopyEx(r, t.tex, nullptr, &dst, 0.0, nullptr, SDL_RendererFlip(flips));
            return;
        }
        SDL_Rect src;
        SDL_FRect out;
        if (!stretch_shown(t, dst, inside, hflip, vflip, src, out)) return;
        if (software && t.ppu < 0) {
            // A draft shows for a frame or two: the texels that show are laid on the pixels
            // that show (a texel off at most), which the software renderer stretches straight
            // onto the target; laid past its edges, the whole stretch is first made in a
            // scratch picture of its own (a frame's worth of fresh memory, for one frame).
            SDL_RenderCopyEx(r, t.tex, &src, &inside, 0.0, nullptr, SDL_RendererFlip(flips));
            return;
        }
        if (flips == 0 && software && stretches_kept && copy_stretched(t, src, out)) {
            ++stats.from_stretch;
            return;
        }
        SDL_RenderCopyExF(r, t.tex, &src, &out, 0.0, nullptr, SDL_RendererFlip(flips));
    }

    /// Stretched art reaching past the target: only the texels that show (inside, of dst) are
    /// stretched (in software the whole stretch would otherwise be made first, however large).
    /// src: those texels; out: where they land. False when none show.
    static bool stretch_shown(const Tex& t, const SDL_Rect& dst, const SDL_Rect& inside, bool hflip,
                              bool vflip, SDL_Rect& src, SDL_FRect& out) {
        auto span = [](int from, int len, int dst_from, int dst_len, int texels, bool mirrored,
                       int& src_from, int& src_len, float& out_from, float& out_len) {
            float k = float(texels) / float(dst_len);
            int u0 = std::max(0, int(std::floor(float(from - dst_from) * k)));
            int u1 = std::min(texels, int(std::ceil(float(from + len - dst_from) * k)));
            out_from = float(dst_from) + float(u0) / k;
            out_len = float(u1 - u0) / k;
            src_from = mirrored ? texels - u1 : u0;
            src_len = u1 - u0;
        };
        span(inside.x, inside.w, dst.x, dst.w, t.w, hflip, src.x, src.w, out.x, out.w);
        span(inside.y, inside.h, dst.y, dst.h, t.h, vflip, src.y, src.h, out.y, out.h);
        return src.w > 0 && src.h > 0;
    }

    /// Where a kept stretch lands (the software renderer takes the destination's whole
    /// pixels as it is given them); false when it lands inside the target, where SDL stretches
    /// straight onto it (and clips the stretch), which is left so.
    bool kept_stretch_at(const SDL_FRect& out, SDL_Rect& dst) {
        dst = {int(out.x), int(out.y), int(out.w), int(out.h)};
        const SDL_Rect all = output();
        SDL_Rect inside;
        return dst.w > 0 && dst.h > 0 &&
               !(SDL_IntersectRect(&dst, &all, &inside) && SDL_RectEquals(&inside, &dst));
    }

    /// Copies src of t stretched over out, reaching past the target, from a texture kept
    /// stretched (software only). SDL stretches such a copy unblended into a scratch surface of
    /// the destination's size and blits that as the art would be: the same is done here into a
    /// texture that is kept, so a frame is left with the blit alone. False when it cannot.
    bool copy_stretched(Tex& t, const SDL_Rect& src, const SDL_FRect& out) {
        SDL_Rect dst;
        if (!kept_stretch_at(out, dst)) return false;
        Stretched* kept = keep_stretch(t, src, dst);
        if (!kept) return false;
        Stretched& st = *kept;
        if (st.ahead) ++stats.stretch_ahead;
        st.ahead = false;
        st.dst = dst;
        st.used = draw_no;
        SDL_SetTextureBlendMode(st.tex, t.mode);
        SDL_SetTextureColorMod(st.tex, t.mod.r, t.mod.g, t.mod.b);
        SDL_SetTextureAlphaMod(st.tex, t.mod.a);
        SDL_RenderCopy(r, st.tex, nullptr, &dst);
        return true;
    }

    /// The kept stretch of src of t at dst's size, stretched now unless it is kept already;
    /// null when no texture can be had for it.
    Stretched* keep_stretch(Tex& t, const SDL_Rect& src, const SDL_Rect& dst) {
        Stretched& st = stretched[t.tex];
        if (!st.tex || !SDL_RectEquals(&st.src, &src) || st.dst.w != dst.w || st.dst.h != dst.h) {
            spare_stretch(st.tex);
            st = {};
            st.tex = stretch_texture(dst.w, dst.h);
            if (!st.tex) {
                stretched.erase(t.tex);
                return nullptr;
            }
            // Changing targets drops the clip; it is put back as it was (a masked group sets
            // its own by hand).
            SDL_Texture* was = SDL_GetRenderTarget(r);
            SDL_Rect clip{};
            const bool clipped = SDL_RenderIsClipEnabled(r);
            SDL_RenderGetClipRect(r, &clip);
            SDL_SetRenderTarget(r, st.tex);
            // Unblended and unmodulated, the stretch is SDL's own linear one, texel for texel.
            SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(t.tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(t.tex, 255);
            SDL_RenderCopy(r, t.tex, &src, nullptr);
            SDL_SetRenderTarget(r, was);
            SDL_SetTextureBlendMode(t.tex, t.mode);
            SDL_SetTextureColorMod(t.tex, t.mod.r, t.mod.g, t.mod.b);
            SDL_SetTextureAlphaMod(t.tex, t.mod.a);
            SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
            st.src = src;
            st.dst = dst;
        }
        return &st;
    }

    /// The coming scene's art that its first frame will draw stretched past the target is
    /// stretched now, while the loading scene waits, into a texture its first frame finds kept:
    /// one such piece a frame, and its texture (a frame-sized one) on a frame of its own when
    /// none is held. The loading scene's own stretches it no longer draws (the still layer
    /// holds them) give their textures, so the stretches held do not grow in number.
    bool stretch_ahead(const Camera& cam) {
        if (!software || !stretches_kept || art_scale != 1) return false;
        for (auto it = coming.begin(); it != coming.end();) {
            auto found = svg.find(it->key);
            if (found == svg.end()) {
                ++it;  // not made yet
                continue;
            }
            Tex& t = found->second;
            auto next = [&] { it = coming.erase(it); };
            if (!t.tex || t.flat) {
                next();
                continue;
            }
            const float x0 = -it->pivot.x * it->size.x, y0 = -it->pivot.y * it->size.y;
            SDL_FPoint p[4];
            corners(it->m, cam, x0, y0, x0 + it->size.x, y0 + it->size.y, p);
            if (!unturned(p)) {
                next();
                continue;
            }
            bool hflip = false, vflip = false;
            const SDL_Rect dst = place_on_pixels(t, p, it->flip_x, hflip, vflip);
            const SDL_Rect seen = clip_of(-1);
            SDL_Rect inside, src, at;
            SDL_FRect out;
            if (hflip || vflip || (dst.w == t.w && dst.h == t.h) ||
                !SDL_IntersectRect(&dst, &seen, &inside) || SDL_RectEquals(&inside, &dst) ||
                !stretch_shown(t, dst, inside, hflip, vflip, src, out) ||
                !kept_stretch_at(out, at)) {
                next();
                continue;
            }
            if (auto kept = stretched.find(t.tex);
                kept != stretched.end() && SDL_RectEquals(&kept->second.src, &src) &&
                kept->second.dst.w == at.w && kept->second.dst.h == at.h) {
                next();
                continue;
            }
            if (!spare_of(at.w, at.h)) {
                // A stretch the frame did not draw gives its texture, else one is made.
                auto idle = std::find_if(stretched.begin(), stretched.end(), [&](auto& k) {
                    return !k.second.held && k.second.used + 1 < draw_no &&
                           k.second.dst.w == at.w && k.second.dst.h == at.h;
                });
                if (idle != stretched.end()) {
                    spare_stretch(idle->second.tex);
                    stretched.erase(idle);
                } else {
                    spare_stretch(new_stretch_texture(at.w, at.h));
                    return true;  // stretched on the next frame
                }
            }
            if (Stretched* st = keep_stretch(t, src, at)) {
                st->used = draw_no;
                st->held = st->ahead = true;
            }
            coming.erase(it);
            return true;
        }
        return false;
    }

    /// Whether a held spare stretch texture is w x h.
    bool spare_of(int w, int h) const {
        return std::any_of(spare_stretches.begin(), spare_stretches.end(),
                           [&](const Spare& s) { return s.w == w && s.h == h; });
    }

    /// The part of the target that drawing reaches now: the clip rectangle, else all of it.
    SDL_Rect target() {
        return clip_of(clip_set >= 0 ? clip_set : -1);
    }

    /// Whether a sprite lies wholly outside the target (a dialog waiting beside the screen to
    /// slide in): found from its size alone, its art not looked for.
    bool off_target(const Item& it, const Camera& cam) {
        if (it.kind != kSprite) return false;
        const SpriteInfo* si = it.d->sprite->info();
        if (!si) return false;
        const float x0 = -si->pivot.x * si->size.x, y0 = -si->pivot.y * si->size.y;
        SDL_FPoint p[4];
        corners(it.m, cam, x0, y0, x0 + si->size.x, y0 + si->size.y, p);
        const SDL_Rect box = box_of(p, 4);
        const SDL_Rect seen = target();
        return !SDL_HasIntersection(&box, &seen);
    }

    /// A sprite or a text.
    void draw_art(const Item& it, const Camera& cam) {
        // The first picture makes no art it would not show (the rest is made right after it).
        if (art_scale < 1 && off_target(it, cam)) return;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Tex* t = art_and_corners(it, x0, y0, x1, y1);
        if (!t) return;
        const bool sprite = it.kind == kSprite;
        quad(*t, it.m, cam, x0, y0, x1, y1,
             to_sdl(sprite ? it.d->sprite->color : it.d->text->color),
             sprite && it.d->sprite->flip_x);
        ++(sprite ? stats.sprites : stats.texts);
    }

    /// Plain pieces as coloured triangles, which the software renderer fills straight onto the
    /// target (tinted art goes through its slowest path, a scratch surface per triangle). Whole
    /// pieces are filled without blending, the edge first and the inside over it; fading ones
    /// are blended, the edge as a ring round the inside so that no pixel is blended twice, and
    /// go under the whole ones. Drawn in part, a piece outside the part is left out.
    void draw_shapes(const Particles& ps, const Camera& cam) {
        const ParticleShape& sh = ps.preset.shape;
        // Two points a corner: at a confetti's size a corner cut straight reads as round.
        constexpr int kArc = 2;
        constexpr int kPoints = 4 * kArc;
        const float k = cam.pixels_per_unit();
        constexpr float d2r = 3.14159265358979323846f / 180.0f;
        verts.clear();
        indices.clear();
        fading_verts.clear();
        fading_indices.clear();
        for (const Particle& p : ps.live) {
            float life = p.life > 0 ? p.age / p.life : 1.0f;
            float size = lerp(ps.preset.size, ps.preset.size_end, std::clamp(life, 0.0f, 1.0f));
            const Color col = color_over_life(ps.preset.colors, life);
            SDL_Color c = to_sdl(col);
            if (c.a == 0 || size <= 0) continue;
            const Vec3 s = cam.world_to_screen(p.pos);
            const float px = size * k, hw = sh.size.x * px * 0.5f, hh = sh.size.y * px * 0.5f;
            if (dirty_on) {
                const float reach = std::hypot(hw, hh) + 1;
                SDL_Rect box{int(std::floor(s.x - reach)), int(std::floor(s.y - reach)),
                             int(2 * reach) + 2, int(2 * reach) + 2};
                if (!SDL_HasIntersection(&box, &dirty)) continue;
            }
            const float rim = std::min({sh.rim * px, hw, hh});
            const float radius = std::clamp(sh.corner * px, 0.0f, std::min(hw, hh));
            const float cs = std::cos(p.spin * d2r), sn = std::sin(p.spin * d2r);
            SDL_Color edge = to_sdl(
                {col.r * sh.rim_tint.r, col.g * sh.rim_tint.g, col.b * sh.rim_tint.b, col.a});
            const bool whole = c.a == 255;
            auto& vs = whole ? verts : fading_verts;
            auto& is = whole ? indices : fading_indices;
            // The outline and the inside's outline, point for point, round the corners.
            auto ring = [&](float inset, SDL_Color colour) {
                const int base = int(vs.size());
                const float w = hw - inset, h = hh - inset, r = std::max(radius - inset, 0.0f);
                for (int q = 0; q < 4; ++q) {
                    const float cx = (q == 0 || q == 3) ? w - r : r - w;
                    const float cy = q < 2 ? h - r : r - h;
                    for (int a = 0; a < kArc; ++a) {
                        const float t = (float(q) + float(a) / float(kArc - 1)) * 90.0f * d2r;
                        const float x = cx + r * std::cos(t), y = cy + r * std::sin(t);
                        // World y is up, screen y is down.
                        vs.push_back(
                            {{s.x + x * cs - y * sn, s.y - (x * sn + y * cs)}, colour, {0, 0}});
                    }
                }
                return base;
            };
            auto fan = [&](int base) {
                for (int i = 1; i + 1 < kPoints; ++i)
                    for (int v : {0, i, i + 1}) is.push_back(base + v);
            };
            if (rim <= 0) {
                fan(ring(0, c));
            } else if (whole) {
                fan(ring(0, edge));
                fan(ring(rim, c));
            } else {
                const int out = ring(0, edge), in = ring(rim, edge);
                for (int i = 0; i < kPoints; ++i) {
                    const int j = (i + 1) % kPoints;
                    for (int v : {out + i, out + j, in + j, out + i, in + j, in + i})
                        is.push_back(v);
                }
                const int inside = ring(rim, c);
                fan(inside);
            }
            ++stats.particles;
        }
        if (!fading_verts.empty()) {
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(r, nullptr, fading_verts.data(), int(fading_verts.size()),
                               fading_indices.data(), int(fading_indices.size()));
        }
        if (!verts.empty()) {
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_RenderGeometry(r, nullptr, verts.data(), int(verts.size()), indices.data(),
                               int(indices.size()));
        }
    }

    void draw_particles(const Item& it, const Camera& cam) {
        Particles& ps = *it.d->particles;
        if (ps.preset.shape.kind != ParticleShape::kNone) {
            draw_shapes(ps, cam);
            return;
        }
        if (ps.preset.sprite.empty()) return;
        float aspect = 1;
        Tex* t = particle_texture(ps.preset, aspect);
        if (!t) return;
        verts.clear();
        indices.clear();
        float k = cam.pixels_per_unit();
        constexpr float d2r = 3.14159265358979323846f / 180.0f;
        for (const Particle& p : ps.live) {
            float life = p.life > 0 ? p.age / p.life : 1.0f;
            float size = lerp(ps.preset.size, ps.preset.size_end, std::clamp(life, 0.0f, 1.0f));
            SDL_Color c = to_sdl(color_over_life(ps.preset.colors, life));
            if (c.a == 0 || size <= 0) continue;
            Vec3 s = cam.world_to_screen(p.pos);
            float hw = size * aspect * 0.5f * k, hh = size * 0.5f * k;
            float cs = std::cos(p.spin * d2r), sn = std::sin(p.spin * d2r);
            int base = int(verts.size());
            const float corner[4][4] = {
                {-hw, -hh, 0, 1}, {hw, -hh, 1, 1}, {hw, hh, 1, 0}, {-hw, hh, 0, 0}};
            for (auto& q : corner) {
                // World y is up, screen y is down.
                float x = q[0] * cs - q[1] * sn, y = q[0] * sn + q[1] * cs;
                verts.push_back({{s.x + x, s.y - y}, c, {q[2], q[3]}});
            }
            for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
            ++stats.particles;
        }
        if (verts.empty()) return;
        use_blend(*t, 0);
        modulate(*t, {255, 255, 255, 255});
        SDL_RenderGeometry(r, t->tex, verts.data(), int(verts.size()), indices.data(),
                           int(indices.size()));
    }

    void evict(bool whole_frame) {
        // A group that stays as it is needs only its result (mask_out, or the still layer it
        // is in): the target it was drawn on goes until a group changes again.
        if (mask_made != draw_no) drop_mask_target();
        // A stretch not drawn in the last whole frame goes: its art moved or left (a frame
        // drawn in part may leave out art that stays).
        for (auto it = stretched.begin(); whole_frame && it != stretched.end();) {
            if (!it->second.held && draw_no - it->second.used > 1) {
                spare_stretch(it->second.tex);
                it = stretched.erase(it);
            } else {
                ++it;
            }
        }
        std::erase_if(spare_stretches, [&](const Spare& s) {
            if (draw_no - s.since <= kSpareFrames) return false;
            SDL_DestroyTexture(s.tex);
            return true;
        });
        if (++draw_no % 60 != 0) return;
        for (auto it = svg.begin(); it != svg.end();) {
            // Textures made for another window size go once they have not been used a while.
            if (it->second.ppu != ppu && draw_no - it->second.used > 60) {
                it = drop_svg(it);
            } else {
                ++it;
            }
        }
        for (auto it = texts.begin(); it != texts.end();) {
            if (draw_no - it->second.used > 600) {
                SDL_DestroyTexture(it->second.tex);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    // --- frames that change nothing ------------------------------------------------------

    /// Everything the frame's picture is made from, word by word: the same words, the same
    /// picture. False when the frame cannot be the same as any other (live particles); the
    /// words of every item are made all the same.
    bool frame_words(const Camera& cam, Color back, std::vector<uint32_t>& w) {
        w.clear();
        bool comparable = true;
        auto num = [&](float f) { w.push_back(std::bit_cast<uint32_t>(f)); };
        auto colour = [&](Color c) {
            for (float f : {c.r, c.g, c.b, c.a}) num(f);
        };
        auto matrix = [&](const Affine& m) {
            for (const auto& row : m.m)
                for (float f : row) num(f);
            for (float f : {m.t.x, m.t.y, m.t.z}) num(f);
        };
        auto text = [&](const std::string& s) {
            const uint64_t h = std::hash<std::string>{}(s);
            w.push_back(uint32_t(h));
            w.push_back(uint32_t(h >> 32));
            w.push_back(uint32_t(s.size()));
        };
        const Vec3 o = cam.world_to_screen({0, 0, 0}), u = cam.world_to_screen({1, 1, 0});
        for (float f : {o.x, o.y, u.x, u.y, ppu}) num(f);
        w.push_back(uint32_t(cam.screen_w));
        w.push_back(uint32_t(cam.screen_h));
        colour(back);
        for (const SDL_Rect& c : clips)
            for (int v : {c.x, c.y, c.w, c.h}) w.push_back(uint32_t(v));
        std::function<void(const Item*, const Item*)> list = [&](const Item* it, const Item* end) {
            for (; it != end; ++it) {
                w.insert(w.end(), {uint32_t(it->kind), uint32_t(it->d->serial),
                                   uint32_t(it->d->serial >> 32), uint32_t(it->order),
                                   uint32_t(it->clip), uint32_t(it->group), uint32_t(it->masked)});
                if (it->kind == kParticles) {
                    comparable = false;  // they move every frame
                    continue;
                }
                num(it->z);
                matrix(it->m);
                if (it->kind == kSprite) {
                    const Sprite& sp = *it->d->sprite;
                    const SpriteInfo& si = *sp.info();
                    w.insert(w.end(), {uint32_t(sp.current), uint32_t(sp.flip_x)});
                    colour(sp.color);
                    text(si.file);
                    for (float f : {si.size.x, si.size.y, si.pivot.x, si.pivot.y}) num(f);
                } else if (it->kind == kText) {
                    const Text& tx = *it->d->text;
                    text(tx.text);
                    num(tx.size);
                    w.push_back(uint32_t(tx.align));
                    colour(tx.color);
                } else if (it->kind == kMasked) {
                    const Group& g = groups[size_t(it->masked)];
                    Affine sm;
                    if (const ObjectData* shape = shape_of(g, sm)) {
                        const SpriteInfo& si = *shape->sprite->info();
                        w.insert(w.end(), {uint32_t(shape->serial), uint32_t(shape->serial >> 32),
                                           uint32_t(shape->sprite->current)});
                        text(si.file);
                        for (float f : {si.size.x, si.size.y, si.pivot.x, si.pivot.y}) num(f);
                        matrix(sm);
                    }
                    w.push_back(uint32_t(g.items.size()));
                    list(g.items.data(), g.items.data() + g.items.size());
                }
            }
        };
        ends.clear();
        head_end = w.size();
        for (const Item& it : items) {
            list(&it, &it + 1);
            ends.push_back(w.size());
        }
        // The access highlight comes last: it breathes every frame, and the still layer and
        // the items' rectangles stay valid under it.
        ring_begin = w.size();
        if (auto ring = access_ring(*e, cam))
            for (float f : {ring->box.x, ring->box.y, ring->box.w, ring->box.h, ring->pulse,
                            ring->target ? 1.0f : 0.0f})
                num(f);
        return comparable;
    }

    /// Keeps the frame's words (and, drawing only what changed, its items' places) as what the
    /// target shows, for the still layer and the next frame.
    void remember(bool comparable) {
        shown_words.swap(words);
        shown_ends.swap(ends);
        shown_head = head_end;
        shown_ring = ring_begin;
        shown_valid = comparable;
        if (changed_only) {
            shown_bounds.swap(bounds);
            shown_parts.swap(parts);
            shown_keys.swap(keys);
            shown_restless.swap(restless);
        }
    }

    /// How many of the frame's first items are as they were the frame before (sprites and texts
    /// only: particles and masked groups end the run).
    size_t still_prefix() const {
        if (!shown_valid && shown_words.empty()) return 0;
        if (head_end != shown_head ||
            !std::equal(words.begin(), words.begin() + long(head_end), shown_words.begin()))
            return 0;
        size_t k = 0;
        for (; k < ends.size() && k < shown_ends.size(); ++k) {
            const int kind = items[k].kind;
            if ((kind != kSprite && kind != kText) || ends[k] != shown_ends[k] ||
                !std::equal(words.begin() + long(k ? ends[k - 1] : head_end),
                            words.begin() + long(ends[k]),
                            shown_words.begin() + long(k ? ends[k - 1] : head_end)))
                break;
        }
        return k;
    }

    /// Makes sure the still layer holds the frame's first still items, composing it again when
    /// they are not the ones it holds; returns how many items it stands for (0: none).
    size_t still_layer(const Camera& cam, Color back) {
        if (still < kLayerMin) return 0;
        const size_t upto = ends[still - 1];
        const bool holds = layer && layer_items > 0 && layer_items <= still &&
                           layer_words.size() == ends[layer_items - 1] &&
                           std::equal(layer_words.begin(), layer_words.end(), words.begin());
        if (holds) return layer_items;
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(r, &ow, &oh);
        // The frame's own format, so that art blends into the layer as into the frame: the
        // window's, or the offscreen surface's.
        SDL_Window* win = SDL_RenderGetWindow(r);
        Uint32 format = win ? SDL_GetWindowPixelFormat(win) : Uint32(SDL_PIXELFORMAT_UNKNOWN);
        if (format == SDL_PIXELFORMAT_UNKNOWN) format = SDL_PIXELFORMAT_ARGB8888;
        if (!ensure_texture(layer, layer_w, layer_h, ow, oh, SDL_TEXTUREACCESS_TARGET, format))
            return 0;
        SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_NONE);
        SDL_Texture* before = SDL_GetRenderTarget(r);
        SDL_SetRenderTarget(r, layer);
        clip_set = -2;
        set_clip(-1);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, to8(back.r), to8(back.g), to8(back.b), 255);
        if (!covers_target(items[0], cam, {0, 0, ow, oh})) SDL_RenderClear(r);
        draw_items(items.data(), items.data() + still, cam, true);
        SDL_SetRenderTarget(r, before);
        clip_set = -2;
        set_clip(-1);
        layer_items = still;
        layer_words.assign(words.begin(), words.begin() + long(upto));
        return layer_items;
    }

    // --- drawing only what changed ---------------------------------------------------------

    static SDL_Rect box_of(const SDL_FPoint* p, int n) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int i = 0; i < n; ++i) {
            x0 = std::min(x0, p[i].x), y0 = std::min(y0, p[i].y);
            x1 = std::max(x1, p[i].x), y1 = std::max(y1, p[i].y);
        }
        // Two pixels of room: a copy snapped to the art's own size, and filtering, reach past
        // the corners by a pixel at most.
        const int ix = int(std::floor(x0)) - 2, iy = int(std::floor(y0)) - 2;
        return {ix, iy, int(std::ceil(x1)) + 2 - ix, int(std::ceil(y1)) + 2 - iy};
    }

    void corners(const Affine& m, const Camera& cam, float x0, float y0, float x1, float y1,
                 SDL_FPoint (&p)[4]) const {
        const Vec3 w[4] = {m.apply({x0, y0, 0}), m.apply({x1, y0, 0}), m.apply({x1, y1, 0}),
                           m.apply({x0, y1, 0})};
        for (int i = 0; i < 4; ++i) {
            Vec3 s = cam.world_to_screen(w[i]);
            p[i] = {s.x, s.y};
        }
    }

    static bool unturned(const SDL_FPoint (&p)[4]) {
        auto near = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
        return near(p[0].y, p[1].y) && near(p[2].y, p[3].y) && near(p[0].x, p[3].x) &&
               near(p[1].x, p[2].x);
    }

    /// Whether the item lays opaque pixels over the whole target, so that nothing drawn under
    /// it, the target's clear included, would show.
    bool covers_target(const Item& it, const Camera& cam, const SDL_Rect& target) {
        if (it.kind != kSprite || it.clip >= 0 || to_sdl(it.d->sprite->color).a != 255)
            return false;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Tex* t = art_and_corners(it, x0, y0, x1, y1);
        if (!t || !(t->flat ? t->flat_color.a == 255 : t->opaque)) return false;
        SDL_FPoint p[4];
        corners(it.m, cam, x0, y0, x1, y1, p);
        if (!unturned(p)) return false;
        bool hflip = false, vflip = false;
        const SDL_Rect dst = place_on_pixels(*t, p, false, hflip, vflip);
        return dst.x <= target.x && dst.y <= target.y && dst.x + dst.w >= target.x + target.w &&
               dst.y + dst.h >= target.y + target.h;
    }

    /// The texture an item is drawn with and its local corners; null when it draws nothing.
    Tex* art_and_corners(const Item& it, float& x0, float& y0, float& x1, float& y1) {
        if (it.kind == kSprite) {
            const Sprite& sp = *it.d->sprite;
            const SpriteInfo& si = *sp.info();
            if (to_sdl(sp.color).a == 0 || si.file.empty()) return nullptr;
            x0 = -si.pivot.x * si.size.x, y0 = -si.pivot.y * si.size.y;
            x1 = x0 + si.size.x, y1 = y0 + si.size.y;
            const SpriteArt a = sprite_art(si, sp.flip_x, it.m, true);
            if (!a.crop.whole())
                art::crop_corners(si.size, si.pivot, a.w, a.h, a.crop, x0, y0, x1, y1);
            return svg_texture(si.file, a.w, a.h, a.draft, a.crop);
        }
        if (it.kind == kText) {
            const Text& tx = *it.d->text;
            if (to_sdl(tx.color).a == 0 || tx.size <= 0) return nullptr;
            const float ideal = tx.size * ppu * column_length(it.m, 1);
            if (ideal < 1.0f) return nullptr;
            const int px = std::clamp(int(std::lround(ideal)), 2, kMaxFontPx);
            Tex* t = text_texture(tx.text, px);
            if (!t) return nullptr;
            const float unit = tx.size / float(px);  // local units per texture pixel
            const float w = float(t->w) * unit, h = float(t->h) * unit;
            x0 = tx.align < 0 ? 0.0f : (tx.align > 0 ? -w : -w * 0.5f);
            y0 = -h * 0.5f, x1 = x0 + w, y1 = h * 0.5f;
            return t;
        }
        return nullptr;
    }

    /// Calls fn(box) with a rectangle that holds each live particle's pixels.
    template <class F>
    void piece_boxes(const Particles& ps, const Camera& cam, F&& fn) {
        const ParticleShape& sh = ps.preset.shape;
        const float k = cam.pixels_per_unit(),
                    most = std::max(ps.preset.size, ps.preset.size_end) * k;
        float reach = 0;
        if (sh.kind != ParticleShape::kNone) {
            reach = std::hypot(sh.size.x, sh.size.y) * 0.5f * most + 2;
        } else {
            float aspect = 1;
            int pw = 0, ph = 0;
            particle_pixels(ps.preset, aspect, pw, ph);
            reach = most * std::max(aspect, 1.0f) * 0.75f;
        }
        for (const Particle& q : ps.live) {
            const Vec3 c = cam.world_to_screen(q.pos);
            SDL_FPoint p[2] = {{c.x - reach, c.y - reach}, {c.x + reach, c.y + reach}};
            fn(box_of(p, 2));
        }
    }

    /// Plain pieces spread over the target: the rectangles that hold them, one for each part of
    /// a coarse grid they are in, so that a redraw leaves out the room between them. None for
    /// other items (their one rectangle is their bounds).
    void pieces_by_cell(const Item& it, const Camera& cam, std::vector<SDL_Rect>& out) {
        out.clear();
        if (it.kind != kParticles || it.d->particles->preset.shape.kind == ParticleShape::kNone)
            return;
        constexpr int kCols = 4, kRows = 6;
        std::array<SDL_Rect, kCols * kRows> cell{};
        const SDL_Rect seen = clip_of(it.clip);
        piece_boxes(*it.d->particles, cam, [&](const SDL_Rect& one) {
            SDL_Rect in;
            if (!SDL_IntersectRect(&one, &seen, &in)) return;
            const int cx = std::clamp((in.x + in.w / 2) * kCols / std::max(cam.screen_w, 1), 0,
                                      kCols - 1),
                      cy = std::clamp((in.y + in.h / 2) * kRows / std::max(cam.screen_h, 1), 0,
                                      kRows - 1);
            SDL_Rect& c = cell[size_t(cy * kCols + cx)];
            if (c.w > 0)
                SDL_UnionRect(&c, &in, &c);
            else
                c = in;
        });
        for (const SDL_Rect& c : cell)
            if (c.w > 0 && c.h > 0) out.push_back(c);
    }

    /// Where an item may touch the target, within its clip and the target.
    SDL_Rect bounds_of(const Item& it, const Camera& cam) {
        SDL_Rect b{0, 0, 0, 0};
        // In the first picture what waits beside the screen draws nothing and has no art yet.
        if (art_scale < 1 && off_target(it, cam)) return b;
        if (it.kind == kSprite || it.kind == kText) {
            float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            if (Tex* t = art_and_corners(it, x0, y0, x1, y1)) {
                SDL_FPoint p[4];
                corners(it.m, cam, x0, y0, x1, y1, p);
                b = box_of(p, 4);
                if (unturned(p) && !t->flat) {
                    // Copied 1:1, it touches exactly the part of it there is to see.
                    bool hflip = false, vflip = false;
                    const SDL_Rect dst = place_on_pixels(
                        *t, p, it.kind == kSprite && it.d->sprite->flip_x, hflip, vflip);
                    if (dst.w == t->w && dst.h == t->h) b = visible_on(*t, dst, hflip, vflip);
                }
            }
        } else if (it.kind == kParticles) {
            bool any = false;
            piece_boxes(*it.d->particles, cam, [&](const SDL_Rect& one) {
                if (any)
                    SDL_UnionRect(&b, &one, &b);
                else
                    b = one;
                any = true;
            });
        } else if (it.kind == kMasked) {
            const Group& g = groups[size_t(it.masked)];
            Affine sm;
            if (ObjectData* shape = shape_of(g, sm)) {
                const SpriteInfo& si = *shape->sprite->info();
                const float x0 = -si.pivot.x * si.size.x, y0 = -si.pivot.y * si.size.y;
                SDL_FPoint p[4];
                corners(sm, cam, x0, y0, x0 + si.size.x, y0 + si.size.y, p);
                b = box_of(p, 4);
            } else {
                for (const Item& in : g.items) {
                    SDL_Rect one = bounds_of(in, cam);
                    SDL_UnionRect(&b, &one, &b);
                }
            }
        }
        SDL_Rect seen = clip_of(it.clip), out;
        return SDL_IntersectRect(&b, &seen, &out) ? out : SDL_Rect{0, 0, 0, 0};
    }

    /// Whether SDL draws the item pixel for pixel the same, whatever else clips it: plain
    /// copies at the art's own size, fills, kept stretches and masked groups (copied as made)
    /// are; art stretched afresh, turned art and particles are not, and are drawn whole.
    bool exact_when_clipped(const Item& it, const Camera& cam) {
        if (it.kind == kMasked) {
            Affine sm;
            return shape_of(groups[size_t(it.masked)], sm) != nullptr;
        }
        // Coloured triangles are filled pixel by pixel from their corners alone.
        if (it.kind == kParticles)
            return it.d->particles->preset.shape.kind != ParticleShape::kNone;
        if (it.kind != kSprite && it.kind != kText) return false;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Tex* t = art_and_corners(it, x0, y0, x1, y1);
        if (!t) return true;  // draws nothing
        SDL_FPoint p[4];
        corners(it.m, cam, x0, y0, x1, y1, p);
        if (!unturned(p)) return false;
        bool hflip = false, vflip = false;
        const SDL_Rect dst =
            place_on_pixels(*t, p, it.kind == kSprite && it.d->sprite->flip_x, hflip, vflip);
        if (t->flat || dst.w <= 0 || dst.h <= 0) return true;
        if (dst.w == t->w && dst.h == t->h) return true;
        if (hflip || vflip || !software || !stretches_kept) return false;
        // Reaching past the target, it is copied from its kept stretch.
        const SDL_Rect all = output(), seen = clip_of(it.clip);
        SDL_Rect inside, on_target;
        return SDL_IntersectRect(&dst, &seen, &inside) && !SDL_RectEquals(&inside, &dst) &&
               !(SDL_IntersectRect(&dst, &all, &on_target) && SDL_RectEquals(&on_target, &dst));
    }

    /// The part of the target a clip leaves (-1: all of it).
    SDL_Rect clip_of(int clip) {
        if (clip >= 0) return clips[size_t(clip)];
        return output();
    }

    /// The pixels the target holds, in the frame's coordinates: the whole frame, or while a
    /// masked group is drawn the part of it the group's own target stands for.
    SDL_Rect output() {
        if (group_out) return *group_out;
        SDL_Rect all{0, 0, 0, 0};
        SDL_GetRendererOutputSize(r, &all.w, &all.h);
        return all;
    }

    static int64_t area(const SDL_Rect& a) {
        return int64_t(a.w) * a.h;
    }

    /// The rectangles to draw again: the places changed items had and have, merged into a few;
    /// false when the frame is best drawn whole.
    bool changed_rects(const Camera& cam, size_t from) {
        rects.clear();
        auto add_one = [&](const SDL_Rect& b) {
            if (b.w > 0 && b.h > 0) rects.push_back(b);
        };
        // An item's place: its pieces' rectangles when it has them, else its bounds.
        auto add_at = [&](const SDL_Rect& b, const std::vector<SDL_Rect>& pieces) {
            if (pieces.empty()) add_one(b);
            for (const SDL_Rect& p : pieces) add_one(p);
        };
        std::unordered_map<uint64_t, size_t> before;
        before.reserve(shown_keys.size());
        for (size_t j = 0; j < shown_keys.size(); ++j) before.emplace(shown_keys[j], j);
        std::vector<char> kept(shown_keys.size(), 0);
        auto span = [](const std::vector<size_t>& e, size_t head, size_t i) {
            return std::pair<size_t, size_t>{i ? e[i - 1] : head, e[i]};
        };
        for (size_t i = 0; i < items.size(); ++i) {
            auto f = before.find(keys[i]);
            if (f == before.end()) {
                add_at(bounds[i], parts[i]);
                continue;
            }
            const size_t j = f->second;
            kept[j] = 1;
            const auto [a0, a1] = span(ends, head_end, i);
            const auto [b0, b1] = span(shown_ends, shown_head, j);
            if (restless[i] || shown_restless[j] || a1 - a0 != b1 - b0 ||
                !std::equal(words.begin() + long(a0), words.begin() + long(a1),
                            shown_words.begin() + long(b0)) ||
                !SDL_RectEquals(&bounds[i], &shown_bounds[j])) {
                add_at(bounds[i], parts[i]);
                add_at(shown_bounds[j], shown_parts[j]);
            }
        }
        for (size_t j = 0; j < shown_keys.size(); ++j)
            if (!kept[j]) add_at(shown_bounds[j], shown_parts[j]);
        const SDL_Rect all = clip_of(-1);
        const int64_t most = area(all) / 2;
        merge_rects();
        // What SDL would draw otherwise when clipped is drawn whole: the rectangles grow to hold
        // every such item they touch.
        exact.assign(items.size(), 1);
        for (size_t i = from; i < items.size(); ++i) exact[i] = exact_when_clipped(items[i], cam);
        for (bool grew = true; grew;) {
            grew = false;
            for (SDL_Rect& rc : rects)
                for (size_t i = from; i < items.size(); ++i) {
                    SDL_Rect both;
                    if (exact[i] || !SDL_IntersectRect(&rc, &bounds[i], &both) ||
                        SDL_RectEquals(&both, &bounds[i]))
                        continue;
                    SDL_UnionRect(&rc, &bounds[i], &rc);
                    grew = true;
                }
            if (grew) merge_rects();
        }
        int64_t sum = 0;
        for (const SDL_Rect& rc : rects) sum += area(rc);
        return sum <= most;
    }

    /// Overlapping rectangles become one; beyond a few, the two that grow least together are
    /// joined.
    void merge_rects() {
        constexpr size_t kMaxRects = 8;
        for (bool joined = true; joined;) {
            joined = false;
            for (size_t a = 0; a < rects.size() && !joined; ++a)
                for (size_t b = a + 1; b < rects.size() && !joined; ++b)
                    if (SDL_HasIntersection(&rects[a], &rects[b])) {
                        SDL_UnionRect(&rects[a], &rects[b], &rects[a]);
                        rects.erase(rects.begin() + long(b));
                        joined = true;
                    }
        }
        while (rects.size() > kMaxRects) {
            size_t ba = 0, bb = 1;
            int64_t best = INT64_MAX;
            for (size_t a = 0; a < rects.size(); ++a)
                for (size_t b = a + 1; b < rects.size(); ++b) {
                    SDL_Rect u;
                    SDL_UnionRect(&rects[a], &rects[b], &u);
                    const int64_t grow = area(u) - area(rects[a]) - area(rects[b]);
                    if (grow < best) best = grow, ba = a, bb = b;
                }
            SDL_UnionRect(&rects[ba], &rects[bb], &rects[ba]);
            rects.erase(rects.begin() + long(bb));
            merge_rects();
        }
    }

    void draw(Engine& en, const Camera& cam, std::optional<Color> bg) {
        e = &en;
        ppu = cam.pixels_per_unit();
        view = cam;
        screen_pixels = int64_t(cam.screen_w) * cam.screen_h;
        const int taken = ahead_taken;
        count_frames_of(en);
        last_drawn = en.frame_count();
        follow_prefetch(en);
        ++frames_in_scene;  // drawn or skipped
        // A frame that made textures of art made ahead leaves the stretches for another.
        if (frame_after_frame && ahead_taken == taken) stretch_ahead(cam);
        Color back = bg.value_or(en.background);
        gather(en, cam);
        const bool track = skip_unchanged || still_layers || changed_only;
        bool comparable = false, same = false;
        if (track) {
            comparable = frame_words(cam, back, words);
            same = comparable && shown_valid && words == shown_words;
            still = still_prefix();
        }
        if (skip_unchanged && same) {
            // The picture on the target is this frame's already (and its words are the ones
            // kept).
            stats.rasterised = 0;
            stats.skipped = true;
            e = nullptr;
            return;
        }
        stats = {};
        stats.ahead = std::exchange(ahead_taken, 0);
        clip_set = -2;
        SDL_RenderSetClipRect(r, nullptr);
        // Art the frame needs and lacks is made first, all of it at once.
        for (const Item& it : items)
            if ((it.kind == kSprite || it.kind == kParticles) &&
                !(art_scale < 1 && off_target(it, cam)))
                want_object(jobs, *it.d, it.m, false);
        for (const Group& g : groups) {
            for (const Item& it : g.items)
                if (it.kind == kSprite || it.kind == kParticles)
                    want_object(jobs, *it.d, it.m, false);
            Affine sm;
            if (ObjectData* shape = shape_of(g, sm)) want_object(jobs, *shape, sm, false);
        }
        make_all(jobs, draw_no == 1);
        if (changed_only) {
            bounds.resize(items.size());
            parts.resize(items.size());
            keys.resize(items.size());
            restless.resize(items.size());
            for (size_t i = 0; i < items.size(); ++i) {
                const Item& it = items[i];
                bounds[i] = bounds_of(it, cam);
                pieces_by_cell(it, cam, parts[i]);
                keys[i] = it.d->serial << 2 | uint64_t(it.kind);
                bool moving = it.kind == kParticles;
                if (it.kind == kMasked)
                    for (const Item& in : groups[size_t(it.masked)].items)
                        moving = moving || in.kind == kParticles;
                restless[i] = moving;
            }
        }
        const size_t from = still_layers ? still_layer(cam, back) : 0;
        stats.from_layer = int(from);
        const bool partly =
            changed_only && drawn_whole && head_end == shown_head &&
            std::equal(words.begin(), words.begin() + long(head_end), shown_words.begin()) &&
            // a highlight that moved or breathed is not among the items' rectangles
            std::equal(words.begin() + long(ring_begin), words.end(),
                       shown_words.begin() + long(shown_ring), shown_words.end()) &&
            changed_rects(cam, from);
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(r, &ow, &oh);
        const SDL_Rect all{0, 0, ow, oh};
        auto base = [&](const SDL_Rect& part) {
            // The still layer covers the target and is opaque: nothing to clear under it.
            if (from > 0) {
                SDL_RenderCopy(r, layer, &part, &part);
                return;
            }
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, to8(back.r), to8(back.g), to8(back.b), 255);
            if (SDL_RectEquals(&part, &all))
                SDL_RenderClear(r);
            else
                SDL_RenderFillRect(r, &part);
        };
        if (!partly) {
            // Under a background that covers the target there is nothing to clear.
            if (from == items.size() || !covers_target(items[from], cam, all)) base(all);
            draw_items(items.data() + from, items.data() + items.size(), cam, true);
            stats.redrawn_pixels = area(all);
        } else {
            // Only the rectangles that changed are drawn again, each from the bottom up with
            // every item that reaches into it; the rest of the target keeps the last frame.
            stats.rects = int(rects.size());
            for (const SDL_Rect& rc : rects) {
                dirty_on = true;
                dirty = rc;
                clip_set = -2;
                set_clip(-1);
                base(rc);
                for (size_t i = from; i < items.size(); ++i)
                    if (SDL_HasIntersection(&bounds[i], &rc))
                        draw_items(&items[i], &items[i] + 1, cam, true);
                stats.redrawn_pixels += area(rc);
            }
            dirty_on = false;
            clip_set = -2;
        }
        set_clip(-1);
        if (auto ring = access_ring(en, cam))
            draw_access_ring(r, *ring, cam.screen_w, cam.screen_h);
        if (track) remember(comparable);
        drawn_whole = changed_only;
        // The art the scene left behind goes after its first frames: letting it go costs a
        // few milliseconds (its pages handed back), which those frames have not to spare.
        if (!settling()) trim(en);
#ifdef __GLIBC__
        // What the scene before left free in the middle of the heap (its objects, its art's
        // smaller pieces) is handed back once a scene has settled: the allocator gives back
        // only what lies at the heap's top by itself, and a scene holds memory up there.
        if (!settling() && trimmed_gen != en.scene_generation()) {
            trimmed_gen = en.scene_generation();
            malloc_trim(0);
        }
#endif
        stats.cached = int(svg.size());
        stats.cached_bytes = svg_bytes;
        for (const auto& [key, t] : svg) {
            if (in_use(t)) stats.in_use_bytes += t.bytes;
            if (t.used == draw_no) stats.drawn_bytes += t.bytes;
        }
        evict(!partly);
        stats.mask_bytes = (mask_target ? size_t(mask_target_w) * size_t(mask_target_h) * 4 : 0) +
                           (mask_out ? size_t(mask_out_w) * size_t(mask_out_h) * 4 : 0) +
                           mask_alpha.capacity() + mask_pixels.capacity();
        e = nullptr;
    }

    int prepare(Engine& en, const Camera& cam) {
        e = &en;
        ppu = cam.pixels_per_unit();
        view = cam;
        screen_pixels = int64_t(cam.screen_w) * cam.screen_h;
        int before = stats.rasterised;
        count_frames_of(en);
        follow_prefetch(en);
        release_scratch(true, shows_masks(en));
        // One art pass: what every living object can show is made, and marked as needed
        // (what is made now is marked as it is made); what it shows now counts as drawn.
        ++need_pass;
        needed_gen = en.scene_generation();
        for (ObjectData* d : en.objects()) {
            const Affine m = en.world_matrix(*d);
            for (const bool all : {false, true})
                art_of(
                    *d, m, all,
                    [&](const std::string& file, int w, int h, bool draft, const art::Crop& crop) {
                        want(jobs, file, w, h, true, draft, !all, crop);
                    });
        }
        make_all(jobs);
        if (!settling()) trim(en);
        e = nullptr;
        return stats.rasterised - before;
    }
};

Renderer::Renderer(SDL_Renderer* r, std::string data_dir, std::string font_file)
    : impl_(std::make_unique<Impl>(r, std::move(data_dir), std::move(font_file))) {}
Renderer::~Renderer() = default;

void Renderer::draw(Engine& e, const Camera& cam) {
    impl_->draw(e, cam, background);
}
int Renderer::prepare(Engine& e, const Camera& cam) {
    return impl_->prepare(e, cam);
}
void Renderer::prefetch_ahead(bool on) {
    impl_->prefetch_on = on;
    if (!on) impl_->end_prefetch();
}
void Renderer::clear_cache() {
    impl_->clear();
}
void Renderer::set_cache_budget(size_t bytes) {
    impl_->budget = bytes;
}
void Renderer::skip_unchanged_frames(bool on) {
    impl_->skip_unchanged = on;
    impl_->shown_valid = false;
}
void Renderer::redraw() {
    impl_->shown_valid = false;
    impl_->drawn_whole = false;
}
void Renderer::set_art_scale(float share) {
    impl_->art_scale = std::clamp(share, 0.05f, 1.0f);
    impl_->shown_valid = false;
    impl_->drawn_whole = false;
}
void Renderer::redraw_changed_only(bool on) {
    impl_->changed_only = on;
    impl_->drawn_whole = false;
}
void Renderer::crop_to_screen(bool on) {
    impl_->crops_on = on;
    impl_->shown_valid = false;
    impl_->drawn_whole = false;
}
void Renderer::keep_stretches(bool on) {
    impl_->stretches_kept = on;
    if (!on) impl_->drop_all_stretched();
}

void Renderer::compose_still_layers(bool on) {
    impl_->still_layers = on;
    impl_->shown_valid = false;
    impl_->layer_items = 0;
    impl_->layer_words.clear();
}
const RenderStats& Renderer::stats() const {
    return impl_->stats;
}

// --- offscreen frames --------------------------------------------------------------------------

struct Offscreen::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
    std::string data_dir, font_file;

    Impl(int w, int h, std::string dir, std::string font)
        : data_dir(std::move(dir)), font_file(font) {
        // Rotated and scaled art is filtered, not jagged.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
        if (surface) sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<Renderer>(sdl, data_dir, std::move(font));
    }
    ~Impl() {
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }
};

Offscreen::Offscreen(int w, int h, std::string data_dir, std::string font_file)
    : impl_(std::make_unique<Impl>(w, h, std::move(data_dir), std::move(font_file))) {}
Offscreen::~Offscreen() = default;

int Offscreen::width() const {
    return impl_->surface ? impl_->surface->w : 0;
}
int Offscreen::height() const {
    return impl_->surface ? impl_->surface->h : 0;
}
const std::string& Offscreen::data_dir() const {
    return impl_->data_dir;
}
const std::string& Offscreen::font_file() const {
    return impl_->font_file;
}
Renderer& Offscreen::renderer() {
    return *impl_->renderer;
}

void Offscreen::render(Engine& e) {
    if (!impl_->sdl) {
        e.log.error(std::string("no offscreen renderer: ") + SDL_GetError());
        return;
    }
    Camera cam = e.camera;
    cam.screen_w = width();
    cam.screen_h = height();
    impl_->renderer->draw(e, cam);
    SDL_RenderPresent(impl_->sdl);
}

Image Offscreen::image() const {
    Image img;
    SDL_Surface* s = impl_->surface;
    if (!s) return img;
    img.w = s->w;
    img.h = s->h;
    img.rgba.resize(size_t(s->w) * s->h * 4);
    SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32,
                      img.rgba.data(), s->w * 4);
    return img;
}

bool Offscreen::save_png(Engine& e, const std::string& path) const {
    std::string why;
    if (!img::load(why)) {
        e.log.error("cannot write screenshot " + path + ": " + why);
        return false;
    }
    if (!impl_->surface || img::SavePNG(impl_->surface, path.c_str()) != 0) {
        e.log.error("cannot write screenshot " + path + ": " + SDL_GetError());
        return false;
    }
    return true;
}

namespace {
std::unique_ptr<Offscreen>& screenshot_target() {
    static std::unique_ptr<Offscreen> target;
    return target;
}
}  // namespace

bool save_screenshot(Engine& e, const std::string& png_path, int w, int h) {
    auto& t = screenshot_target();
    // Text in the font the settings name, as in the window.
    std::string font = e.services ? e.services->settings.font : std::string();
    if (!t || t->width() != w || t->height() != h || t->data_dir() != e.data_dir ||
        t->font_file() != font)
        t = std::make_unique<Offscreen>(w, h, e.data_dir, font);
    if (e.services) t->renderer().set_cache_budget(size_t(e.services->settings.art_cache_mb) << 20);
    t->render(e);
    return t->save_png(e, png_path);
}

void release_screenshot_cache() {
    screenshot_target().reset();
}

}  // namespace sk
