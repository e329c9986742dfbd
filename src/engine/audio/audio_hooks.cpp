/*
 * Gives both audio frame hooks empty bodies, so calling them does nothing.
 */
#include "engine/core/frame_hooks.h"

namespace engine::detail {
void UpdateAudio() {}
void ShutdownAudio() {}
}  // namespace engine::detail
