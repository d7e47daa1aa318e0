#pragma once
// The pointing hands of a step: shown at once, taken away when the child acts.
// A hand is often shown by a tween's completion, which may come after a quick child has
// already acted and made the hand go: such a hand stays away without a word, while a hand the
// scene never had is still reported. The step's controller keeps which hands have gone.

#include <set>
#include <string>

#include "platform/engine.hpp"
#include "platform/tween.hpp"

namespace game {

class StepHints {
public:
    void show_hint(const char* name) {
        if (sk::Obj hint = still_there(name)) sk::tw::scale(hint, {1, 1, 1}, 0);
    }
    void hide_hint(const char* name) {
        if (sk::Obj hint = still_there(name)) sk::tw::scale(hint, {0, 0, 0}, 0);
    }
    /// Quiet when the hand has already gone.
    void take_hint_away(const char* name) {
        if (sk::Obj hint = sk::engine().try_find(name)) {
            sk::destroy(hint);
            gone_.insert(name);
        }
    }

private:
    sk::Obj still_there(const char* name) const {
        if (gone_.count(name)) return {};
        return sk::find(name);
    }
    std::set<std::string> gone_;
};

}  // namespace game
