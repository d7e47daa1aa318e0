#include "platform/backend_sdl/svg.hpp"

#include <cctype>
#include <cstdlib>
#include <utility>
#include <vector>

namespace sk::svg {
namespace {

struct Attr {
    std::string name, value;
    char quote = '"';
};

struct RootTag {
    size_t begin = std::string_view::npos;  // at '<'
    size_t end = 0;                         // one past '>'
    bool self_closing = false;
    std::vector<Attr> attrs;

    const Attr* find(std::string_view name) const {
        for (auto& a : attrs)
            if (a.name == name) return &a;
        return nullptr;
    }
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::optional<RootTag> parse_root(std::string_view t) {
    size_t pos = 0;
    while ((pos = t.find("<svg", pos)) != std::string_view::npos) {
        size_t after = pos + 4;
        if (after < t.size() && (is_space(t[after]) || t[after] == '>' || t[after] == '/')) break;
        pos = after;
    }
    if (pos == std::string_view::npos) return std::nullopt;
    RootTag tag;
    tag.begin = pos;
    size_t i = pos + 4;
    while (i < t.size()) {
        while (i < t.size() && is_space(t[i])) ++i;
        if (i >= t.size()) return std::nullopt;
        if (t[i] == '>') {
            tag.end = i + 1;
            return tag;
        }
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
                size_t close = t.find(a.quote, i + 1);
                if (close == std::string_view::npos) return std::nullopt;
                a.value = std::string(t.substr(i + 1, close - i - 1));
                i = close + 1;
            } else {
                size_t v0 = i;
                while (i < t.size() && !is_space(t[i]) && t[i] != '>') ++i;
                a.value = std::string(t.substr(v0, i - v0));
            }
        }
        if (!a.name.empty()) tag.attrs.push_back(std::move(a));
    }
    return std::nullopt;
}

/// A length in user units; percentages and unknown units give nothing.
std::optional<float> length(const Attr* a) {
    if (!a) return std::nullopt;
    const char* s = a->value.c_str();
    char* end = nullptr;
    float v = std::strtof(s, &end);
    if (end == s || v <= 0) return std::nullopt;
    std::string_view unit(end);
    while (!unit.empty() && is_space(unit.back())) unit.remove_suffix(1);
    if (!unit.empty() && unit != "px") return std::nullopt;
    return v;
}

std::optional<Vec2> viewbox_size(const Attr* a) {
    if (!a) return std::nullopt;
    float v[4];
    const char* s = a->value.c_str();
    for (float& f : v) {
        while (*s && (is_space(*s) || *s == ',')) ++s;
        char* end = nullptr;
        f = std::strtof(s, &end);
        if (end == s) return std::nullopt;
        s = end;
    }
    if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return Vec2{v[2], v[3]};
}

}  // namespace

std::optional<Vec2> natural_size(std::string_view text) {
    auto tag = parse_root(text);
    if (!tag) return std::nullopt;
    auto w = length(tag->find("width")), h = length(tag->find("height"));
    auto vb = viewbox_size(tag->find("viewBox"));
    if (w && h) return Vec2{*w, *h};
    if (vb) {
        // One side given: keep the viewBox's proportions.
        if (w) return Vec2{*w, *w * vb->y / vb->x};
        if (h) return Vec2{*h * vb->x / vb->y, *h};
        return vb;
    }
    return std::nullopt;
}

std::string at_size(std::string_view text, int w, int h) {
    auto tag = parse_root(text);
    if (!tag) return std::string(text);
    std::string out;
    out.reserve(text.size() + 96);
    out.append(text.substr(0, tag->begin));
    out += "<svg";
    for (auto& a : tag->attrs) {
        if (a.name == "width" || a.name == "height" || a.name == "preserveAspectRatio") continue;
        out += ' ';
        out += a.name;
        out += '=';
        out += a.quote;
        out += a.value;
        out += a.quote;
    }
    if (!tag->find("viewBox")) {
        if (auto n = natural_size(text)) {
            out += " viewBox=\"0 0 " + std::to_string(n->x) + ' ' + std::to_string(n->y) + '"';
        }
    }
    out += " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\" preserveAspectRatio=\"none\"";
    out += tag->self_closing ? "/>" : ">";
    out.append(text.substr(tag->end));
    return out;
}

}  // namespace sk::svg
