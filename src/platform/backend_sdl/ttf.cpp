/*
 * Lists the SDL_ttf calls in one table, from which the late-loading macro works. A call declared
 * in the header needs a matching row here.
 */
#include "platform/backend_sdl/ttf.hpp"

#include "platform/backend_sdl/late_library.hpp"

namespace sk::ttf {

// X(prefix, name, answer without the library, parameters..., arguments...) for every call.
#define SK_TTF_CALLS(X)                                                        \
    X(TTF_, Init, -1, (), ())                                                  \
    X(TTF_, Quit, void(), (), ())                                              \
    X(TTF_, OpenFont, nullptr, (const char* file, int ptsize), (file, ptsize)) \
    X(TTF_, CloseFont, void(), (TTF_Font * font), (font))                      \
    X(TTF_, RenderUTF8_Blended_Wrapped, nullptr,                               \
      (TTF_Font * font, const char* text, SDL_Color fg, Uint32 wrap), (font, text, fg, wrap))

// Without the library, Init's -1 and OpenFont's null are SDL_ttf's own failure answers, so callers
// need no separate check.
SK_LATE_LIBRARY(SK_TTF_CALLS, "libSDL2_ttf-2.0.so.0")

}  // namespace sk::ttf
