/*
 * Tells a leftover treat from the scene's own by its stored scene generation; a "bred" without
 * data is left alone.
 */
#include "recipes/slice/slice_treat.hpp"

#include "menus/treats.hpp"
#include "platform/engine.hpp"

namespace game {

namespace {
constexpr const char* kTreat = "bred";
}

void keep_slice_treat() {
    keep_treat(kTreat);
}

void drop_old_slice_treat() {
    sk::Engine& e = sk::engine();
    for (sk::Obj o : e.find_all(kTreat))
        if (auto* d = o.data(); d && d->scene_gen != e.scene_generation()) sk::destroy(o);
}

}  // namespace game
