/*
 * Defines an empty UpdateAnimators, so calling it advances no animators.
 */
#include "engine/core/frame_hooks.h"

namespace engine::detail {
void UpdateAnimators() {}
}  // namespace engine::detail
