#pragma once
// The calls of SDL_image the game makes: rasterising art (on the rasteriser's threads, several
// at once) and writing screenshots. On the desktop the library is loaded when art is first
// rasterised or a screenshot written, not with the program (late_library.hpp): a warm start
// reads its first picture's art from the disk cache, and SDL_image brings a dozen image
// libraries with it. Until it is loaded, and where it cannot be, nothing is read or written.

#include <SDL2/SDL_image.h>

#include <string>

namespace sk::img {

/// Loads SDL_image (once, from any thread; later calls give the first answer); false with the
/// reason when the library or one of its calls is not there.
bool load(std::string& why);
/// The library load() opens, by its soname (tests name one that is not there), giving the
/// one named before; it is tried afresh at the next load.
std::string use_library(const std::string& soname);

SDL_Surface* LoadTyped_RW(SDL_RWops* src, int freesrc, const char* type);
int SavePNG(SDL_Surface* surface, const char* file);

}  // namespace sk::img
