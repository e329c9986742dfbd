#include "customize/customize_manager.h"

#include "engine/core/log.h"

void CustomizeManager::GetData(UserData& data, GameFlow& manager) {
    SceneController::ReceiveData(data, manager);
}

void CustomizeManager::StartShowData() {
    shown = true;
    engine::Log("CustomizeManager: showing the customization scene");
}

void CustomizeManager::StartScene() {
    StartShowData();
}

bool CustomizeManager::IsSceneReady() const {
    return shown;
}

void CustomizeManager::BackToHomeScene() {
    if (gameManager) gameManager->CallLoadScene(kGamePlayScene);
}
