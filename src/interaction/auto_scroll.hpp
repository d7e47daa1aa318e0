#pragma once
// The sweep every choice bar makes when it first shows: after a short pause it glides from one
// end to the other so the child sees everything it holds.

#include "platform/behaviour.hpp"
#include "platform/object.hpp"
#include "platform/routine.hpp"

namespace game {

/// Waits firstWait seconds (most bars 0.5 s), logs "L", then moves the scroll view's horizontal
/// and vertical positions together from startPosition to endPosition over duration seconds, one
/// step per frame. Start it on the controller that owns the bar: it ends with that controller.
sk::Routine AutoScroll(sk::Obj srollRect, float startPosition, float endPosition, float duration,
                       double firstWait = 0.5);

/// Starts the authored tweens that animate the object, by their ids (a hint's bobbing, say).
void play_tweens_of(sk::Obj o);

}  // namespace game
