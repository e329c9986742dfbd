#include "level/time_manager.h"

#include "engine/core/time.h"

void TimeManager::Update() {
    engine::Time::timeScale = timeScale;
}
