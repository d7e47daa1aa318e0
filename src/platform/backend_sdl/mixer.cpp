#include "platform/backend_sdl/mixer.hpp"

#ifdef SK_MIXER_LOADED_LATE
#include <dlfcn.h>
#endif

namespace sk::mix {

// X(name, answer without the mixer, parameters..., arguments...) for every call.
#define SK_MIX_CALLS(X)                                                           \
    X(OpenAudio, -1, (int f, Uint16 fmt, int ch, int size), (f, fmt, ch, size))   \
    X(Init, 0, (int flags), (flags))                                              \
    X(AllocateChannels, 0, (int n), (n))                                          \
    X(CloseAudio, void(), (), ())                                                 \
    X(Quit, void(), (), ())                                                       \
    X(LoadWAV, nullptr, (const char* file), (file))                               \
    X(LoadMUS, nullptr, (const char* file), (file))                               \
    X(FreeChunk, void(), (Mix_Chunk * chunk), (chunk))                            \
    X(FreeMusic, void(), (Mix_Music * music), (music))                            \
    X(PlayChannel, -1, (int ch, Mix_Chunk* chunk, int loops), (ch, chunk, loops)) \
    X(PlayMusic, -1, (Mix_Music * music, int loops), (music, loops))              \
    X(HaltChannel, 0, (int ch), (ch))                                             \
    X(HaltMusic, 0, (), ())                                                       \
    X(Pause, void(), (int ch), (ch))                                              \
    X(PauseMusic, void(), (), ())                                                 \
    X(Resume, void(), (int ch), (ch))                                             \
    X(ResumeMusic, void(), (), ())                                                \
    X(Paused, 0, (int ch), (ch))                                                  \
    X(PausedMusic, 0, (), ())                                                     \
    X(Playing, 0, (int ch), (ch))                                                 \
    X(PlayingMusic, 0, (), ())                                                    \
    X(Volume, 0, (int ch, int v), (ch, v))                                        \
    X(VolumeMusic, 0, (int v), (v))

#ifdef SK_MIXER_LOADED_LATE

namespace {
/// The mixer's calls once loaded (null before, and where it could not be).
struct Calls {
#define SK_POINTER(name, answer, params, args) decltype(&::Mix_##name) name = nullptr;
    SK_MIX_CALLS(SK_POINTER)
#undef SK_POINTER
};
Calls calls;
bool tried = false, loaded = false;
std::string why_not;
// The soname the program was built against (the package depends on it).
std::string library = "libSDL2_mixer-2.0.so.0";
}  // namespace

void use_library(const std::string& soname) {
    library = soname;
    calls = {};
    tried = loaded = false;
    why_not.clear();
}

bool load(std::string& why) {
    if (!tried) {
        tried = true;
        void* lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            why_not = e ? e : library + " cannot be loaded";
        } else {
            Calls got;
            bool all = true;
#define SK_FIND(name, answer, params, args)                                    \
    got.name = reinterpret_cast<decltype(got.name)>(dlsym(lib, "Mix_" #name)); \
    if (!got.name && all) {                                                    \
        all = false;                                                           \
        why_not = "the sound library has no Mix_" #name;                       \
    }
            SK_MIX_CALLS(SK_FIND)
#undef SK_FIND
            if (all) calls = got;
            loaded = all;
        }
    }
    why = why_not;
    return loaded;
}

#define SK_CALL(name, answer, params, args)           \
    auto name params->decltype(::Mix_##name args) {   \
        return calls.name ? calls.name args : answer; \
    }
SK_MIX_CALLS(SK_CALL)
#undef SK_CALL

#else

bool load(std::string& why) {
    why.clear();
    return true;
}

void use_library(const std::string&) {}

#define SK_CALL(name, answer, params, args)         \
    auto name params->decltype(::Mix_##name args) { \
        return ::Mix_##name args;                   \
    }
SK_MIX_CALLS(SK_CALL)
#undef SK_CALL

#endif

}  // namespace sk::mix
