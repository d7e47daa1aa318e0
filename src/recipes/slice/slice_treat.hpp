#pragma once
// The slice treat "bred" is made in the decorating step and carried on to the end scene. It is
// kept across a scene load only when the decorating step ends forward, so going home or back
// from the step does not leave a slice floating over other scenes.

namespace game {

/// Marks the decorated slice to be kept through the coming scene load.
void keep_slice_treat();
/// Removes a slice treat left over from an earlier pass; the current scene's own stays.
void drop_old_slice_treat();

}  // namespace game
