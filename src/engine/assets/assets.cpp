#include "engine/core/frame_hooks.h"

namespace engine::detail {
void DeliverAssetLoads() {}
void ShutdownAssets() {}
}  // namespace engine::detail
