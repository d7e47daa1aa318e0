#include "platform/backend_sdl/mixer.hpp"

#include "platform/backend_sdl/late_library.hpp"

namespace sk::mix {

// X(prefix, name, answer without the mixer, parameters..., arguments...) for every call.
#define SK_MIX_CALLS(X)                                                                 \
    X(Mix_, OpenAudio, -1, (int f, Uint16 fmt, int ch, int size), (f, fmt, ch, size))   \
    X(Mix_, Init, 0, (int flags), (flags))                                              \
    X(Mix_, AllocateChannels, 0, (int n), (n))                                          \
    X(Mix_, CloseAudio, void(), (), ())                                                 \
    X(Mix_, Quit, void(), (), ())                                                       \
    X(Mix_, LoadWAV, nullptr, (const char* file), (file))                               \
    X(Mix_, LoadMUS, nullptr, (const char* file), (file))                               \
    X(Mix_, FreeChunk, void(), (Mix_Chunk * chunk), (chunk))                            \
    X(Mix_, FreeMusic, void(), (Mix_Music * music), (music))                            \
    X(Mix_, PlayChannel, -1, (int ch, Mix_Chunk* chunk, int loops), (ch, chunk, loops)) \
    X(Mix_, PlayMusic, -1, (Mix_Music * music, int loops), (music, loops))              \
    X(Mix_, HaltChannel, 0, (int ch), (ch))                                             \
    X(Mix_, HaltMusic, 0, (), ())                                                       \
    X(Mix_, Pause, void(), (int ch), (ch))                                              \
    X(Mix_, PauseMusic, void(), (), ())                                                 \
    X(Mix_, Resume, void(), (int ch), (ch))                                             \
    X(Mix_, ResumeMusic, void(), (), ())                                                \
    X(Mix_, Paused, 0, (int ch), (ch))                                                  \
    X(Mix_, PausedMusic, 0, (), ())                                                     \
    X(Mix_, Playing, 0, (int ch), (ch))                                                 \
    X(Mix_, PlayingMusic, 0, (), ())                                                    \
    X(Mix_, Volume, 0, (int ch, int v), (ch, v))                                        \
    X(Mix_, VolumeMusic, 0, (int v), (v))

// The soname the program was built against (the package depends on it).
SK_LATE_LIBRARY(SK_MIX_CALLS, "libSDL2_mixer-2.0.so.0")

}  // namespace sk::mix
