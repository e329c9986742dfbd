// The settings a desktop player expects beyond the game's own, kept in the preference store
// (1 on, 0 or absent off, so a fresh install plays exactly as the game is tuned): rounds half as
// long again for players who need more time, the window filling the screen, the game going on
// while its window is in the background, larger text and reduced motion. The settings panel
// changes them; the level, the window, the background pause and the engine's text and
// particles (Apply) follow them.
#pragma once

namespace desktop_settings {

// Preference keys.
inline constexpr const char* kLongerRoundsKey = "DesktopSettings_longerRounds";
inline constexpr const char* kFullScreenKey = "DesktopSettings_fullScreen";
inline constexpr const char* kKeepRunningKey = "DesktopSettings_keepRunningInBackground";
inline constexpr const char* kLargerTextKey = "DesktopSettings_largerText";
inline constexpr const char* kReduceMotionKey = "DesktopSettings_reduceMotion";

// A round lasts its authored length times this while longer rounds are on.
inline constexpr float kLongerRoundScale = 1.5f;
// Texts are this much larger with larger text on (engine::Text::sizeScale).
inline constexpr float kLargerTextScale = 1.25f;
// Particles run at this fraction of the game clock with reduced motion on.
inline constexpr float kReducedMotionScale = 0.5f;

bool IsOn(const char* key);
// Stores the setting and writes the store to disk at once.
void Set(const char* key, bool on);

// The factor on a round's length: kLongerRoundScale with longer rounds on, else 1.
float RoundTimeScale();
// Sets what the engine keeps of the settings (the text size, the particles' speed, full
// screen) from the stored ones.
void Apply();

}  // namespace desktop_settings
