// Internals the render module shares with the rest of the engine. Promises nothing to other
// modules.
#pragma once

#include "engine/assets/prefab.h"

namespace engine::detail {

// The prefab reader of "MeshRenderer" (its fields: render.h, beside MeshRenderer). The component
// registry starts out holding it.
ComponentRegistry::Reader MeshRendererReader();

}  // namespace engine::detail
