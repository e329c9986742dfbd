// The frame loop's calls into the engine modules that live outside engine/core. Each is
// defined by its module; the loop calls them in the order engine.cpp lays out.
#pragma once

namespace engine::detail {

void DeliverAssetLoads();  // assets: completions reach their callbacks on the main thread
void UpdateTweens();       // tween: advance every live tween
void ShutdownTweens();
void ShutdownAssets();

}  // namespace engine::detail
