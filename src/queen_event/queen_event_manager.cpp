#include "queen_event/queen_event_manager.h"

#include "engine/core/log.h"

void QueenEventManager::GetData(UserData& data, GameFlow& manager) {
    SceneController::ReceiveData(data, manager);
}

void QueenEventManager::StartShowData() {
    shown = true;
    engine::Log("QueenEventManager: showing the queen event");
}

void QueenEventManager::StartLoadMap() {
    roadBuilt = true;
    engine::Log("QueenEventManager: building the rank road");
}

void QueenEventManager::StartScene() {
    StartShowData();
    StartLoadMap();
}

bool QueenEventManager::IsSceneReady() const {
    return roadBuilt;
}

void QueenEventManager::BackToHomeScene() {
    if (gameManager) gameManager->CallLoadScene(kGamePlayScene);
}
