#pragma once
// Drawing the engine's models with SDL2: sprites (SVG art rasterised at the pixel size in use),
// text, particles, scroll-view clipping and the pressed look of buttons. The same drawing serves
// the window and the headless screenshots (a software renderer on a surface, no display needed).
//
// This header keeps SDL's own headers out of the code that includes it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.hpp"

struct SDL_Renderer;

namespace sk {

/// What the last frame drew and made.
struct RenderStats {
    int sprites = 0, texts = 0, particles = 0;
    int rasterised = 0;       // SVG textures made during the frame
    int from_disk = 0;        // of those, read back from the disk cache
    int ahead = 0;            // SVG textures made during the frame from art made ahead
    int cached = 0;           // SVG textures held
    size_t cached_bytes = 0;  // their pixels
    /// Of those, the bytes of art in use: drawn in the frame, or shown by an object of the
    /// scene, its survivors or the overlays (any sprite of their collections, their particles).
    size_t in_use_bytes = 0;
    /// Of those, the bytes of the art the frame drew (the rest goes first beyond the budget).
    size_t drawn_bytes = 0;
    /// What a masked group is drawn with: its result, and while it changes the target it is
    /// drawn on and the buffers that is read back into (all of the size of the group's box on
    /// the frame).
    size_t mask_bytes = 0;
    /// The frame would have drawn what the target shows already, so nothing was drawn (only
    /// with skip_unchanged_frames; the other counts are the last drawn frame's).
    bool skipped = false;
    int from_layer = 0;      // items copied from the still layer rather than drawn
    int from_stretch = 0;    // art stretched past the target, copied from its kept stretch
    int stretch_reused = 0;  // kept stretches made in a texture a former one left
    int stretch_ahead = 0;   // kept stretches drawn, made while the loading scene waited
    /// Drawing only what changed: the rectangles drawn again (0: the whole frame, or nothing
    /// changed) and the pixels they cover (the whole target's when drawn whole).
    int rects = 0;
    int64_t redrawn_pixels = 0;
};

/// How many bytes of rasterised art a renderer keeps unless settings say otherwise.
constexpr size_t kDefaultArtBudget = size_t(24) << 20;

/// Where the text font comes from when a renderer is given none: this path when set, else
/// DejaVu Sans Bold found through fontconfig.
void set_font_path(const std::string& path);
/// The font file text is drawn with ("" when none is found).
std::string font_path();

class Renderer {
public:
    /// Draws with r (not owned; it must outlive the renderer). data_dir holds assets/art.
    Renderer(SDL_Renderer* r, std::string data_dir, std::string font_file = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Clears to the background and draws the engine's current state as cam sees it (cam's
    /// screen size is the size of the target in pixels). Does not present. With
    /// skip_unchanged_frames, a frame that would draw exactly what the last one drew is not
    /// drawn at all (stats().skipped), and the target keeps the last frame's picture.
    void draw(Engine& e, const Camera& cam);
    void draw(Engine& e) { draw(e, e.camera); }

    /// Rasterises every sprite of every object of the scene (current or not, active or not)
    /// and the particle sprites, at the pixel size cam gives them; returns how many textures
    /// were made. Run at scene start so no sprite change stalls a later frame.
    int prepare(Engine& e, const Camera& cam);
    /// While the engine names the scene that comes next (Engine::next_scene), its art is made
    /// ahead on threads of its own and taken a few textures a frame, so that the scene's first
    /// frame finds it ready; what the frames show is the same either way. On by default.
    void prefetch_ahead(bool on);
    /// Drops every cached texture.
    void clear_cache();
    /// Art not in use is let go, least recently drawn first, once the art held passes this
    /// many bytes; art in use is kept whatever it costs. The bytes are a 1080x1920 screen's:
    /// a smaller screen, whose art is smaller in proportion, keeps as much less (at least
    /// 4 MB, never more than asked).
    void set_cache_budget(size_t bytes);
    /// Frames that change nothing are left undrawn (a window that presents only what was
    /// drawn); off by default.
    void skip_unchanged_frames(bool on);
    /// The target lost its picture (a window uncovered, a device reset): draw the next frame.
    void redraw();
    /// The frame's first sprites and texts that did not change since the frame before are
    /// composed once on the background into a layer of the target's size and copied whole
    /// while they stay so; the rest is drawn over it as usual. Off by default.
    void compose_still_layers(bool on);
    /// Large art (more pixels than a band) is made at this share (0.05 to 1) of the pixel
    /// size it is drawn at and stretched to it: a first picture soon, at the start, before the
    /// art is made sharp (1, the default). Such drafts are let go once left a while. Changing
    /// the share draws the next frame whole.
    void set_art_scale(float share);
    /// Only the rectangles that changed since the last frame drawn are drawn again (the places
    /// changed items had and have), each from the bottom up with every item that reaches into
    /// it; the rest of the target keeps the last frame's pixels, which are this frame's too.
    /// For targets that keep their pixels from one frame to the next (software drawing); the
    /// frame looks exactly as if drawn whole. Off by default.
    void redraw_changed_only(bool on);
    /// With SDL's software renderer, art stretched past the edges of the target (a background
    /// larger than the largest art made) is kept stretched at the size it is drawn, one
    /// frame-sized texture per such sprite while it is drawn at that size, and copied as it
    /// stands: the same pixels without stretching it again every frame. On by default.
    void keep_stretches(bool on);
    /// Art reaching past every edge of the screen, drawn unturned at the size it is made (a
    /// background), is made only as far as the screen shows it, a texel more at each edge;
    /// art asked for at another part later (it moved) is made whole from then on. On by
    /// default.
    void crop_to_screen(bool on);

    /// The colour behind everything; unset, the scene's own (Engine::background).
    std::optional<Color> background;

    const RenderStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// A picture read back from an offscreen frame: 8-bit RGBA, rows top to bottom.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::array<int, 4> at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

/// A software renderer drawing into a surface of its own: headless frames and screenshots.
class Offscreen {
public:
    Offscreen(int w, int h, std::string data_dir, std::string font_file = {});
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    int width() const;
    int height() const;
    const std::string& data_dir() const;
    /// The font it was given ("": the one font_path() finds).
    const std::string& font_file() const;
    /// Draws the engine's state with its camera fitted to this size.
    void render(Engine& e);
    Image image() const;
    /// Writes the last frame as a PNG; false (and an error line in e's log) on failure.
    bool save_png(Engine& e, const std::string& path) const;
    Renderer& renderer();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Renders the engine's current frame at w×h with the software renderer and writes a PNG. No
/// display is needed; text uses the font of the settings, when they name one. The offscreen
/// target and its textures are kept for the next call.
bool save_screenshot(Engine& e, const std::string& png_path, int w = 540, int h = 960);
/// Frees what save_screenshot keeps.
void release_screenshot_cache();

}  // namespace sk
