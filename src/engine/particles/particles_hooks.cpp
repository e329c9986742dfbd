/*
 * Makes the particle step do nothing; particles.cpp defines the same function, so a program can
 * link only one.
 */
#include "engine/core/frame_hooks.h"

namespace engine::detail {
void UpdateParticles() {}
}  // namespace engine::detail
