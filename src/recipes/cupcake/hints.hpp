#pragma once
// The pointing hands of the cupcake's steps: shown at once, taken away when the child acts.

#include "platform/engine.hpp"
#include "platform/tween.hpp"

namespace game {

inline void show_hint(const char* name) {
    sk::tw::scale(sk::find(name), {1, 1, 1}, 0);
}

/// Quiet when the hand has already gone.
inline void take_hint_away(const char* name) {
    if (sk::Obj hint = sk::engine().try_find(name)) sk::destroy(hint);
}

}  // namespace game
