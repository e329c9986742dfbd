/*
 * Switches live in the preference store; Set alone leaves the engine's statics unchanged until
 * Apply copies them over, while RoundTimeScale reads the store on each call.
 */
#include "records/desktop_settings.h"

#include "engine/core/screen.h"
#include "engine/particles/particles.h"
#include "engine/platform/prefs.h"
#include "engine/ui/ui.h"

namespace desktop_settings {

bool IsOn(const char* key) {
    // Any stored number other than 1, such as 2, reads as off.
    return engine::Prefs::GetInt(key, 0) == 1;
}

void Set(const char* key, bool on) {
    engine::Prefs::SetInt(key, on ? 1 : 0);
    engine::Prefs::Save();
}

float RoundTimeScale() {
    return IsOn(kLongerRoundsKey) ? kLongerRoundScale : 1.0f;
}

void Apply() {
    // The off state is assigned too, so a repeated Apply undoes an earlier scale.
    engine::Text::sizeScale = IsOn(kLargerTextKey) ? kLargerTextScale : 1.0f;
    engine::ParticleSystem::motionScale = IsOn(kReduceMotionKey) ? kReducedMotionScale : 1.0f;
    engine::Screen::fullScreen = IsOn(kFullScreenKey);
}

}  // namespace desktop_settings
