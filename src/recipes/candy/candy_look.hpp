#pragma once
// The candy the child built in the shape scene, put back together in every later candy scene:
// the shape, its four colour layers and, once one is chosen, the stick.

#include <initializer_list>

#include "platform/math.hpp"

namespace game {

/// Shows on "sh", "sgreen", "redcolor", "swhite" and "freez" (and on "s" when with_stick) the
/// sprites named by the game state, in that order. A field with no value leaves its object as
/// the scene drew it.
void show_chosen_candy(bool with_stick);

/// Where one layer goes when the shape needs it elsewhere.
struct LayerPlace {
    const char* object;
    sk::Vec3 world;
};

/// Moves each layer at once (a move tween of duration 0), in the order given.
void place_layers(std::initializer_list<LayerPlace> places);

}  // namespace game
