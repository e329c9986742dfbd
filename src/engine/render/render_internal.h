// Internals the render module shares with the rest of the engine. Promises nothing to other
// modules.
#pragma once

#include "engine/assets/prefab.h"

namespace engine::detail {

// The prefab readers of "MeshRenderer" and "Sky" (their fields: render.h, beside each). The
// component registry starts out holding them.
ComponentRegistry::Reader MeshRendererReader();
ComponentRegistry::Reader SkyReader();

}  // namespace engine::detail
