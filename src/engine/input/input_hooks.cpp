/*
 * Makes the start-of-frame input hook do nothing, so calling it changes no input state.
 */
#include "engine/core/frame_hooks.h"

namespace engine::detail {
void BeginInputFrame() {}
}  // namespace engine::detail
