// A level-sized scene for the renderer's budget: four contestants (13 rigid parts and ten worn
// items each), 60 decoration meshes, 300 live particles and a UI of 150 nodes. The render
// benchmark measures it; a test holds its draw calls to the budget.
#pragma once

namespace app {

inline constexpr int kLoadRigs = 4;
inline constexpr int kLoadDecorations = 60;
inline constexpr int kLoadParticles = 300;
inline constexpr int kLoadUiNodes = 150;

void RegisterLoadScene(int buildIndex);

}  // namespace app
