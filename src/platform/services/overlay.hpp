#pragma once
// Building blocks of the service overlays (dialogs, the parental gate, house ads): engine
// objects made in code from sprites, texts and buttons, kept across scene loads while open and
// drawn above every scene (sorting orders from 1000 up).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"

namespace sk::overlay {

/// Sorting orders of the overlays, lowest first. Each overlay uses its base and a few above it.
enum Layer : int {
    BannerLayer = 1000,
    FullScreenAdLayer = 1100,
    RatingLayer = 1200,
    ConsentLayer = 1300,
    AlertLayer = 1400,
    GateLayer = 1500,
};

/// Set to false when the services go away, so that a button press on an overlay that is still
/// waiting for its deferred destroy does nothing.
using AliveToken = std::shared_ptr<bool>;

/// A sprite file below assets/art, falling back to the services' own art when the shared piece
/// does not exist (yet).
std::string art(Engine& e, const std::string& preferred, const std::string& fallback);

/// The visible world rectangle of the camera.
Rect view(const Engine& e);

/// The share of the height of ui/gate_panel.svg that its box at the top takes (its lower edge
/// from the panel's top edge, over the panel's height).
constexpr float kPanelBox = 136.0f / 460.0f;

/// A root object at the camera's centre, kept across loads. With shade, a full-screen dimming
/// sprite with a collider sits behind everything of the overlay so the scene gets no presses.
Obj make_root(Engine& e, const std::string& name, int order, bool shade, float shade_alpha = 0.45f);

Obj add_sprite(Engine& e, Obj parent, const std::string& name, const std::string& file, Vec2 size,
               Vec3 local, int order, Color color = {});
/// Texts are given in English and drawn in the grown-up's language (engine.words); the same
/// holds for button labels and paragraphs.
Obj add_text(Engine& e, Obj parent, const std::string& name, const std::string& text, float size,
             Vec3 local, int order, Color color = {0.25f, 0.2f, 0.3f, 1});
/// A button: a sprite with a collider and a label; fn runs on click while alive holds true.
Obj add_button(Engine& e, Obj parent, const std::string& name, const std::string& file,
               const std::string& label, Vec2 size, Vec3 local, int order, Color color,
               const AliveToken& alive, std::function<void()> fn, float label_size = 0.34f,
               Color label_color = {1, 1, 1, 1});
/// DejaVu Sans Bold averages a little under two thirds of an em per character.
constexpr float kCharWidth = 0.62f;
/// About how wide text is drawn on one line at that size, in world units.
float text_width(const std::string& text, float size);
/// The lines add_paragraph makes of text (as drawn) at that size and width.
std::vector<std::string> paragraph_lines(const std::string& text, float size, float width);
/// Text wrapped to a width, one Text object a line, centred on local; returns the line count.
int add_paragraph(Engine& e, Obj parent, const std::string& name, const std::string& text,
                  float size, float width, Vec3 local, int order,
                  Color color = {0.25f, 0.2f, 0.3f, 1});

/// The largest size from size down to smallest, in steps of 0.02, at which text (as drawn)
/// wraps to at most max_lines lines at that width.
float paragraph_size(const std::string& text, float size, float width, size_t max_lines,
                     float smallest);

/// Splits text into lines of at most max_chars characters (a longer word gets its own line);
/// a no-break space (U+00A0) holds two words together.
std::vector<std::string> wrap(const std::string& text, size_t max_chars);

/// Destroys an overlay root (at the end of the frame) and empties the handle.
void close(Engine& e, Obj& root);

/// Keeps a root at the camera's centre and a full-screen child covering the view.
void follow_camera(Engine& e, Obj root);

}  // namespace sk::overlay
