#pragma once
// The two panels of a decorating step (the slice's and the candy's): the painting panel "paint"
// and the icon panel "icons", each sent off to the right when its work is done.

namespace game {

/// Plays tween id "27" and moves "paint" along x to 7 in 0.5 s.
void paint_panel_aside();
/// Plays tween id "25" and moves "icons" along x to 6 in 0.5 s.
void icon_panel_aside();

}  // namespace game
