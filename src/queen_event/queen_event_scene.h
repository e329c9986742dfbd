// The queen-event scene (build index 3) as the game registers it: the road's root, the player's
// figure with the camera on it, the screen, the road labels' canvas and the loading cover, bound
// to a QueenEventManager. The catalogues come from whoever registers the scene (the game's flow
// reads them once a run), through a source asked each time the scene is built.
#pragma once

#include <functional>
#include <memory>

#include "records/catalogue.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

struct QueenEventContent {
    std::shared_ptr<const QueenEventData> queenEventData;
    std::shared_ptr<const AllModelData> allModelData;
    // What the game adds to the screen once it is built (its buttons' click); may be empty.
    std::function<void(engine::GameObject& screen)> decorateScreen;
};
using QueenEventContentSource = std::function<QueenEventContent()>;

// The figure's place before it is stood on a piece: the start piece's stand, in the world.
inline constexpr float kQueenFigureStartZ = 2.77f;

// Registers the scene under build index 3, "QueenEvent".
void RegisterQueenEventScene(QueenEventContentSource content);
// Builds the scene's objects into the active scene (what the registered builder does).
void BuildQueenEventScene(const QueenEventContent& content);
