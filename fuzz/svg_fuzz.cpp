// The art path from bytes: the size an SVG declares, its flat colour, the SVG asked for at a
// pixel size and in bands, and the rasteriser the renderer hands it to.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/backend_sdl/svg.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto natural = sk::svg::natural_size(text);
    (void)sk::svg::flat_color(text);
    // Small pictures: the rasteriser's time grows with the pixels, not with what is found.
    int w = 1 + (size ? data[0] % 48 : 0), h = 1 + (size > 1 ? data[1] % 48 : 0);
    std::string sized = sk::svg::at_size(text, w, h);
    std::string band = sk::svg::rows_at_size(text, w, h, h / 3, h - h / 3);
    if (natural && !(natural->x >= 0 && natural->y >= 0)) __builtin_trap();
    for (const std::string* s : {&sized, &band}) {
        SDL_RWops* rw = SDL_RWFromConstMem(s->data(), static_cast<int>(s->size()));
        if (SDL_Surface* surf = IMG_LoadTyped_RW(rw, 1, "SVG")) SDL_FreeSurface(surf);
    }
    return 0;
}
