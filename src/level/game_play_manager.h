// GamePlayManager: runs one level in the game-play scene, from loading through the rating
// show. The flow hands it the profile and the settings (GetData), then the topic
// (GetTopicData); the loading screen waits on its gates and runs the first-play check. The
// start tap sends the player to the start point; there three bots are spawned one after the
// other, each with a short animated draw of its name, and everyone walks. Each choosing line
// the player crosses starts a timed round: four cards of one slot, the player's pick worn at
// once and scored with likes at the round's end, the bots picking by skill. The first
// contestant at the final line starts the rating show.
//
// The scene builder binds the collaborators and scene objects below; every one may be absent
// (the flow's tests start a bare controller), and each step skips what is missing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
namespace engine {
class Prefab;
}
class Bot;
class Character;
class CharacterManager;
class GamePlaySound;
class ItemManager;
class MapManager;
class ScoreManager;

class GamePlayManager : public SceneController, public GamePlayActions {
  public:
    static constexpr const char* kTag = "GamePlayManager";
    static constexpr int kBots = 3;
    // Analytics checkpoints of the level are on path 1 ("checkpoint_01_03").
    static constexpr int kCheckpointPath = 1;
    // Name draws per bot, and the pause before each.
    static constexpr int kNameDraws = 15;
    static constexpr float kNameDrawSeconds = 0.1f;
    // The pauses of the show-game-play routine.
    static constexpr float kShowGamePlayDelay = 0.5f;
    // Likes that come with time: this many every this many seconds while walking.
    static constexpr int kLikesByTime = 2;
    static constexpr float kLikeByTimeSeconds = 3;
    // The like requirement shown on the map ruler from map 4 on.
    static constexpr int kLastMapsLikeRequire = 10000;

    GamePlayManager() : SceneController(kGamePlayScene) {}

    // [SECTION] Catalogues and settings

    const TopicData* topicData = nullptr;
    const Topic* topic = nullptr;
    zelk::GameSettings* gameSettings = nullptr;
    const QueenEventData* queenEventData = nullptr;
    std::shared_ptr<const AllModelData> allModelData;    // bound
    std::shared_ptr<const CustomizeData> customizeData;  // bound

    // [SECTION] Collaborators and scene objects (bound)

    engine::Ref<CharacterManager> characterManager;
    engine::Ref<ItemManager> itemManager;
    engine::Ref<ScoreManager> scoreManager;
    GamePlayInterface ui;  // the interface's presenters
    engine::Ref<MapManager> mapManager;
    // The level's one-shot sounds and the sound switches; the flow hands it the sound manager.
    engine::Ref<GamePlaySound> gamePlaySound;
    // Where the level's rewarded ads are asked for; tests give a fake.
    GameAds* ads = &GameAds::Default();
    engine::Ref<engine::GameObject> _playerCamera;  // the camera rig
    std::array<engine::Ref<engine::GameObject>, kBots> botPos;
    // The bot asset template, and the canvas node the figures' name plates go under.
    std::shared_ptr<const engine::Prefab> botTemplate;
    engine::Ref<engine::GameObject> overheadRoot;
    std::array<engine::Ref<engine::GameObject>, 4> uiItems;        // the item cards
    std::vector<engine::Vec2> itemPos;                             // the card positions
    std::array<engine::Ref<engine::GameObject>, 4> uiItemsHolder;  // the cards' pictures
    engine::Ref<engine::GameObject> uiItemPanel;
    // Name-plate pictures: 0 for the player, 1 to 3 for the bots.
    std::array<std::string, 4> characterNameImg;
    // Called with the runway map once it exists, before the level uses the runway: the scene
    // binds the runway to the map's named nodes.
    std::function<void(engine::GameObject& map)> bindMap;
    // Called as the rating show moves the camera rig, with the show's step: 1 as the tour
    // begins, 3 as the rig closes in for the summary. The scene sets the camera inside the rig
    // so that the contestants stay framed side by side.
    std::function<void(int step)> frameRatingShow;

    // Authored timings: the length of a choosing round, and the pause per contestant in the
    // rating show.
    float choseTime = 9;
    float characterShowTime = 1;

    // [SECTION] Contestants

    // Entry 0 the player (bound), 1 to 3 the bots in spawn order.
    std::vector<engine::Ref<Character>> characters;
    engine::Ref<Bot> botController;                 // the bot being spawned
    std::vector<BotIQ> botIQs;                      // skills still to hand out
    int bot = 0;                                    // index of the bot being spawned
    std::vector<std::string> botNameCloneList;      // names still free for bots
    std::vector<int> walkAnimIndex{0, 1, 2, 3, 4};  // walks still free for bots

    // [SECTION] Level state

    bool loadPlayerDone = false;
    bool loadMapDone = false;      // set by the flow when the runway map exists
    bool hadInternet = false;      // the loading screen's connectivity gate
    bool fakeLoadingDone = false;  // the loading screen has closed
    engine::DateTime startGameTime;
    int logChoseItemFirstTime = 0;  // rounds of the first play, for analytics
    int tempIndex = -1;             // the last text reaction drawn
    int tempItemScore = -1;         // the current round's pick; -1 for none
    int sessionRuby = 0;
    int like = 0;  // likes of this level
    bool showUIDone = false;
    // The reward popup cadence, copied from the settings at the start.
    int popup_reward_time = 0;
    int popup_reward_win_time = 0;
    bool popup_reward_state = false;

    // Where the level stands, for the interface, headless runs and tests.
    bool gameStarted = false;               // the start tap was taken
    int roundsPlayed = 0;                   // choosing rounds that have ended
    bool levelStartRewardPopupDue = false;  // the level-start reward popup was due at the start
    bool ratingPromptDue = false;           // the rating prompt was due at loading
    bool rateFashionStarted = false;        // the rating show has begun
    bool winRewardPopupDue = false;         // the win reward popup was due at the ranking
    bool ratingShowDone = false;            // the show has handed the level to the summary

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
    // Pays what is still flying to the wallet.
    void OnDestroy() override;

    // [SECTION] Called by the runway and the item stations

    // The player reached the start point: the bots are spawned.
    void PlayerReady();
    // The player crossed a choosing line: a round starts.
    void StartChoseEvent();
    // A pick during a round; a later pick in the same round replaces it.
    void ClickedItem(engine::GameObject& item, int itemIndex);
    // The item unlocked by an ad stays the player's.
    void AddItemToIventory(const std::string& itemName);
    // The first contestant reached the final line: the rating show (rating_show.cpp) starts.
    void RateFashionEvent();

    // [SECTION] Rating show

    // The camera tour's pace: the first move, the later ones, and the rig's height on the tour.
    static constexpr float kTourFirstMoveSeconds = 1;
    static constexpr float kTourMoveSeconds = 0.5f;
    static constexpr float kTourHeight = 0.75f;
    // A contestant's judge points show this long after the camera reaches it.
    static constexpr float kShowPointDelay = 3.5f;
    // The pause on the ranking before the camera closes in for the summary.
    static constexpr float kRankingHoldSeconds = 3;

    // The camera rig travels from the last bot to the player; each contestant shows its round
    // icons, then its judge points; the tour ends in the ranking (step 2).
    void CameraStartShowEventStep1();
    // Ranks the contestants on their podiums and holds the ranking before step 3.
    void CameraStartShowEventStep2();
    // The continue button: the ranking's hold is cut short.
    void ContineStep2();
    // After the win reward: the camera turns back up the runway, then the likes are compared.
    void CameraStartShowEventStep4();
    void GotoStep4() override { CameraStartShowEventStep4(); }

    // [SECTION] Results (results.cpp)

    // Rubies paid for a place: 10 x `bonusCost` + 200, 150, 125 or 100 for first to fourth; 0
    // for any other place.
    static int GetExactlyRubyReward(int playerRank, int bonusCost);
    // Pieces a payment flies in: plain and doubled.
    static constexpr int kRubyPieces = 10;
    static constexpr int kRubyRewardPieces = 15;
    // Where the ruby counter rests while the result screens are up.
    static constexpr float kRubyResultY = 506.5f;

    // The ruby flight (bound): the picture each flying ruby copies, where rubies appear and the
    // wallet counter they fly to, all UI nodes of one canvas.
    engine::Ref<engine::GameObject> rubyTemplate;
    engine::Ref<engine::GameObject> spawnPos;
    engine::Ref<engine::GameObject> walletPos;
    // The bottom and top of the map progress column the player's figure climbs (bound).
    engine::Ref<engine::GameObject> mapProgressFirstPoint;
    engine::Ref<engine::GameObject> mapProgressFinalPoint;
    int rubiesInFlight = 0;  // flying rubies not yet in the wallet

    // The level summary, once the camera has closed in after the ranking: play count, stars,
    // the place's rubies and analytics, then the win or the lose screen. Runs once.
    void SummaryGamePlaySession();
    // Pays `amount` rubies in `pieces` rubies that fly to the wallet, later ones faster; each
    // adds its share to the wallet and saves as it lands.
    // `source` names the payment for the analytics currency event.
    void SpawnRubys(float amount, int pieces, std::string_view source);
    // The likes of the level against the map's requirement, after step 4: the map progress,
    // and the next map when the requirement is met.
    void CompareLike();
    // The topic progress of a won level: every fifth win unlocks the next topic.
    void SummaryGamePlaySessionDone();
    // The reward offer: 0 a model, an effect and a walk, 1 up to three win animations.
    void LoadPopupReward(int winAnim);

    // [SECTION] GamePlayActions: the interface's buttons

    void StartGame() override;
    // Ends the running round on the next frame and moves the line at once; nothing between
    // rounds.
    void EquipItemNow() override;
    void OnClickItem(int index) override;
    void ShowSuggestCustomizeDone() override;
    void MarkHadInternet() override { hadInternet = true; }
    void CombackHome() override;
    void GoCustomize() override;
    void GoQueenEvent() override;
    void GetRuby() override;
    void GetRubyReward() override;
    void GetStarReward() override;
    void ReplayTopic() override;
    void CompareDone() override;
    void UICallClaimWinReward(int item, int index, int effectType, int animType) override;

    const std::shared_ptr<engine::LifeToken>& lifeToken() const override {
        return engine::Object::lifeToken();
    }

    // [SECTION] The player's look

    void LoadPlayerModel();
    void LoadPlayerEffect();
    void LoadPlayerAnim();

    // [SECTION] Bots

    // Refills botIQs: plays 1 and 2 get the three weakest skills; later plays High (Genius on
    // every fifth play), Low and Medium.
    void AddBotType();
    // Takes a skill out of botIQs; the last entry is left for the last bot.
    BotIQ RandomBotIQ();
    void SpawnBot(int posIndex);

    // [SECTION] Rounds

    // The likes a pick of `score` points adds at the round's end.
    static int LikesForItem(int score, int bonusLikeCost);
    // Shows a reaction picture for a pick of `score` points (1 to 5), never the same index
    // twice in a row.
    void ShowTextReaction(int score);
    // True while a choosing round runs.
    bool IsRoundRunning() const;

    // True when `count` is due on a cadence of `every`: a multiple of it; 0 never, -1 always.
    static bool CadenceMatches(int count, int every);

  private:
    void LoadGamePlayData();
    void LogCheckpoint(int checkpoint);
    void Save();
    engine::Routine OpenDailyRewardWhenLoaded();
    engine::Routine ShowRandom(int n);
    void LoadBotAnim(Bot& bot);
    void FinishBotName(Bot& bot, int drawnPosition);
    engine::Routine ShowGamePlay(float delay);
    engine::Routine LikeByTime();
    engine::Routine ChoseEventEnd(float seconds);
    engine::Routine TextReactionNextFrame(int score);
    void LikeByItem(int score);

    engine::RoutineHandle choseEvent_;  // the round-end routine
    engine::RoutineHandle addLike_;     // the likes-by-time routine

    // The rating show (rating_show.cpp).
    void AddBotScore();
    // Each runway podium under its contestant, which it follows from then on.
    void AttachPodiums();
    void PlayRatingSound(ClipName clip);
    // Contestant k's judge points and total, kShowPointDelay after the camera reached it.
    engine::Routine ShowPoint(int k);
    // Sorts the score table after `delay` and lists the contestants from lowest to best.
    engine::Routine RatingRoutine(float delay);
    // The rank sound, the hold of `delay` seconds, then the camera closes in for the summary.
    engine::Routine CameraStartShowEventStep3(float delay);

    // The results (results.cpp).
    void MoveRubyToWallet(engine::GameObject& ruby, float value, float seconds);
    // Waits `seconds`, then shows the map progress toward map entry `mapImgIndex`.
    engine::Routine ShowFill(int likes, int likeRequire, int mapImgIndex, bool unlock);
    // The new-map sound, once the end-of-level screens are done.
    engine::Routine PlayUnlockMapSoundWhenDone();

    engine::RoutineHandle rating_;  // the rating routine
    engine::RoutineHandle step3_;   // the step-3 routine
};
