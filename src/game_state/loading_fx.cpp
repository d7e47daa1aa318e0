#include "game_state/loading_fx.hpp"

#include "platform/engine.hpp"
#include "platform/tween.hpp"

namespace game {

void fade_in_loading_art() {
    sk::tw::fade(sk::find("hey"), 1.0f, 1.0f);
    sk::tw::fade(sk::find("loading_text"), 1.0f, 2.0f).delay(0.0f);
}

sk::Routine click_loop(sk::Behaviour&) {
    // One routine clicks for ever (a routine starting its own next round reads to clang as
    // endless recursion).
    for (;;) {
        co_await sk::seconds(0.5);
        sk::find("click").audio().play();
        co_await sk::seconds(0.6);
    }
}

}  // namespace game
