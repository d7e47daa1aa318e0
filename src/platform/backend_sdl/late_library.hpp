#pragma once
// A library of the SDL family the desktop program opens itself the first time it is needed,
// not with the program: linked, it and everything it links (codecs, image formats, font
// shaping) would be mapped and relocated before main(), though a warm start shows its first
// picture without them. Its calls are looked up by name; until they are found, and where they
// cannot be, each call answers as the library would with nothing to work on. Loading is safe
// from several threads at once and costs one flag's read once done. The page links these
// libraries and calls them directly: there every call goes straight through.
//
// A wrapper lists its calls as LIST(X), an X(prefix, name, answer, (params), (args)) each,
// the answer being what the call gives while the library is missing, and writes
// SK_LATE_LIBRARY(LIST, "its soname") in its namespace. That defines late_library() (the
// library, on the desktop) and a function `name` per call. The library is never destroyed:
// what is let go after main() (a renderer kept for screenshots) still calls it.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace sk {

class LateLibrary {
public:
    /// soname: the library the program was built against; names: its calls, in the order
    /// call() is asked for them.
    LateLibrary(std::string soname, std::vector<const char*> names);

    /// Opens the library (once; later calls give the first answer at once); false with the
    /// reason, naming the library, when it or one of its calls is not there.
    bool load(std::string& why);
    /// The address of the i-th call; null until loaded, and where it could not be.
    void* call(size_t i) const {
        return tried_.load(std::memory_order_acquire) && loaded_ ? found_[i] : nullptr;
    }
    /// The library load() opens, by its soname (tests name one that is not there), giving the
    /// one named before; tried afresh at the next load. Never while its calls are in use.
    std::string use_library(const std::string& soname);

private:
    std::mutex mutex_;
    std::atomic<bool> tried_{false};
    bool loaded_ = false;  // written before tried_ is set, read after
    std::string soname_, why_;
    std::vector<const char*> names_;
    std::vector<void*> found_;
};

}  // namespace sk

#define SK_LATE_NAME(prefix, name, answer, params, args) #prefix #name,
#define SK_LATE_INDEX(prefix, name, answer, params, args) name,

#ifdef SK_LIBRARIES_LOADED_LATE

#define SK_LATE_CALL(prefix, name, answer, params, args)                                           \
    auto name params->decltype(::prefix##name args) {                                              \
        auto call_ = reinterpret_cast<decltype(&::prefix##name)>(late_library().call(Call::name)); \
        return call_ ? call_ args : answer;                                                        \
    }

#define SK_LATE_LIBRARY(LIST, soname)                                         \
    namespace {                                                               \
    struct Call {                                                             \
        enum : size_t { LIST(SK_LATE_INDEX) };                                \
    };                                                                        \
    LateLibrary& late_library() {                                             \
        static auto* library = new LateLibrary(soname, {LIST(SK_LATE_NAME)}); \
        return *library;                                                      \
    }                                                                         \
    }                                                                         \
    bool load(std::string& why) {                                             \
        return late_library().load(why);                                      \
    }                                                                         \
    std::string use_library(const std::string& other) {                       \
        return late_library().use_library(other);                             \
    }                                                                         \
    LIST(SK_LATE_CALL)

#else

#define SK_LATE_CALL(prefix, name, answer, params, args) \
    auto name params->decltype(::prefix##name args) {    \
        return ::prefix##name args;                      \
    }

#define SK_LATE_LIBRARY(LIST, soname)             \
    bool load(std::string& why) {                 \
        why.clear();                              \
        return true;                              \
    }                                             \
    std::string use_library(const std::string&) { \
        return soname;                            \
    }                                             \
    LIST(SK_LATE_CALL)

#endif
