#include "platform/backend_sdl/renderer.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#ifndef SK_WEB_FONT
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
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

#include "platform/backend_sdl/svg.hpp"
#include "platform/data_files.hpp"
#include "platform/services/services.hpp"

namespace sk {
namespace {

constexpr int kMaxTexture = 2048;
constexpr int kMaxFontPx = 400;
constexpr size_t kMaxWorkers = 8;         // threads rasterising art at once
constexpr int64_t kBandPixels = 1 << 18;  // art larger than this is rasterised in bands
constexpr int kMaxBands = 8;
constexpr size_t kLayerMin = 2;  // still items worth a layer of their own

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

float column_length(const Affine& m, int j) {
    return std::sqrt(m.m[0][j] * m.m[0][j] + m.m[1][j] * m.m[1][j] + m.m[2][j] * m.m[2][j]);
}

/// Sprites drawn much larger than their authored size are rasterised at twice the size.
int scale_bucket(const Affine& m) {
    float s = std::max(column_length(m, 0), column_length(m, 1));
    return s >= 1.5f ? 2 : 1;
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
    static const std::string found = fontconfig_match("DejaVu Sans:bold");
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
    };
    struct SvgFile {
        bool ok = false;
        std::string text;
        Vec2 natural{100, 100};
        std::optional<uint32_t> flat;  // one colour all over: nothing to rasterise
    };
    /// A picture to rasterise: the SVG asked at its pixel size, made on a worker thread.
    /// Rows of a picture rasterised on their own; large art is cut in bands so that one big
    /// background does not keep every other thread waiting.
    struct Band {
        int first_row = 0, rows = 0;
        std::string sized;
        SDL_Surface* surface = nullptr;
        std::string error;
    };
    struct Job {
        std::string key, file;
        int w = 0, h = 0;
        std::optional<uint32_t> flat;
        std::vector<Band> bands;  // none when the file is missing or flat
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
    std::unordered_map<std::string, SvgFile> files;
    std::unordered_map<std::string, Tex> svg;
    size_t svg_bytes = 0, budget = kDefaultArtBudget;
    uint64_t need_pass = 0;  // art passes made
    int needed_gen = -1;     // the scene generation the last pass looked at
    std::unordered_map<int, TTF_Font*> fonts;
    std::unordered_map<std::string, Tex> texts;
    struct Wash {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
    };
    std::unordered_map<uint32_t, Wash> washes;  // by colour
    std::set<std::string> reported;
    uint64_t draw_no = 0;
    /// Art drawn stretched past the target in software, kept stretched at the size it is
    /// drawn: what SDL would otherwise stretch into two frame-sized scratch surfaces it makes
    /// and frees at every copy. One per source texture, made again when the stretch changes.
    struct Stretched {
        SDL_Texture* tex = nullptr;
        SDL_Rect src{}, dst{};
        uint64_t used = 0;
    };
    std::unordered_map<SDL_Texture*, Stretched> stretched;
    bool software = false;
    bool stretches_kept = true;
    float ppu = 0;
    Engine* e = nullptr;
    RenderStats stats;
    std::vector<Item> items;
    std::vector<Group> groups;
    SDL_Texture* mask_target = nullptr;  // where a masked group and its shape are drawn
    int mask_target_w = 0, mask_target_h = 0;
    SDL_Texture* mask_out = nullptr;  // the clipped group, copied onto the frame
    int mask_out_w = 0, mask_out_h = 0;
    std::vector<uint8_t> mask_alpha, mask_pixels;
    std::vector<float> mask_signature;  // of the group mask_out holds
    std::vector<SDL_Rect> clips;
    std::unordered_map<uint32_t, int> content_clip;  // object index -> clip of its subtree
    int clip_set = -2;
    std::vector<Job> jobs;
    std::vector<uint32_t> words, shown_words;  // what the last frame drew, word by word
    std::vector<size_t> ends, shown_ends;      // where each top-level item's words end
    size_t head_end = 0, shown_head = 0;       // where the camera's and the clips' words end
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
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    bool ttf_ok = false;

    Impl(SDL_Renderer* rr, std::string dir, std::string font)
        : r(rr), data_dir(std::move(dir)), font_file(std::move(font)) {
        ttf_ok = TTF_Init() == 0;
        SDL_RendererInfo info{};
        software = r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
#ifdef __GLIBC__
        // Pixels of art and the surfaces they are made in get pages of their own, handed back
        // when freed; otherwise the allocator raises the size it does so from and keeps them.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    }
    ~Impl() {
        clear();
        for (auto& [px, f] : fonts) TTF_CloseFont(f);
        if (ttf_ok) TTF_Quit();
    }

    void drop_stretched(SDL_Texture* of) {
        auto it = stretched.find(of);
        if (it == stretched.end()) return;
        SDL_DestroyTexture(it->second.tex);
        stretched.erase(it);
    }

    void drop_all_stretched() {
        for (auto& [k, t] : stretched) SDL_DestroyTexture(t.tex);
        stretched.clear();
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
    }

    /// The frame-sized textures and buffers masked groups and shades are drawn with; they are
    /// made again when a scene needs them.
    void release_scratch() {
        for (auto& [k, w] : washes) SDL_DestroyTexture(w.tex);
        washes.clear();
        if (mask_target) SDL_DestroyTexture(mask_target);
        if (mask_out) SDL_DestroyTexture(mask_out);
        mask_target = mask_out = nullptr;
        mask_target_w = mask_target_h = mask_out_w = mask_out_h = 0;
        mask_signature.clear();
        mask_alpha = {};
        mask_pixels = {};
        if (layer) SDL_DestroyTexture(layer);
        layer = nullptr;
        layer_w = layer_h = 0;
        layer_items = 0;
        layer_words.clear();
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

    /// A texture ready to use: opaque art is drawn without blending (it is faster in software).
    /// Two pixels no more than a rasteriser's rounding apart in every channel.
    static bool close_to(Uint32 a, Uint32 b) {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 8) return false;
        return true;
    }

    Tex make_texture(SDL_Surface* s) {
        Tex t;
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (!conv) return t;
        bool opaque = true, flat = true;
        const Uint32 first = *static_cast<const Uint32*>(conv->pixels);
        for (int y = 0; y < conv->h && (opaque || flat); ++y) {
            auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(conv->pixels) +
                                                        size_t(y) * conv->pitch);
            for (int x = 0; x < conv->w; ++x) {
                opaque = opaque && (row[x] >> 24) == 0xff;
                flat = flat && (row[x] == first || close_to(row[x], first));
            }
        }
        t.w = conv->w;
        t.h = conv->h;
        t.opaque = opaque;
        if (flat) {
            // One colour all over (a shade, a plain card), give or take the rounding of an
            // edge: filled, not copied, and kept small.
            t.flat = true;
            t.flat_color = {Uint8(first >> 16), Uint8(first >> 8), Uint8(first),
                            Uint8(first >> 24)};
            SDL_Surface* tiny =
                SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
            if (tiny) {
                SDL_FillRect(tiny, nullptr, first);
                SDL_FreeSurface(conv);
                conv = tiny;
            }
        }
        t.tex = SDL_CreateTextureFromSurface(r, conv);
        SDL_FreeSurface(conv);
        if (t.tex) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
        return t;
    }

    /// The cache key of an SVG at w×h pixels; w and h come back capped as the texture will be.
    static std::string texture_key(const std::string& file, int& w, int& h) {
        if (w > kMaxTexture || h > kMaxTexture) {
            float k = float(kMaxTexture) / float(std::max(w, h));
            w = std::max(1, int(float(w) * k));
            h = std::max(1, int(float(h) * k));
        }
        w = std::max(w, 1);
        h = std::max(h, 1);
        std::string key = file;
        key += '#';
        key += std::to_string(w);
        key += 'x';
        key += std::to_string(h);
        return key;
    }

    /// Queues the SVG at w×h unless it is cached or queued already.
    void want(std::vector<Job>& jobs, const std::string& file, int w, int h) {
        std::string key = texture_key(file, w, h);
        auto it = svg.find(key);
        if (it != svg.end()) {
            it->second.used = draw_no;
            return;
        }
        for (const Job& j : jobs)
            if (j.key == key) return;
        const SvgFile& f = svg_file(file);
        Job j;
        j.key = std::move(key);
        j.file = file;
        j.w = w;
        j.h = h;
        if (f.ok && f.flat) {
            j.flat = f.flat;
        } else if (f.ok) {
            int n = std::clamp(int(int64_t(w) * h / kBandPixels), 1, std::min(h, kMaxBands));
            int rows = (h + n - 1) / n;
            for (int y = 0; y < h; y += rows) {
                Band b;
                b.first_row = y;
                b.rows = std::min(rows, h - y);
                b.sized = n == 1 ? svg::at_size(f.text, w, h)
                                 : svg::rows_at_size(f.text, w, h, y, b.rows);
                j.bands.push_back(std::move(b));
            }
        }
        jobs.push_back(std::move(j));
    }

    static void rasterise(Band& b) {
        SDL_RWops* rw = SDL_RWFromConstMem(b.sized.data(), int(b.sized.size()));
        b.surface = IMG_LoadTyped_RW(rw, 1, "SVG");
        if (!b.surface) b.error = SDL_GetError();
    }

    /// The bands of a job put together into one surface (the bands are freed); null when one
    /// of them failed.
    static SDL_Surface* join_bands(Job& j, std::string& error) {
        SDL_Surface* out = nullptr;
        bool ok = true;
        for (Band& b : j.bands) {
            if (!b.surface) {
                ok = false;
                error = b.error;
            }
        }
        if (ok && j.bands.size() == 1) {
            out = j.bands[0].surface;
            j.bands[0].surface = nullptr;
        } else if (ok) {
            out =
                SDL_CreateRGBSurfaceWithFormat(0, j.w, j.h, 32, j.bands[0].surface->format->format);
            for (Band& b : j.bands) {
                SDL_SetSurfaceBlendMode(b.surface, SDL_BLENDMODE_NONE);
                SDL_Rect at{0, b.first_row, j.w, b.rows};
                if (out) SDL_BlitSurface(b.surface, nullptr, out, &at);
            }
            if (!out) error = SDL_GetError();
        }
        for (Band& b : j.bands) {
            if (b.surface) SDL_FreeSurface(b.surface);
            b.surface = nullptr;
        }
        return out;
    }

    /// Rasterises the queued SVGs, several bands at once (the rasteriser keeps no shared
    /// state), and makes their textures here, on the renderer's thread.
    void make_all(std::vector<Job>& jobs) {
        if (jobs.empty()) return;
        std::vector<Band*> work;
        for (Job& j : jobs)
            for (Band& b : j.bands) work.push_back(&b);
        size_t workers = std::min<size_t>({work.size(), kMaxWorkers, worker_threads()});
        if (workers <= 1) {
            for (Band* b : work) rasterise(*b);
        } else {
            std::atomic<size_t> next{0};
            auto run = [&] {
                for (size_t i = next++; i < work.size(); i = next++) rasterise(*work[i]);
            };
            std::vector<std::thread> pool;
            for (size_t i = 1; i < workers; ++i) pool.emplace_back(run);
            run();
            for (auto& t : pool) t.join();
        }
        for (Job& j : jobs) {
            Tex t;
            std::string error;
            SDL_Surface* surface = nullptr;
            if (j.flat) {
                // A small swatch stands for the whole picture (it is filled, never copied).
                surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
                if (surface) SDL_FillRect(surface, nullptr, *j.flat);
            } else if (!j.bands.empty()) {
                surface = join_bands(j, error);
            }
            if (surface) {
                t = make_texture(surface);
                if (j.flat) {
                    t.w = j.w;
                    t.h = j.h;
                }
                if (t.tex)
                    ++stats.rasterised;
                else
                    error = SDL_GetError();
            }
            if (!t.tex && (!j.bands.empty() || j.flat))
                error_once("svg:" + j.file, "cannot draw art " + j.file + ": " + error);
            t.ppu = ppu;
            t.used = draw_no;
            t.needed = need_pass;
            t.bytes = t.tex ? (j.flat ? 4 * 4 * 4 : size_t(t.w) * size_t(t.h) * 4) : 0;
            svg_bytes += t.bytes;
            svg.emplace(std::move(j.key), t);
        }
        jobs.clear();
    }

    /// The SVG rasterised at w×h pixels (capped), cached.
    Tex* svg_texture(const std::string& file, int w, int h) {
        std::string key = texture_key(file, w, h);
        auto it = svg.find(key);
        if (it == svg.end()) {
            std::vector<Job> one;
            want(one, file, w, h);
            make_all(one);
            it = svg.find(key);
        }
        if (it == svg.end()) return nullptr;
        it->second.used = draw_no;
        return it->second.tex ? &it->second : nullptr;
    }

    void sprite_pixels(const SpriteInfo& si, const Affine& m, int& w, int& h) const {
        int k = scale_bucket(m);
        w = int(std::ceil(si.size.x * ppu * float(k) - 1e-3f));
        h = int(std::ceil(si.size.y * ppu * float(k) - 1e-3f));
    }

    Tex* sprite_texture(const SpriteInfo& si, const Affine& m) {
        int w = 0, h = 0;
        sprite_pixels(si, m, w, h);
        return svg_texture(si.file, w, h);
    }

    void particle_pixels(const ParticlePreset& p, float& aspect, int& w, int& h) {
        const SvgFile& f = svg_file(p.sprite);
        aspect = f.natural.y > 0 ? f.natural.x / f.natural.y : 1.0f;
        float size = std::max(p.size, p.size_end);
        h = int(std::ceil(size * ppu - 1e-3f));
        w = int(std::ceil(size * aspect * ppu - 1e-3f));
    }

    Tex* particle_texture(const ParticlePreset& p, float& aspect) {
        int w = 0, h = 0;
        particle_pixels(p, aspect, w, h);
        return svg_texture(p.sprite, w, h);
    }

    /// Calls fn(file, w, h) for the art an object shows (all_sprites: can show): its sprite,
    /// or every sprite of its collection, and its particles.
    template <class F>
    void art_of(ObjectData& d, const Affine& m, bool all_sprites, F&& fn) {
        if (d.sprite) {
            if (all_sprites) {
                for (const SpriteInfo& si : d.sprite->sprites) {
                    if (si.file.empty()) continue;
                    int w = 0, h = 0;
                    sprite_pixels(si, m, w, h);
                    fn(si.file, w, h);
                }
            } else if (const SpriteInfo* si = d.sprite->info(); si && !si->file.empty()) {
                int w = 0, h = 0;
                sprite_pixels(*si, m, w, h);
                fn(si->file, w, h);
            }
        }
        if (d.particles && !d.particles->preset.sprite.empty()) {
            float aspect = 1;
            int w = 0, h = 0;
            particle_pixels(d.particles->preset, aspect, w, h);
            fn(d.particles->preset.sprite, w, h);
        }
    }

    /// Queues the art an object can show: every sprite of its collection and its particles.
    void want_object(std::vector<Job>& jobs, ObjectData& d, const Affine& m, bool all_sprites) {
        art_of(d, m, all_sprites,
               [&](const std::string& file, int w, int h) { want(jobs, file, w, h); });
    }

    /// Marks the art every living object can show (the scene, its survivors, the overlays).
    void mark_needed(Engine& en) {
        ++need_pass;
        needed_gen = en.scene_generation();
        for (ObjectData* d : en.objects())
            art_of(*d, en.world_matrix(*d), true, [&](const std::string& file, int w, int h) {
                auto it = svg.find(texture_key(file, w, h));
                if (it != svg.end()) it->second.needed = need_pass;
            });
    }

    bool in_use(const Tex& t) const {
        return t.used == draw_no || t.needed == need_pass;
    }

    /// Lets art not in use go, least recently drawn first, until what is held fits the budget.
    void trim(Engine& en) {
        if (svg_bytes <= budget) return;
        if (needed_gen != en.scene_generation()) mark_needed(en);
        std::vector<std::pair<uint64_t, const std::string*>> idle;
        for (const auto& [key, t] : svg)
            if (!in_use(t)) idle.emplace_back(t.used, &key);
        std::sort(idle.begin(), idle.end());
        for (const auto& [used, key] : idle) {
            if (svg_bytes <= budget) break;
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
            if (font_file.empty()) {
                font_open = font_path();
            } else {
                // The settings name a font file of the data folder, never one elsewhere.
                std::string why;
                font_open = file_inside(data_dir, font_file, why);
                if (font_open.empty()) {
                    font_failed = true;
                    error_once("font", "font refused: " + why);
                }
            }
            if (!font_failed && (font_open.empty() || !ttf_ok)) {
                font_failed = true;
                error_once("font", "no font for text (DejaVu Sans not found)");
            }
        }
        if (font_failed) return nullptr;
        TTF_Font* f = TTF_OpenFont(font_open.c_str(), px);
        if (!f) {
            font_failed = true;
            error_once("font", "cannot open font " + font_file + ": " + TTF_GetError());
            return nullptr;
        }
        fonts.emplace(px, f);
        return f;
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
        Tex t;
        if (TTF_Font* f = font(px)) {
            SDL_Surface* s =
                TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), {255, 255, 255, 255}, 0);
            if (s) t = make_texture(s);
            t.opaque = false;
        }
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
        for (const Item& it : list) {
            if (own_clips) set_clip(it.clip);
            switch (it.kind) {
                case kSprite:
                    draw_sprite(it, cam);
                    break;
                case kText:
                    draw_text(it, cam);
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
        if (!ensure_texture(mask_target, mask_target_w, mask_target_h, out_w, out_h,
                            SDL_TEXTUREACCESS_TARGET) ||
            !ensure_texture(mask_out, mask_out_w, mask_out_h, box.w, box.h,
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
        mask_signature = std::move(sig);

        SDL_Texture* before = SDL_GetRenderTarget(r);
        const int clip_before = clip_set;
        SDL_SetRenderTarget(r, mask_target);
        SDL_RenderSetClipRect(r, &box);
        clip_set = -3;  // set by hand: target() reports the whole output, SDL clips to box
        auto clear_box = [&] {
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
            SDL_RenderFillRect(r, &box);
        };
        const size_t n = size_t(box.w) * size_t(box.h) * 4;
        mask_alpha.resize(n);
        mask_pixels.resize(n);
        clear_box();
        quad(*st, sm, cam, x0, y0, x1, y1, {255, 255, 255, 255}, shape->sprite->flip_x);
        SDL_RenderReadPixels(r, &box, SDL_PIXELFORMAT_RGBA32, mask_alpha.data(), box.w * 4);
        clear_box();
        draw_items(g.items, cam, false);
        SDL_RenderReadPixels(r, &box, SDL_PIXELFORMAT_RGBA32, mask_pixels.data(), box.w * 4);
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
        Vec3 w[4] = {m.apply({x0, y0, 0}), m.apply({x1, y0, 0}), m.apply({x1, y1, 0}),
                     m.apply({x0, y1, 0})};
        SDL_FPoint p[4];
        for (int i = 0; i < 4; ++i) {
            Vec3 s = cam.world_to_screen(w[i]);
            p[i] = {s.x, s.y};
        }
        // An unturned quad lands on whole pixels and is copied: crisp edges, and in software a
        // plain blit when the art was made at the size it is drawn (a triangle fill is many
        // times slower).
        auto near = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
        if (near(p[0].y, p[1].y) && near(p[2].y, p[3].y) && near(p[0].x, p[3].x) &&
            near(p[1].x, p[2].x)) {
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
        int left = int(std::min(p[0].x, p[1].x)), top = int(std::min(p[0].y, p[3].y));
        int w = int(std::fabs(p[1].x - p[0].x)), h = int(std::fabs(p[0].y - p[3].y));
        if (w <= 0 || h <= 0) return;
        // Art is made at the ceiling of its pixel size: a pixel more or less is drawn 1:1.
        if (std::abs(w - t.w) <= 1 && std::abs(h - t.h) <= 1) {
            w = t.w;
            h = t.h;
        }
        bool hflip = (p[1].x < p[0].x) != flip, vflip = p[0].y < p[3].y;
        int flips = (hflip ? SDL_FLIP_HORIZONTAL : 0) | (vflip ? SDL_FLIP_VERTICAL : 0);
        SDL_Rect dst{left, top, w, h};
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
        if ((w == t.w && h == t.h) || SDL_RectEquals(&inside, &dst)) {
            SDL_RenderCopyEx(r, t.tex, nullptr, &dst, 0.0, nullptr, SDL_RendererFlip(flips));
            return;
        }
        // Stretched art reaching past the target: only the texels that show are stretched (in
        // software the whole stretch would otherwise be made first, however large).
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
        SDL_Rect src;
        SDL_FRect out;
        span(inside.x, inside.w, dst.x, dst.w, t.w, hflip, src.x, src.w, out.x, out.w);
        span(inside.y, inside.h, dst.y, dst.h, t.h, vflip, src.y, src.h, out.y, out.h);
        if (src.w <= 0 || src.h <= 0) return;
        if (flips == 0 && software && stretches_kept && copy_stretched(t, src, out)) {
            ++stats.from_stretch;
            return;
        }
        SDL_RenderCopyExF(r, t.tex, &src, &out, 0.0, nullptr, SDL_RendererFlip(flips));
    }

    /// Copies src of t stretched over out, reaching past the target, from a texture kept
    /// stretched (software only). SDL stretches such a copy unblended into a scratch surface of
    /// the destination's size and blits that as the art would be: the same is done here into a
    /// texture that is kept, so a frame is left with the blit alone. False when it cannot.
    bool copy_stretched(Tex& t, const SDL_Rect& src, const SDL_FRect& out) {
        // The software renderer takes the destination's whole pixels as it is given them.
        SDL_Rect dst{int(out.x), int(out.y), int(out.w), int(out.h)};
        int tw = 0, th = 0;
        SDL_GetRendererOutputSize(r, &tw, &th);
        // Inside the target SDL stretches straight onto it (and clips the stretch): left so.
        if (dst.w <= 0 || dst.h <= 0 ||
            (dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= tw && dst.y + dst.h <= th))
            return false;
        Stretched& st = stretched[t.tex];
        if (!st.tex || !SDL_RectEquals(&st.src, &src) || st.dst.w != dst.w || st.dst.h != dst.h) {
            if (st.tex) SDL_DestroyTexture(st.tex);
            st = {};
            st.tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, dst.w,
                                       dst.h);
            if (!st.tex) {
                stretched.erase(t.tex);
                return false;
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
        }
        st.dst = dst;
        st.used = draw_no;
        SDL_SetTextureBlendMode(st.tex, t.mode);
        SDL_SetTextureColorMod(st.tex, t.mod.r, t.mod.g, t.mod.b);
        SDL_SetTextureAlphaMod(st.tex, t.mod.a);
        SDL_RenderCopy(r, st.tex, nullptr, &dst);
        return true;
    }

    /// The part of the target that drawing reaches now: the clip rectangle, else all of it.
    SDL_Rect target() {
        if (clip_set >= 0) return clips[size_t(clip_set)];
        SDL_Rect all{0, 0, 0, 0};
        SDL_GetRendererOutputSize(r, &all.w, &all.h);
        return all;
    }

    void draw_sprite(const Item& it, const Camera& cam) {
        Sprite& sp = *it.d->sprite;
        const SpriteInfo& si = *sp.info();
        SDL_Color c = to_sdl(sp.color);
        if (c.a == 0 || si.file.empty()) return;
        Tex* t = sprite_texture(si, it.m);
        if (!t) return;
        float x0 = -si.pivot.x * si.size.x, y0 = -si.pivot.y * si.size.y;
        quad(*t, it.m, cam, x0, y0, x0 + si.size.x, y0 + si.size.y, c, sp.flip_x);
        ++stats.sprites;
    }

    void draw_text(const Item& it, const Camera& cam) {
        Text& tx = *it.d->text;
        SDL_Color c = to_sdl(tx.color);
        if (c.a == 0 || tx.size <= 0) return;
        float ideal = tx.size * ppu * column_length(it.m, 1);
        int px = std::clamp(int(std::lround(ideal)), 2, kMaxFontPx);
        if (ideal < 1.0f) return;
        Tex* t = text_texture(tx.text, px);
        if (!t) return;
        float unit = tx.size / float(px);  // local units per texture pixel
        float w = float(t->w) * unit, h = float(t->h) * unit;
        float x0 = tx.align < 0 ? 0.0f : (tx.align > 0 ? -w : -w * 0.5f);
        quad(*t, it.m, cam, x0, -h * 0.5f, x0 + w, h * 0.5f, c, false);
        ++stats.texts;
    }

    void draw_particles(const Item& it, const Camera& cam) {
        Particles& ps = *it.d->particles;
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

    void evict() {
        // A stretch not drawn in the last frame goes: its art moved or left.
        for (auto it = stretched.begin(); it != stretched.end();) {
            if (draw_no - it->second.used > 1) {
                SDL_DestroyTexture(it->second.tex);
                it = stretched.erase(it);
            } else {
                ++it;
            }
        }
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
    /// picture. False when the frame cannot be the same as any other (live particles).
    bool frame_words(const Camera& cam, Color back, std::vector<uint32_t>& w) {
        w.clear();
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
        std::function<bool(const std::vector<Item>&)> list = [&](const std::vector<Item>& its) {
            for (const Item& it : its) {
                if (it.kind == kParticles) return false;
                w.insert(w.end(), {uint32_t(it.kind), uint32_t(it.d->serial),
                                   uint32_t(it.d->serial >> 32), uint32_t(it.order),
                                   uint32_t(it.clip), uint32_t(it.group), uint32_t(it.masked)});
                num(it.z);
                matrix(it.m);
                if (it.kind == kSprite) {
                    const Sprite& sp = *it.d->sprite;
                    const SpriteInfo& si = *sp.info();
                    w.insert(w.end(), {uint32_t(sp.current), uint32_t(sp.flip_x)});
                    colour(sp.color);
                    text(si.file);
                    for (float f : {si.size.x, si.size.y, si.pivot.x, si.pivot.y}) num(f);
                } else if (it.kind == kText) {
                    const Text& tx = *it.d->text;
                    text(tx.text);
                    num(tx.size);
                    w.push_back(uint32_t(tx.align));
                    colour(tx.color);
                } else if (it.kind == kMasked) {
                    const Group& g = groups[size_t(it.masked)];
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
                    if (!list(g.items)) return false;
                }
            }
            return true;
        };
        ends.clear();
        head_end = w.size();
        for (const Item& it : items) {
            if (!list({it})) return false;
            ends.push_back(w.size());
        }
        return true;
    }

    /// Whether the frame would draw what the target shows already (and may be left alone).
    /// Keeps the frame's words for the still layer and the next frame.
    bool unchanged(const Camera& cam, Color back) {
        const bool comparable = frame_words(cam, back, words);
        const bool same = comparable && shown_valid && words == shown_words;
        still = still_prefix();
        shown_words.swap(words);
        shown_ends.swap(ends);
        shown_head = head_end;
        shown_valid = comparable;
        return same;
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

    /// Draws the frame's first still items from the still layer, composing it again when they
    /// are not the ones it holds; returns how many items it stands for (0: none drawn).
    size_t draw_still_layer(const Camera& cam, Color back) {
        if (still < kLayerMin) return 0;
        const size_t upto = ends[still - 1];
        const bool holds = layer && layer_items > 0 && layer_items <= still &&
                           layer_words.size() == ends[layer_items - 1] &&
                           std::equal(layer_words.begin(), layer_words.end(), words.begin());
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(r, &ow, &oh);
        if (!holds) {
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
            SDL_RenderClear(r);
            const std::vector<Item> part(items.begin(), items.begin() + long(still));
            draw_items(part, cam, true);
            SDL_SetRenderTarget(r, before);
            clip_set = -2;
            set_clip(-1);
            layer_items = still;
            layer_words.assign(words.begin(), words.begin() + long(upto));
        }
        SDL_Rect all{0, 0, ow, oh};
        SDL_RenderCopy(r, layer, &all, &all);
        return layer_items;
    }

    void draw(Engine& en, const Camera& cam, std::optional<Color> bg) {
        e = &en;
        ppu = cam.pixels_per_unit();
        Color back = bg.value_or(en.background);
        gather(en, cam);
        const bool same = (skip_unchanged || still_layers) && unchanged(cam, back);
        if (skip_unchanged && same) {
            // The picture on the target is this frame's already.
            stats.rasterised = 0;
            stats.skipped = true;
            e = nullptr;
            return;
        }
        stats = {};
        clip_set = -2;
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, to8(back.r), to8(back.g), to8(back.b), 255);
        SDL_RenderClear(r);
        // Art the frame needs and lacks is made first, all of it at once.
        for (const Item& it : items)
            if (it.kind == kSprite || it.kind == kParticles) want_object(jobs, *it.d, it.m, false);
        for (const Group& g : groups) {
            for (const Item& it : g.items)
                if (it.kind == kSprite || it.kind == kParticles)
                    want_object(jobs, *it.d, it.m, false);
            Affine sm;
            if (ObjectData* shape = shape_of(g, sm)) want_object(jobs, *shape, sm, false);
        }
        make_all(jobs);
        const size_t from = still_layers ? draw_still_layer(cam, back) : 0;
        stats.from_layer = int(from);
        if (from == 0) {
            draw_items(items, cam, true);
        } else {
            const std::vector<Item> rest(items.begin() + long(from), items.end());
            draw_items(rest, cam, true);
        }
        set_clip(-1);
        trim(en);
        stats.cached = int(svg.size());
        stats.cached_bytes = svg_bytes;
        for (const auto& [key, t] : svg)
            if (in_use(t)) stats.in_use_bytes += t.bytes;
        evict();
        e = nullptr;
    }

    int prepare(Engine& en, const Camera& cam) {
        e = &en;
        ppu = cam.pixels_per_unit();
        int before = stats.rasterised;
        release_scratch();
        for (ObjectData* d : en.objects()) want_object(jobs, *d, en.world_matrix(*d), true);
        make_all(jobs);
        mark_needed(en);
        trim(en);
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
    if (!impl_->surface || IMG_SavePNG(impl_->surface, path.c_str()) != 0) {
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
