/*
 * Looks up a library's calls by name on the first load() and keeps the outcome, failure included,
 * until use_library() resets it.
 */
#include "platform/backend_sdl/late_library.hpp"

#ifdef SK_LIBRARIES_LOADED_LATE
#include <dlfcn.h>
#endif

#include <utility>

namespace sk {

LateLibrary::LateLibrary(std::string soname, std::vector<const char*> names)
    : soname_(std::move(soname)), names_(std::move(names)), found_(names_.size(), nullptr) {}

std::string LateLibrary::use_library(const std::string& soname) {
    std::lock_guard lock(mutex_);
    std::string before = std::exchange(soname_, soname);
    loaded_ = false;
    why_.clear();
    found_.assign(names_.size(), nullptr);
    tried_.store(false, std::memory_order_release);
    return before;
}

bool LateLibrary::load(std::string& why) {
    if (!tried_.load(std::memory_order_acquire)) {
        std::lock_guard lock(mutex_);
        // A thread that waited for the mutex finds the work done here; the mutex already orders
        // this read, so relaxed is enough.
        if (!tried_.load(std::memory_order_relaxed)) {
#ifdef SK_LIBRARIES_LOADED_LATE
            // The library stays open for the rest of the run: its calls are kept.
            void* lib = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!lib) {
                const char* e = dlerror();
                why_ = e ? e : soname_ + " cannot be loaded";
            } else {
                // Gathered apart so that found_ stays all null unless every name resolves: with
                // the second of three missing, the loop stops after i = 1 and got is dropped.
                std::vector<void*> got(names_.size(), nullptr);
                bool all = true;
                for (size_t i = 0; i < names_.size() && all; ++i) {
                    got[i] = dlsym(lib, names_[i]);
                    if (!got[i]) {
                        all = false;
                        why_ = soname_ + " has no " + names_[i];
                    }
                }
                if (all) found_ = std::move(got);
                loaded_ = all;
            }
#else
            loaded_ = true;
#endif
            // Set last, since readers that see it true use the results without the mutex.
            tried_.store(true, std::memory_order_release);
        }
    }
    why = why_;
    return loaded_;
}

}  // namespace sk
