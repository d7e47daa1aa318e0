#include "platform/backend_sdl/image.hpp"

#include "platform/backend_sdl/late_library.hpp"

namespace sk::img {

// X(prefix, name, answer without the library, parameters..., arguments...) for every call.
#define SK_IMG_CALLS(X)                                                              \
    X(IMG_, LoadTyped_RW, nullptr, (SDL_RWops * src, int freesrc, const char* type), \
      (src, freesrc, type))                                                          \
    X(IMG_, SavePNG, -1, (SDL_Surface * surface, const char* file), (surface, file))

SK_LATE_LIBRARY(SK_IMG_CALLS, "libSDL2_image-2.0.so.0")

}  // namespace sk::img
