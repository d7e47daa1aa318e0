#pragma once
// Small helpers on SVG text, used before the art is handed to SDL2_image: the size an SVG
// declares, and the same SVG asked to rasterise at a given pixel size.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/math.hpp"

namespace sk::svg {

/// The size the root element declares, in pixels: width/height, else the viewBox size.
std::optional<Vec2> natural_size(std::string_view text);

/// The SVG with its root width/height set to w×h pixels and the picture stretched to fill them
/// (preserveAspectRatio="none"). A root without a viewBox gets one from its old width/height, so
/// the drawing scales instead of being cropped. Text without one plainly written <svg> root (a
/// second <svg>, an unquoted or oddly named attribute) gives "": the rasteriser could read
/// another size from it than the one asked for.
std::string at_size(std::string_view text, int w, int h);
/// Rows first_row .. first_row + rows - 1 of the SVG at w×h pixels, as an SVG of w×rows pixels
/// (so that bands of one picture can be rasterised apart and put together).
std::string rows_at_size(std::string_view text, int w, int h, int first_row, int rows);
/// The part x .. x + pw - 1, y .. y + ph - 1 of the SVG at w×h pixels, as an SVG of pw×ph
/// pixels.
std::string part_at_size(std::string_view text, int w, int h, int x, int y, int pw, int ph);

/// The colour (0xAARRGGBB) of an SVG that is nothing but one unstroked rectangle covering its
/// whole picture, as a shade is; empty for anything else. Such art needs no rasterising.
std::optional<uint32_t> flat_color(std::string_view text);

}  // namespace sk::svg
