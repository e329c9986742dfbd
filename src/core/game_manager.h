// GameManager: the one game-wide controller, created with the start-up scene and kept for the
// whole run. It owns the player profile, routes every scene change through the transition
// scene, starts each scene's controller once that scene has loaded, chooses each level's topic
// and loads the runway map of the current map number.
//
// Scenes by build index: 0 start-up, 1 game play, 2 customization, 3 queen event, 4 transition.
#pragma once

#include <memory>

#include "engine/core/object.h"
#include "engine/core/wallclock.h"
#include "flow/scene_flow.h"
#include "records/catalogue.h"
#include "records/profile_gate.h"
#include "records/profile_store.h"
#include "records/user_data.h"
#include "records/wallet.h"
#include "zelk/services/singleton.h"

class GamePlayManager;
class CustomizeManager;
class QueenEventManager;
class ChangeSceneManager;
class LoadingSceneManager;
class SoundManager;
namespace engine {
class Scene;
}
namespace zelk {
class GameSettings;
}

// A singleton component (zelk/services/singleton.h) that is never made on demand: the start-up
// scene builds it inactive, has it read the catalogues and activates it.
// GameManager::FindInstance() is null before the start-up scene has created it; a second
// manager gives way to the first.
class GameManager : public zelk::SingletonComponent<GameManager, GameFlow> {
  public:
    static constexpr const char* kClassName = "GameManager";
    static constexpr bool kCreateOnDemand = false;
    // Kept for the whole run.
    GameManager() { dontDestroyOnLoad = true; }

    // Controllers of the current scene, found through the scene seam when the scene starts.
    engine::Ref<GamePlayManager> gamePlayManager;
    engine::Ref<CustomizeManager> customizeManager;
    engine::Ref<QueenEventManager> queenEventManager;
    engine::Ref<ChangeSceneManager> changeSceneManager;
    engine::Ref<LoadingSceneManager> loadingSceneManager;
    // The run's sound manager, bound by the start-up scene.
    engine::Ref<SoundManager> soundManager;

    // The catalogues the scenes are handed, read once for the whole run (LoadCatalogues), and
    // the settings; bound by the start-up scene before the manager wakes, so that the profile
    // it loads is checked against them.
    std::shared_ptr<const TopicData> topicData;
    std::shared_ptr<const QueenEventData> queenEventData;
    std::shared_ptr<const AllModelData> allModelData;
    std::shared_ptr<const CustomizeData> customizeData;
    std::shared_ptr<const AudioClipData> audioClipData;
    std::shared_ptr<const DailyRewardData> dailyRewardData;
    std::shared_ptr<const OnlineRewardData> onlineRewardData;
    std::shared_ptr<const AchievementData> achievementData;
    zelk::GameSettings* gameSettings = nullptr;
    ProfileLimits profileLimits;

    // The profile; empty until loaded. Created once, it keeps its address for the whole run
    // (a later LoadUserData reads into the same object), so controllers may point at it.
    std::unique_ptr<UserData> userData;
    // The wallet over the profile, made with it.
    std::unique_ptr<Wallet> wallet;

    engine::DateTime loginAppTime;
    bool loginApp = false;
    bool fakeLoading = false;  // a game-play loading screen has started in this run
    engine::DateTime requireTime;
    int tempSceneIndex = kGamePlayScene;  // where the transition scene goes next
    engine::Ref<engine::GameObject> currentMap;

    // Reads every catalogue from the content root (each problem logged; what reads is kept)
    // into the fields above, and the profile limits they set.
    void LoadCatalogues();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    // Goes to scene `sceneIndex` through the transition scene. A call while the game is already
    // on its way to a scene is ignored (a button tapped twice leaves once).
    void CallLoadScene(int sceneIndex) override;
    void LoadUserData();
    void SaveUserData() override;
    // The wallet; the profile must have been loaded.
    Wallet& GetWallet() override;
    // Chooses the level's topic by the fixed, just-unlocked and random rules and hands it to
    // the game-play controller.
    void SelectTopic();
    int RandomTopic(int upperBound);
    // Loads "Map/Map_{mapId}.prefab" (the last map when mapId is beyond the map table) and
    // creates it; a failed load falls back to the last map once.
    void LoadMap(int mapId);
    // Banner on at the bottom centre; runs whenever a loading screen has finished.
    void ToggleBannerOn();

    // True once scene `index`'s start has fully run: its controller was handed its data and
    // started, and reports ready (for game play: the map exists and the topic is chosen). For
    // headless runs and tests.
    bool SceneReady(int index) const;

  private:
    engine::Routine LoadTransitionScene();
    // The start of scene `index` once its controller has woken: game play has steps of its
    // own (GamePlayStart); every other scene is handed the profile and started.
    engine::Routine SceneStart(int index);
    void GamePlayStart(GamePlayManager& level);
    // Points the controller references at scene `index`'s controller; false while it has none.
    bool BindController(int index);
    void OnSceneLoaded(engine::Scene& scene);
    void HandTopicToLevel(int topicIndex);

    int sceneLoadedListener_ = 0;
    int bannerListener_ = 0;
    int queenBannerListener_ = 0;
    int customizeBannerListener_ = 0;
    int startedScene_ = -1;       // the scene whose start has run, until the next scene loads
    bool changingScene_ = false;  // from CallLoadScene until the scene it asked for has loaded
    // The next scene after a finished level loads once that level's save is on disk.
    LevelEndSave levelEndSave_;
};
