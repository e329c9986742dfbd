// A small scene that exercises the engine headless: a walker moving in Update, a routine
// pacing rounds, fixed steps, and a deferred destruction. The app runs it until the game's
// own scenes exist, and prints what happened.
#pragma once

namespace app {

void RegisterSampleScene(int buildIndex);
void PrintSampleSummary();

}  // namespace app
