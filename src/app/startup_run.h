// Headless runs of the real game: boot the start-up scene on a virtual clock, answer the
// consent popup the way a player would (a tap on its primary button, ScriptedPlayer), and run
// the game's own scenes onward, reporting what happened on stdout.
#pragma once

namespace app {

// Brings up a headless session, runs the game from scene 0 until scene `sceneIndex` has
// started (its controller got the profile; for game play, the map exists and the topic is
// chosen), then quits the game and takes the session down. Prints one line per scene reached.
// Returns the process exit status: 0 when reached, 1 after `timeoutSeconds` of virtual time.
int RunUntilScene(int sceneIndex, double timeoutSeconds = 120);

// Runs the game from scene 0 for `seconds` of virtual time, tapping nothing but the consent
// answer, then quits it and prints a summary: the frames run, every scene with the times it
// loaded and started, and the level's analytics events ("level_..." and checkpoints) with
// the times they were logged. Returns the process exit status (0).
int RunGameFor(double seconds);

}  // namespace app
