// The shell's tools in the game's scenes: the creative capture tool of the game-play scene and
// the stand-alone model showcase scene.
#pragma once

class GamePlayManager;

// Puts the capture tool (shell/create_active_manager.h) on its own canvas beside `level`, bound
// to the run's catalogues, profile and map; nothing unless CreateActiveManager::IsEnabled().
void AddCreativeTool(GamePlayManager& level);

// Registers the model showcase scene (shell/demo_scene.h) as build index `buildIndex`, named
// "Showcase": the player's figure on a podium under a turning light, the item and material cards
// of the content, the name and index fields and the animation buttons.
void RegisterShowcaseScene(int buildIndex);
