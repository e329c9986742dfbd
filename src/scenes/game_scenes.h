// The game's scenes by build index, as builder functions: each creates the scene's objects,
// attaches their components, binds their references and loads their layouts.
#pragma once

// Registers the start-up (0), game-play (1), customization (2), queen-event (3) and
// transition (4) scenes with the scene manager.
void RegisterGameScenes();
