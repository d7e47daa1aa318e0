#pragma once
// The step numbers the loading scene routes by, and the scene each one opens.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/routine.hpp"

namespace game {

/// Row k - 1 holds the scene of step k.
inline constexpr std::array<std::string_view, 15> kLevelScenes = {
    "Scene1",                   // 1  recipe choice
    "Watermelon Cup Cake",      // 2  cupcake batter
    "candy_selection",          // 3  candy shape
    "watermelon_slice mixing",  // 4  slice mixing
    "candy_color",              // 5
    "candy_stick",              // 6
    "candy_freezn",             // 7
    "candypaint",               // 8
    "candyeat",                 // 9  nothing routes here, the painting scene opens it itself
    "cupcake1",                 // 10 baking
    "cuptoping",                // 11 toppings
    "cupeat",                   // 12 nothing routes here either
    "watermelon_slice",         // 13
    "slice",                    // 14
    "LastScene",                // 15
};

/// The scene of a step number; empty for a number without a row (0 before anything is chosen).
constexpr std::string_view level_scene(int32_t level) {
    if (level < 1 || level > static_cast<int32_t>(kLevelScenes.size())) return {};
    return kLevelScenes[static_cast<size_t>(level - 1)];
}

/// The loading scene every routed step passes through.
inline constexpr const char* kLoadingScene = "LoadingScreen 1";

/// Writes the next step's number and opens the loading scene, which routes to it.
void go_to_level(int32_t level);

/// A step's way out: sparkles "sn", waits 1.5 s, then goes on through the loading scene to
/// `level`. Start it on the step's controller, so it ends with the scene.
sk::Routine leave_for(int32_t level);

}  // namespace game
