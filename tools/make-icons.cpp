// Draws the desktop icons from one square SVG with the game's own rasteriser (SDL2_image, the
// SVG asked for each size as the renderer asks for it) and writes them as a hicolor tree:
//
//   make-icons FILE.svg OUT_DIR NAME SIZE...
//   -> OUT_DIR/SIZExSIZE/apps/NAME.png for every SIZE
//
// Exits with 1 (and one line per fault) when the SVG cannot be read or is not square, or a PNG
// cannot be written; with 2 for a bad command line.

#include <SDL.h>
#include <SDL_image.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/backend_sdl/svg.hpp"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s FILE.svg OUT_DIR NAME SIZE...\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    const auto natural = sk::svg::natural_size(text);
    if (!in || !natural) {
        std::fprintf(stderr, "%s: not a readable SVG\n", argv[1]);
        return 1;
    }
    // The icon sizes are square: other art would come out stretched.
    if (std::fabs(natural->x - natural->y) > 0.5f) {
        std::fprintf(stderr, "%s: the icon art must be square, it is %gx%g\n", argv[1],
                     double(natural->x), double(natural->y));
        return 1;
    }
    int failed = 0;
    for (int k = 4; k < argc; ++k) {
        const std::string_view arg = argv[k];
        int n = 0;
        auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
        if (ec != std::errc() || end != arg.data() + arg.size() || n < 1 || n > 4096) {
            std::fprintf(stderr, "bad icon size \"%s\" (1 to 4096)\n", argv[k]);
            return 2;
        }
        const std::string sized = sk::svg::at_size(text, n, n);
        SDL_Surface* s =
            sized.empty()
                ? nullptr
                : IMG_LoadTyped_RW(SDL_RWFromConstMem(sized.data(), int(sized.size())), 1, "SVG");
        if (!s) {
            std::fprintf(stderr, "%s at %d: %s\n", argv[1], n,
                         sized.empty() ? "odd SVG root" : IMG_GetError());
            failed = 1;
            continue;
        }
        const fs::path dir =
            fs::path(argv[2]) / (std::to_string(n) + "x" + std::to_string(n)) / "apps";
        std::error_code fec;
        fs::create_directories(dir, fec);
        const std::string out = (dir / (std::string(argv[3]) + ".png")).string();
        if (s->w != n || s->h != n || IMG_SavePNG(s, out.c_str()) != 0) {
            std::fprintf(stderr, "%s: cannot write a %dx%d icon (%dx%d drawn): %s\n", out.c_str(),
                         n, n, s->w, s->h, IMG_GetError());
            failed = 1;
        }
        SDL_FreeSurface(s);
    }
    return failed;
}
