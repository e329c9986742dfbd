#include "engine/core/frame_hooks.h"

namespace engine::detail {
void UpdateTweens() {}
void ShutdownTweens() {}
}  // namespace engine::detail
