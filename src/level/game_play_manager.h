// The game-play scene's controller. GameManager hands it the profile, itself and the settings
// when the scene starts, then the topic of the level; the loading screen waits on its gates.
// Until the level flow is built on it, it keeps what it is handed and opens the connectivity
// gate itself.
#pragma once

#include "records/catalogue.h"
#include "engine/core/object.h"

struct UserData;
class GameManager;
namespace zelk {
class GameSettings;
}

class GamePlayManager : public engine::Component {
  public:
    static constexpr const char* kTag = "GamePlayManager";

    // Gates the loading screen waits for: the connectivity check passed, the map exists.
    bool hadInternet = false;
    bool loadMapDone = false;
    bool fakeLoadingDone = false;

    // What GameManager handed over at the scene start.
    UserData* userData = nullptr;
    GameManager* gameManager = nullptr;
    zelk::GameSettings* gameSettings = nullptr;
    int timeToShowPopupReward = 0;
    int timeToShowWinPopupReward = 0;
    bool showPopupReward = false;
    const Topic* topic = nullptr;
    const TopicData* topicData = nullptr;
    const QueenEventData* queenEventData = nullptr;

    void Start() override;

    void GetData(UserData& data, GameManager& manager, zelk::GameSettings& settings,
                 int timeToShowPopupReward, int timeToShowWinPopupReward, bool showPopupReward);
    void GetTopicData(const Topic& topic, const TopicData& topicData,
                      const QueenEventData& queenEventData);
};
