/*
 * Passes timeScale on at each update, so a changed value takes effect then.
 */
#include "level/time_manager.h"

#include "engine/core/time_holds.h"

void TimeManager::Update() {
    engine::TimeHolds::SetBaseScale(timeScale);
}
