#include "customize/customize_manager.h"

#include "engine/core/log.h"

void CustomizeManager::GetData(UserData& data, GameManager& manager) {
    userData = &data;
    gameManager = &manager;
}

void CustomizeManager::StartShowData() {
    shown = true;
    engine::Log("CustomizeManager: showing the customization scene");
}
