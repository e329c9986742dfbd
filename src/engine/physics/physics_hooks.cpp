/*
 * Supplies a physics step hook that returns at once, changing no state.
 */
#include "engine/core/frame_hooks.h"

namespace engine::detail {
void PhysicsStep() {}
}  // namespace engine::detail
