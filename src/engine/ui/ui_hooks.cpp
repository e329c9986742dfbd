/*
 * Supplies a UI event dispatch hook whose body does nothing.
 */
#include "engine/core/frame_hooks.h"

namespace engine::detail {
void DispatchUIEvents() {}
}  // namespace engine::detail
