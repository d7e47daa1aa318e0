/*
 * Each function plays one tween by its id and starts a half-second move of one panel.
 */
#include "recipes/decorating_panels.hpp"

#include "platform/engine.hpp"
#include "platform/tween.hpp"

namespace game {

void paint_panel_aside() {
    sk::tw::play("27");
    sk::tw::move_x(sk::find("paint"), 7, 0.5f);
}

void icon_panel_aside() {
    sk::tw::play("25");
    sk::tw::move_x(sk::find("icons"), 6, 0.5f);
}

}  // namespace game
