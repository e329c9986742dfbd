// The stress scene: a level-sized load for the renderer's budget: four contestants (13 rigid parts
// and ten worn items each), 60 decoration meshes, 300 live particles and a UI of 150 nodes. The
// render benchmark measures it; a test holds its draw calls to the budget.
#pragma once

namespace app {

inline constexpr int kStressRigs = 4;
inline constexpr int kStressDecorations = 60;
inline constexpr int kStressParticles = 300;
inline constexpr int kStressUiNodes = 150;

void RegisterStressScene(int buildIndex);

}  // namespace app
