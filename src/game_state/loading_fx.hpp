#pragma once
// What both loading screens share: the title and caption fading in, and the ticking click.

#include "platform/behaviour.hpp"
#include "platform/routine.hpp"

namespace game {

/// Fades "hey" in over 1 s and "loading_text" over 2 s, each from its authored alpha.
void fade_in_loading_art();

/// Waits 0.5 s, plays "click", waits 0.6 s, and round again: a click every 1.1 s for as long as
/// the owner lives.
sk::Routine click_loop(sk::Behaviour& owner);

}  // namespace game
