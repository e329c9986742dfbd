// The game-play scene's controller. The game's flow hands it the profile, itself and the
// settings when the scene starts (GetData), then the topic of the level; the loading screen
// waits on its gates.
// Until the level flow is built on it, it keeps what it is handed and opens the connectivity
// gate itself.
#pragma once

#include "flow/scene_flow.h"
#include "records/catalogue.h"

namespace zelk {
class GameSettings;
}

class GamePlayManager : public SceneController {
  public:
    static constexpr const char* kTag = "GamePlayManager";

    GamePlayManager() : SceneController(kGamePlayScene) {}

    // Gates the loading screen waits for: the connectivity check passed, the map exists.
    bool hadInternet = false;
    bool loadMapDone = false;
    bool fakeLoadingDone = false;

    // What the flow handed over at the scene start, beside the profile and the flow.
    zelk::GameSettings* gameSettings = nullptr;
    int timeToShowPopupReward = 0;
    int timeToShowWinPopupReward = 0;
    bool showPopupReward = false;
    const Topic* topic = nullptr;
    const TopicData* topicData = nullptr;
    const QueenEventData* queenEventData = nullptr;

    void Start() override;
    // Ready once the runway map exists and the level has its topic.
    bool IsSceneReady() const override { return loadMapDone && topic; }

    void GetData(UserData& data, GameFlow& manager, zelk::GameSettings& settings,
                 int timeToShowPopupReward, int timeToShowWinPopupReward, bool showPopupReward);
    void GetTopicData(const Topic& topic, const TopicData& topicData,
                      const QueenEventData& queenEventData);
};
