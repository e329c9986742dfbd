#include "level/game_play_manager.h"

#include "engine/core/log.h"

void GamePlayManager::Start() {
    // No connectivity check runs in this scene yet, so the gate is open from the start.
    hadInternet = true;
}

void GamePlayManager::GetData(UserData& data, GameFlow& manager, zelk::GameSettings& settings,
                              int popupReward, int winPopupReward, bool showPopup) {
    ReceiveData(data, manager);
    gameSettings = &settings;
    timeToShowPopupReward = popupReward;
    timeToShowWinPopupReward = winPopupReward;
    showPopupReward = showPopup;
}

void GamePlayManager::GetTopicData(const Topic& chosen, const TopicData& topics,
                                   const QueenEventData& queenEvent) {
    topic = &chosen;
    topicData = &topics;
    queenEventData = &queenEvent;
    engine::Log("GamePlayManager: topic ", chosen.topicName);
}
