#pragma once
// The finished treats ("sh" the ice candy, "cup" the cupcake, "bred" the slice) may have
// survived from an earlier scene or not: the steps that leave a recipe destroy them when they
// are there.

#include <string_view>

namespace game {

/// Destroys the treat of that name if it is there; quiet when it is not.
void destroy_treat(std::string_view name);
/// Marks the treat of that name to be kept through the coming scene load; quiet when it is not
/// there.
void keep_treat(std::string_view name);

/// Marks the treat of that name to come along to the next scene, if it is there.
void keep_treat(std::string_view name);

}  // namespace game
