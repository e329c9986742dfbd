// GamePlayManager: runs one level in the game-play scene, from loading to the rating show, and
// keeps the level's state that its parts share. The flow hands it the profile and the settings
// (GetData), then the topic (GetTopicData); the loading screen waits on its gates and runs the
// first-play check. The start tap sends the player to the start point; there the bots are
// spawned (BotSpawner) and everyone walks. The choosing lines start the rounds
// (ChoosingRounds), the final line the rating show (RatingShow), whose end starts the results
// (LevelResults).
//
// The scene builder binds the collaborators and scene objects below; every one may be absent
// (the flow's tests start a bare controller), and each step skips what is missing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads_game/game_ads.h"
#include "engine/core/math.h"
#include "engine/core/wallclock.h"
#include "flow/scene_flow.h"
#include "records/catalogue.h"
#include "ui/game_play_actions.h"
#include "ui/game_play_interface.h"

namespace zelk {
class GameSettings;
}
class BotSpawner;
class Character;
class CharacterManager;
class ChoosingRounds;
class GamePlaySound;
class ItemManager;
class LevelResults;
class MapManager;
class RatingShow;
class ScoreManager;

class GamePlayManager : public SceneController, public GamePlayActions {
  public:
    static constexpr const char* kTag = "GamePlayManager";
    // Analytics checkpoints of the level are on path 1 ("checkpoint_01_03").
    static constexpr int kCheckpointPath = 1;
    // The pauses of the show-game-play routine.
    static constexpr float kShowGamePlayDelay = 0.5f;
    // The like target of the map ruler and the map bar once every map is open.
    static constexpr int kLastMapsLikeRequire = 10000;

    GamePlayManager() : SceneController(kGamePlayScene) {}

    // [SECTION] Catalogues and settings

    const TopicData* topicData = nullptr;
    const Topic* topic = nullptr;
    zelk::GameSettings* gameSettings = nullptr;
    const QueenEventData* queenEventData = nullptr;
    std::shared_ptr<const AllModelData> allModelData;    // bound
    std::shared_ptr<const CustomizeData> customizeData;  // bound

    // [SECTION] The level's parts, collaborators and scene objects (bound)

    engine::Ref<BotSpawner> botSpawner;
    engine::Ref<ChoosingRounds> rounds;
    engine::Ref<RatingShow> ratingShow;
    engine::Ref<LevelResults> results;
    engine::Ref<CharacterManager> characterManager;
    engine::Ref<ItemManager> itemManager;
    engine::Ref<ScoreManager> scoreManager;
    GamePlayInterface ui;  // the interface's presenters
    engine::Ref<MapManager> mapManager;
    // The level's one-shot sounds and the sound switches; the flow hands it the sound manager.
    engine::Ref<GamePlaySound> gamePlaySound;
    // Where the level's rewarded ads are asked for; tests give a fake.
    GameAds* ads = &GameAds::Default();
    engine::Ref<engine::GameObject> _playerCamera;                 // the camera rig
    std::array<engine::Ref<engine::GameObject>, 4> uiItems;        // the item cards
    std::vector<engine::Vec2> itemPos;                             // the card positions
    std::array<engine::Ref<engine::GameObject>, 4> uiItemsHolder;  // the cards' pictures
    engine::Ref<engine::GameObject> uiItemPanel;
    // Name-plate pictures: 0 for the player, 1 to 3 for the bots.
    std::array<std::string, 4> characterNameImg;
    // Called with the runway map once it exists, before the level uses the runway: the scene
    // binds the runway to the map's named nodes.
    std::function<void(engine::GameObject& map)> bindMap;

    // [SECTION] Level state

    // Entry 0 the player (bound), 1 to 3 the bots in spawn order.
    std::vector<engine::Ref<Character>> characters;
    bool loadPlayerDone = false;
    bool loadMapDone = false;      // set by the flow when the runway map exists
    bool hadInternet = false;      // the loading screen's connectivity gate
    bool fakeLoadingDone = false;  // the loading screen has closed
    engine::DateTime startGameTime;
    int like = 0;  // likes of this level
    // The reward popup cadence, copied from the settings at the start.
    int popup_reward_time = 0;
    int popup_reward_win_time = 0;
    bool popup_reward_state = false;

    // Where the level stands, for the interface, headless runs and tests.
    bool gameStarted = false;               // the start tap was taken
    int roundsPlayed = 0;                   // choosing rounds that have ended
    bool levelStartRewardPopupDue = false;  // the level-start reward popup was due at the start
    bool rateFashionStarted = false;        // the rating show has begun
    bool winRewardPopupDue = false;         // the win reward popup was due at the ranking
    bool ratingShowDone = false;            // the show has handed the level to the results

    // [SECTION] Called by the flow and the loading screen

    void GetData(UserData& data, GameFlow& manager, zelk::GameSettings& settings, int popup_reward,
                 int popup_reward_win, bool popup_reward_state);
    void GetTopicData(const Topic& topic, const TopicData& topicData,
                      const QueenEventData& queenEventData);
    // The flow has created the runway map.
    void MapLoaded(engine::GameObject& map);
    // The loading screen has closed: the first-play hints and checkpoints.
    void FirstPlayCheck();
    // Ready once the runway map exists and the level has its topic.
    bool IsSceneReady() const override { return loadMapDone && topic; }

    // [SECTION] Called by the level's parts

    // The player reached the start point: the reward offer when due, then the bots.
    void PlayerReady();
    // The last bot has its name: everyone walks.
    void BotsReady();
    void Save();

    // [SECTION] GamePlayActions: the interface's buttons

    void StartGame() override;
    void EquipItemNow() override;
    void OnClickItem(int index) override;
    void ShowSuggestCustomizeDone() override;
    void MarkHadInternet() override { hadInternet = true; }
    void ShowUpgradeEffect() override;
    void ContinueRatingShow() override;
    void CombackHome() override;
    void GoCustomize() override;
    void GoQueenEvent() override;
    const std::shared_ptr<engine::LifeToken>& lifeToken() const override {
        return engine::Object::lifeToken();
    }

  private:
    void LoadGamePlayData();
    engine::Routine OpenDailyRewardWhenLoaded();
    engine::Routine ShowGamePlay(float delay);
};

// The player's model, effects and animations as `level`'s profile has them (the animations draw
// a new idle); nothing without the profile or the contestants.
void LoadPlayerModel(GamePlayManager& level);
void LoadPlayerEffect(GamePlayManager& level);
void LoadPlayerAnim(GamePlayManager& level);
// True when `count` is due on a cadence of `every`: a multiple of it; 0 never, -1 always.
bool CadenceMatches(int count, int every);
// Whether the rating prompt is due at this load of the level: never once rated or when the
// settings turn it off; at play level_active_rating_app until the player has closed it, then at
// the plays after it on the cadence level_active_rating_app_circle_show.
bool RatingPromptIsDue(const UserData& profile, const zelk::GameSettings& settings);
// Logs the level's analytics checkpoint `checkpoint` (on path kCheckpointPath).
void LogCheckpoint(int checkpoint);

// Adds the level's parts (BotSpawner, ChoosingRounds, RatingShow, LevelResults) beside `level`
// and binds them to it and to each other, as the scene builder and the tests need them.
void AddLevelParts(GamePlayManager& level);
