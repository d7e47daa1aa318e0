#pragma once
// Small helpers on SVG text, used before the art is handed to SDL2_image: the size an SVG
// declares, and the same SVG asked to rasterise at a given pixel size.

#include <optional>
#include <string>
#include <string_view>

#include "platform/math.hpp"

namespace sk::svg {

/// The size the root element declares, in pixels: width/height, else the viewBox size.
std::optional<Vec2> natural_size(std::string_view text);

/// The SVG with its root width/height set to w×h pixels and the picture stretched to fill them
/// (preserveAspectRatio="none"). A root without a viewBox gets one from its old width/height, so
/// the drawing scales instead of being cropped. Text without an <svg> root comes back unchanged.
std::string at_size(std::string_view text, int w, int h);

}  // namespace sk::svg
