#include "records/desktop_settings.h"

#include "engine/platform/prefs.h"

namespace desktop_settings {

bool IsOn(const char* key) {
    return engine::Prefs::GetInt(key, 0) == 1;
}

void Set(const char* key, bool on) {
    engine::Prefs::SetInt(key, on ? 1 : 0);
    engine::Prefs::Save();
}

float RoundTimeScale() {
    return IsOn(kLongerRoundsKey) ? kLongerRoundScale : 1.0f;
}

}  // namespace desktop_settings
