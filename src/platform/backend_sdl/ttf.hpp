#pragma once
// The calls of SDL_ttf the game's text makes. On the desktop the library is loaded when the
// first text is drawn, not with the program (late_library.hpp): the first scenes draw no text,
// and SDL_ttf brings FreeType and HarfBuzz with their own libraries. Until it is loaded, and
// where it cannot be, no font opens and nothing is drawn. Its errors are SDL's (SDL_GetError).

#include <SDL2/SDL_ttf.h>

#include <string>

namespace sk::ttf {

/// Loads SDL_ttf (once; later calls give the first answer); false with the reason when the
/// library or one of its calls is not there.
bool load(std::string& why);
/// The library load() opens, by its soname (tests name one that is not there), giving the
/// one named before; it is tried afresh at the next load.
std::string use_library(const std::string& soname);

int Init();
void Quit();
TTF_Font* OpenFont(const char* file, int ptsize);
void CloseFont(TTF_Font* font);
SDL_Surface* RenderUTF8_Blended_Wrapped(TTF_Font* font, const char* text, SDL_Color fg,
                                        Uint32 wrap_length);

}  // namespace sk::ttf
