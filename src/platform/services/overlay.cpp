/*
 * Builds overlays as trees of engine objects: make_root places a surviving root at the camera's
 * centre, and the add functions hang sprites, texts and buttons below it at local positions, so
 * follow_camera only has to move the root. English text goes through e.words once, in add_text,
 * add_button or add_paragraph, and make_text then stores it unchanged. The measuring functions
 * translate nothing, so give them the text as drawn. Wrapping, shrinking and button labels share
 * one width estimate based on kCharWidth.
 */
#include "platform/services/overlay.hpp"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace sk::overlay {

namespace {

constexpr float kOverlayZ = -5;   // in front of every scene object, behind the camera
constexpr float kShadeSize = 80;  // world units: covers the view at any window shape

std::string stem(const std::string& file) {
    return std::filesystem::path(file).stem().string();
}

/// Characters, not bytes: "ä" is one.
size_t length(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // In UTF-8 the bytes after a character's first have 10 as their top bits; those are
        // skipped. "ä" is C3 A4, so only C3 counts.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

Obj make_text(Engine& e, Obj parent, const std::string& name, const std::string& text, float size,
              Vec3 local, int order, Color color) {
    Obj o = e.create(name, parent);
    o.set_local_position(local);
    // Without data the object is still returned, just with no text on it.
    if (auto* d = o.data()) {
        d->text = std::make_unique<Text>();
        d->text->text = text;
        d->text->size = size;
        d->text->color = color;
        d->text->order = order;
        d->text->align = 0;
    }
    return o;
}

}  // namespace

std::string art(Engine& e, const std::string& preferred, const std::string& fallback) {
    std::error_code ec;
    // With the error code argument a failed lookup counts as not found instead of throwing. The
    // fallback is returned unchecked.
    if (!preferred.empty() && std::filesystem::exists(e.data_dir + "/assets/art/" + preferred, ec))
        return preferred;
    return fallback;
}

Rect view(const Engine& e) {
    const Camera& c = e.camera;
    float hw = c.half_width(), hh = c.half_height();
    return {{c.position.x - hw, c.position.y - hh}, {c.position.x + hw, c.position.y + hh}};
}

Obj make_root(Engine& e, const std::string& name, int order, bool shade, float shade_alpha) {
    Obj root = e.create(name);
    root.set_position({e.camera.position.x, e.camera.position.y, kOverlayZ});
    root.survive();
    if (shade) {
        // The shade takes the overlay's base order, so contents need a higher one to be drawn over
        // it.
        Obj s = add_sprite(e, root, name + "Shade", "services/shade.svg", {kShadeSize, kShadeSize},
                           {0, 0, 0}, order, {0.1f, 0.08f, 0.12f, shade_alpha});
        s.add_collider().size = {kShadeSize, kShadeSize};
    }
    return root;
}

Obj add_sprite(Engine& e, Obj parent, const std::string& name, const std::string& file, Vec2 size,
               Vec3 local, int order, Color color) {
    Obj o = e.create(name, parent);
    o.set_local_position(local);
    auto* d = o.data();
    if (!d) return o;
    d->sprite = std::make_unique<Sprite>();
    d->sprite->sprites.push_back(SpriteInfo{stem(file), file, size, {0.5f, 0.5f}});
    d->sprite->current = 0;
    d->sprite->color = color;
    d->sprite->order = order;
    // A pointer, not a copy: the engine's log must outlive the sprite.
    d->sprite->log = &e.log;
    d->sprite->owner_name = name;
    return o;
}

Obj add_text(Engine& e, Obj parent, const std::string& name, const std::string& text, float size,
             Vec3 local, int order, Color color) {
    return make_text(e, parent, name, e.words(text), size, local, order, color);
}

Obj add_button(Engine& e, Obj parent, const std::string& name, const std::string& file,
               const std::string& label, Vec2 size, Vec3 local, int order, Color color,
               const AliveToken& alive, std::function<void()> fn, float label_size,
               Color label_color) {
    Obj b = add_sprite(e, parent, name, file, size, local, order, color);
    b.add_collider().size = size;
    if (auto* d = b.data()) {
        d->button = std::make_unique<Button>();
        // The lambda holds its own share of the token, so the flag can still be read after the
        // services are gone. A null token also disables the button.
        d->button->on_click_fns.push_back([alive, fn = std::move(fn)] {
            if (alive && *alive && fn) fn();
        });
    }
    if (!label.empty()) {
        // A longer word in another language is drawn smaller rather than past the button.
        const std::string& drawn = e.words(label);
        // Leaves 0.15 free at each side. On a button 2.3 wide, room is 2.0; ten characters at 0.34
        // measure 2.108, so the label shrinks to about 0.323.
        const float room = size.x - 0.3f, wide = text_width(drawn, label_size);
        if (wide > room) label_size *= room / wide;
        make_text(e, b, name + "Label", drawn, label_size, {0, 0, 0}, order + 1, label_color);
    }
    return b;
}

std::vector<std::string> wrap(const std::string& text, size_t max_chars) {
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    // Reading by words collapses runs of spaces and drops line breaks; blank text gives no lines.
    while (words >> word) {
        if (line.empty())
            line = word;
        else if (length(line) + 1 + length(word) <= max_chars)
            line += " " + word;
        else {
            lines.push_back(line);
            line = word;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

float text_width(const std::string& text, float size) {
    return float(length(text)) * size * kCharWidth;
}

std::vector<std::string> paragraph_lines(const std::string& text, float size, float width) {
    // Rounds down: width 6 at size 0.3 gives 32 characters. The minimum of 8 keeps very narrow
    // widths from breaking after nearly every word.
    size_t max_chars = std::max<size_t>(8, static_cast<size_t>(width / (size * kCharWidth)));
    return wrap(text, max_chars);
}

float paragraph_size(const std::string& text, float size, float width, size_t max_lines,
                     float smallest) {
    // Stops at smallest even if the text still needs more than max_lines, so the limit is not
    // guaranteed. From 0.30 down to 0.25 it tries 0.28, 0.26, then 0.25.
    while (size > smallest && paragraph_lines(text, size, width).size() > max_lines)
        size = std::max(smallest, size - 0.02f);
    return size;
}

int add_paragraph(Engine& e, Obj parent, const std::string& name, const std::string& text,
                  float size, float width, Vec3 local, int order, Color color) {
    auto lines = paragraph_lines(e.words(text), size, width);
    float step = size * 1.25f;
    // Centres the block on local.y: three lines at size 0.4 have a step of 0.5 and sit at +0.5, 0
    // and -0.5. Converting to float before subtracting avoids unsigned wraparound when there are
    // no lines.
    float top = local.y + step * (float(lines.size()) - 1) / 2;
    for (size_t i = 0; i < lines.size(); ++i)
        make_text(e, parent, name + std::to_string(i), lines[i], size,
                  {local.x, top - step * float(i), local.z}, order, color);
    return static_cast<int>(lines.size());
}

void close(Engine& e, Obj& root) {
    if (root) e.destroy(root);
    // Clears the caller's own handle, so closing again does nothing.
    root = {};
}

void follow_camera(Engine& e, Obj root) {
    if (!root) return;
    Vec3 p = root.position();
    // Keeps the root's z, and with it the overlay's depth in front of the scene.
    if (p.x != e.camera.position.x || p.y != e.camera.position.y)
        root.set_position({e.camera.position.x, e.camera.position.y, p.z});
}

}  // namespace sk::overlay
