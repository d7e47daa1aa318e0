/*
 * Reads just enough of an SVG's markup to learn its declared size, to recognise a picture of one
 * flat colour, and to rewrite the root tag so that the whole picture or a part of it rasterises at
 * a chosen pixel size. A small scanner finds the root and splits it into attributes, and the size,
 * colour and rewriting code all start from that result. The whole-picture and row variants both
 * end in part_at_size, which copies the text outside the root tag unchanged. No state is kept
 * between calls.
 */
#include "platform/backend_sdl/svg.hpp"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace sk::svg {
namespace {

// One attribute as written: the value is the raw text, entities left undecoded. Whether it had
// quotes is kept because unambiguous() insists on them.
struct Attr {
    std::string name, value;
    char quote = '"';
    bool quoted = false;
};

// Offsets are into the text that was scanned, so a caller can put a new tag between what lies
// before begin and what follows end. flat_color uses the same type for its <rect>.
struct RootTag {
    size_t begin = std::string_view::npos;  // at '<'
    size_t end = 0;                         // one past '>'
    bool self_closing = false;
    std::vector<Attr> attrs;

    // With a repeated name the first one wins. The pointer reaches into attrs, so it holds only
    // while this tag lives unchanged.
    const Attr* find(std::string_view name) const {
        for (auto& a : attrs)
            if (a.name == name) return &a;
        return nullptr;
    }
};

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::optional<RootTag> parse_tag(std::string_view t, size_t pos, size_t name_len);

std::optional<RootTag> parse_root(std::string_view t) {
    size_t pos = 0;
    while ((pos = t.find("<svg", pos)) != std::string_view::npos) {
        size_t after = pos + 4;
        // The name must end here: "<svgfoo" is passed over and the search goes on behind it.
        if (after < t.size() && (is_space(t[after]) || t[after] == '>' || t[after] == '/')) break;
        pos = after;
    }
    if (pos == std::string_view::npos) return std::nullopt;
    return parse_tag(t, pos, 4);
}

/// The tag whose '<' is at pos and whose name is name_len characters long.
std::optional<RootTag> parse_tag(std::string_view t, size_t pos, size_t name_len) {
    RootTag tag;
    tag.begin = pos;
    size_t i = pos + name_len;
    while (i < t.size()) {
        while (i < t.size() && is_space(t[i])) ++i;
        if (i >= t.size()) return std::nullopt;
        if (t[i] == '>') {
            tag.end = i + 1;
            return tag;
        }
        // The slash is only noted; the next round meets the '>' and ends the tag.
        if (t[i] == '/') {
            tag.self_closing = true;
            ++i;
            continue;
        }
        size_t n0 = i;
        while (i < t.size() && !is_space(t[i]) && t[i] != '=' && t[i] != '>' && t[i] != '/') ++i;
        Attr a;
        a.name = std::string(t.substr(n0, i - n0));
        while (i < t.size() && is_space(t[i])) ++i;
        if (i < t.size() && t[i] == '=') {
            ++i;
            while (i < t.size() && is_space(t[i])) ++i;
            if (i >= t.size()) return std::nullopt;
            if (t[i] == '"' || t[i] == '\'') {
                a.quote = t[i];
                a.quoted = true;
                // Only the quote character that opened the value closes it, so a '>' or the other
                // kind of quote may stand inside.
                size_t close = t.find(a.quote, i + 1);
                if (close == std::string_view::npos) return std::nullopt;
                a.value = std::string(t.substr(i + 1, close - i - 1));
                i = close + 1;
            } else {
                // An unquoted value runs to a blank or '>', so in width=5/> the slash belongs to
                // the value and self_closing stays false.
                size_t v0 = i;
                while (i < t.size() && !is_space(t[i]) && t[i] != '>') ++i;
                a.value = std::string(t.substr(v0, i - v0));
            }
        }
        // A stray '=' gives an empty name and is dropped; i has moved past it already, so the loop
        // still advances.
        if (!a.name.empty()) tag.attrs.push_back(std::move(a));
    }
    // The text ran out before the tag's '>': no tag rather than half of one.
    return std::nullopt;
}

/// A length in user units; percentages and unknown units give nothing.
std::optional<float> length(const Attr* a) {
    if (!a) return std::nullopt;
    const char* s = a->value.c_str();
    char* end = nullptr;
    float v = std::strtof(s, &end);
    // strtof leaves end at s when it finds no number, as in an empty value. Zero and negative
    // sides are refused too.
    if (end == s || v <= 0) return std::nullopt;
    std::string_view unit(end);
    while (!unit.empty() && is_space(unit.back())) unit.remove_suffix(1);
    if (!unit.empty() && unit != "px") return std::nullopt;
    return v;
}

/// A plain number in user units (any sign), "px" allowed.
std::optional<float> number(const Attr* a) {
    if (!a) return std::nullopt;
    const char* s = a->value.c_str();
    char* end = nullptr;
    float v = std::strtof(s, &end);
    // Unlike length(), zero and negative numbers pass here: a rectangle may start left of or above
    // the picture.
    if (end == s) return std::nullopt;
    std::string_view unit(end);
    while (!unit.empty() && is_space(unit.back())) unit.remove_suffix(1);
    if (!unit.empty() && unit != "px") return std::nullopt;
    return v;
}

// Reads x, y, width and height, parted by blanks or commas. A true answer means both sides are
// positive, which the callers' divisions rely on; after false, v may hold the figures read before
// the failure.
bool viewbox(const Attr* a, float (&v)[4]) {
    if (!a) return false;
    const char* s = a->value.c_str();
    for (float& f : v) {
        while (*s && (is_space(*s) || *s == ',')) ++s;
        char* end = nullptr;
        f = std::strtof(s, &end);
        if (end == s) return false;
        s = end;
    }
    return v[2] > 0 && v[3] > 0;
}

std::optional<Vec2> viewbox_size(const Attr* a) {
    float v[4];
    if (!viewbox(a, v)) return std::nullopt;
    return Vec2{v[2], v[3]};
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// "#rrggbb" or "#rgb" as 0xRRGGBB.
std::optional<uint32_t> hex_color(std::string_view v) {
    if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 4)) return std::nullopt;
    uint32_t rgb = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        int d = hex_digit(v[i]);
        if (d < 0) return std::nullopt;
        // Each short digit is doubled: "#f80" gives 15 * 17 = 255, 8 * 17 = 136 and 0, so
        // 0xFF8800, the same as "#ff8800".
        rgb = v.size() == 7 ? rgb << 4 | uint32_t(d) : rgb << 8 | uint32_t(d * 17);
    }
    return rgb;
}

/// Skips blanks and comments from i.
size_t skip_blank(std::string_view t, size_t i) {
    for (;;) {
        while (i < t.size() && is_space(t[i])) ++i;
        if (t.substr(i, 4) != "<!--") return i;
        size_t close = t.find("-->", i + 4);
        // An unclosed comment swallows the rest, so the caller finds no tag after it.
        if (close == std::string_view::npos) return t.size();
        i = close + 3;
    }
}

// One name outside the list refuses the tag, since it could change the look, as rx, style or
// transform would on a rectangle. Names starting with xmlns pass because they only declare
// namespaces.
bool only_names(const RootTag& tag, std::initializer_list<std::string_view> allowed) {
    for (const Attr& a : tag.attrs) {
        bool ok = a.name.rfind("xmlns", 0) == 0;
        for (std::string_view n : allowed) ok = ok || a.name == n;
        if (!ok) return false;
    }
    return true;
}

}  // namespace

// Works by elimination: each check answers empty as soon as the picture might show more than one
// colour.
std::optional<uint32_t> flat_color(std::string_view text) {
    auto root = parse_root(text);
    if (!root || root->self_closing) return std::nullopt;
    if (!only_names(*root, {"width", "height", "viewBox", "version", "id"})) return std::nullopt;
    float vb[4] = {0, 0, 0, 0};
    if (!viewbox(root->find("viewBox"), vb)) {
        auto n = natural_size(text);
        if (!n) return std::nullopt;
        vb[2] = n->x;
        vb[3] = n->y;
    }
    size_t i = skip_blank(text, root->end);
    // The character after the name is checked as well, or a longer name starting with "rect" would
    // pass.
    if (text.substr(i, 5) != "<rect" || i + 5 >= text.size() ||
        !(is_space(text[i + 5]) || text[i + 5] == '/'))
        return std::nullopt;
    auto rect = parse_tag(text, i, 5);
    if (!rect || !rect->self_closing) return std::nullopt;
    if (!only_names(*rect, {"x", "y", "width", "height", "fill", "opacity", "fill-opacity",
                            "stroke", "id"}))
        return std::nullopt;
    i = skip_blank(text, rect->end);
    // The root must close right after the rectangle; a second shape, a group or text in between is
    // refused.
    if (text.substr(i, 5) != "</svg") return std::nullopt;

    if (auto* st = rect->find("stroke"); st && st->value != "none") return std::nullopt;
    // A missing x is 0, as in SVG, but an unreadable one becomes 1e30, which the covering test
    // below refuses.
    float x = rect->find("x") ? number(rect->find("x")).value_or(1e30f) : 0.0f;
    float y = rect->find("y") ? number(rect->find("y")).value_or(1e30f) : 0.0f;
    // A missing or unreadable side counts as 0 and so cannot cover the picture.
    auto side = [&](const char* name, float full) -> float {
        const Attr* a = rect->find(name);
        if (a && a->value == "100%") return full;
        return number(a).value_or(0.0f);
    };
    float w = side("width", vb[2]), h = side("height", vb[3]);
    // The rectangle may overhang but not fall short. On a 10 wide viewBox from 0, x = -1 with
    // width 12 reaches 11 and passes; x = 1 leaves the left edge bare and fails.
    if (x > vb[0] || y > vb[1] || x + w < vb[0] + vb[2] || y + h < vb[1] + vb[3])
        return std::nullopt;
    uint32_t rgb = 0;  // black when no fill is given
    // Only hex colours are understood: a named colour, a gradient reference or "none" gives empty.
    if (const Attr* f = rect->find("fill")) {
        auto c = hex_color(f->value);
        if (!c) return std::nullopt;
        rgb = *c;
    }
    float alpha = 1;
    for (const char* name : {"opacity", "fill-opacity"}) {
        if (const Attr* a = rect->find(name)) {
            auto v = number(a);
            if (!v || *v < 0 || *v > 1) return std::nullopt;
            alpha *= *v;
        }
    }
    // Both opacities multiply: 0.5 and 0.5 make 0.25, times 255 is 63.75, rounded to 64, so the
    // top byte is 0x40.
    return uint32_t(std::lround(alpha * 255)) << 24 | rgb;
}

std::optional<Vec2> natural_size(std::string_view text) {
    auto tag = parse_root(text);
    if (!tag) return std::nullopt;
    auto w = length(tag->find("width")), h = length(tag->find("height"));
    auto vb = viewbox_size(tag->find("viewBox"));
    // Two readable sides win over the viewBox, even when its proportions differ.
    if (w && h) return Vec2{*w, *h};
    if (vb) {
        // One side given: keep the viewBox's proportions.
        if (w) return Vec2{*w, *w * vb->y / vb->x};
        // With viewBox "0 0 200 100" and height 50, the width is 50 * 200 / 100 = 100.
        if (h) return Vec2{*h * vb->x / vb->y, *h};
        return vb;
    }
    return std::nullopt;
}

/// True when the rasteriser reads the root as this file does: one <svg> element in the whole
/// text, every attribute a plain name with a quoted value holding no '<' or '>'. Anything else
/// may let it find another width, height or viewBox than the ones set here.
static bool unambiguous(std::string_view text, const RootTag& tag) {
    // A plain search that also counts comments and longer names such as "<svgfoo", which
    // parse_root passes over.
    if (text.find("<svg", tag.end) != std::string_view::npos ||
        text.substr(0, tag.begin).find("<svg") != std::string_view::npos)
        return false;
    // Names start with a letter, '_' or ':'; digits, '-' and '.' may only follow.
    for (const Attr& a : tag.attrs) {
        if (!a.quoted || a.value.find_first_of("<>") != std::string::npos) return false;
        for (size_t i = 0; i < a.name.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(a.name[i]);
            bool ok = std::isalpha(c) || c == '_' || c == ':' ||
                      (i > 0 && (std::isdigit(c) || c == '-' || c == '.'));
            if (!ok) return false;
        }
    }
    return true;
}

std::string at_size(std::string_view text, int w, int h) {
    return rows_at_size(text, w, h, 0, h);
}

// A band keeps the full width, so only the vertical viewBox figures are worked out anew.
std::string rows_at_size(std::string_view text, int w, int h, int first_row, int rows) {
    return part_at_size(text, w, h, 0, first_row, w, rows);
}

std::string part_at_size(std::string_view text, int w, int h, int x, int y, int pw, int ph) {
    auto tag = parse_root(text);
    // Handed over unsized, the rasteriser would take whatever size the text declares (a
    // viewBox 10^8 high is 4 GB of pixels): nothing it could draw at the size asked for.
    if (!tag || !unambiguous(text, *tag)) return {};
    // Asking for 0, 0, w, h is neither band nor cut, and an existing viewBox is then copied as
    // written.
    const bool band = y != 0 || ph != h, cut = x != 0 || pw != w, part = band || cut;
    float vb[4] = {0, 0, 0, 0};
    bool has_vb = viewbox(tag->find("viewBox"), vb);
    if (!has_vb) {
        if (auto n = natural_size(text)) {
            vb[2] = n->x;
            vb[3] = n->y;
            has_vb = true;
        }
    }
    std::string out;
    out.reserve(text.size() + 96);
    out.append(text.substr(0, tag->begin));
    out += "<svg";
    for (auto& a : tag->attrs) {
        // These three are written anew at the end; keeping the old ones would repeat attributes,
        // which XML forbids.
        if (a.name == "width" || a.name == "height" || a.name == "preserveAspectRatio") continue;
        if (a.name == "viewBox" && part) continue;
        out += ' ';
        out += a.name;
        out += '=';
        // The original quote character is reused because the value may contain the other kind.
        out += a.quote;
        out += a.value;
        out += a.quote;
    }
    // The old size becomes the viewBox, so the drawing's coordinates scale to the new width and
    // height.
    if (!part && !tag->find("viewBox") && has_vb) {
        out += " viewBox=\"0 0 " + std::to_string(vb[2]) + ' ' + std::to_string(vb[3]) + '"';
    } else if (part && has_vb) {
        // The part asked for, out of the whole picture stretched to w×h; a side taken whole
        // keeps the viewBox's own figures.
        const float kx = vb[2] / float(std::max(w, 1)), ky = vb[3] / float(std::max(h, 1));
        // For viewBox "0 0 100 200" at 200×400 pixels, kx and ky are 0.5, so rows 100 to 149
        // become top 50 and height 25.
        const float left = cut ? vb[0] + float(x) * kx : vb[0];
        const float wide = cut ? float(pw) * kx : vb[2];
        const float top = band ? vb[1] + float(y) * ky : vb[1];
        const float tall = band ? float(ph) * ky : vb[3];
        out += " viewBox=\"" + std::to_string(left) + ' ' + std::to_string(top) + ' ' +
               std::to_string(wide) + ' ' + std::to_string(tall) + '"';
    }
    // Without "none" the picture would be scaled evenly and centred, leaving margins whenever the
    // proportions differ.
    out += " width=\"" + std::to_string(pw) + "\" height=\"" + std::to_string(ph) +
           "\" preserveAspectRatio=\"none\"";
    out += tag->self_closing ? "/>" : ">";
    out.append(text.substr(tag->end));
    return out;
}

}  // namespace sk::svg
