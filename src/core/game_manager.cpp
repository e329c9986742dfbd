#include "core/game_manager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "ads_game/my_ad_controller.h"
#include "core/save_problem_banner.h"
#include "core/scene_transitions.h"
#include "customize/customize_manager.h"
#include "customize/customize_ui_manager.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "level/game_play_manager.h"
#include "queen_event/queen_event_manager.h"
#include "queen_event/queen_event_ui.h"
#include "records/catalogue_loader.h"
#include "records/game_events.h"
#include "records/profile_store.h"
#include "ui/game_play_sound.h"
#include "ui/sound_manager.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/services/game_settings.h"

namespace {

void RemoveFirst(std::vector<int>& list, int value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

}  // namespace

// [SECTION] Creation and quit

void GameManager::Awake() {
    // A second manager (the start-up scene loaded again) gives way to the first at once.
    SingletonComponent::Awake();
    if (!IsRegistered()) return;
    gameObject().AddComponent<SaveProblemBanner>();
    LoadUserData();
    engine::Time::targetFrameRate = 60;
    loginApp = true;
    loginAppTime = engine::WallClock::Now();
    requireTime = loginAppTime;
    MyAdController::userData = userData.get();
    MyAdController::loginAppTime = loginAppTime;
    // The queen-event and wardrobe loading covers announce the end of loading the same way.
    bannerListener_ = FakeLoadingScene::onFakeLoadingDone.Add([] {
        if (GameManager* gm = GameManager::FindInstance()) gm->ToggleBannerOn();
    });
    queenBannerListener_ = QueenEventFakeLoading::onFakeLoadingDone.Add([] {
        if (GameManager* gm = GameManager::FindInstance()) gm->ToggleBannerOn();
    });
    customizeBannerListener_ = CustomizeFakeLoading::onFakeLoadingDone.Add([] {
        if (GameManager* gm = GameManager::FindInstance()) gm->ToggleBannerOn();
    });
}

void GameManager::OnEnable() {
    if (!IsRegistered()) return;
    sceneLoadedListener_ =
        engine::SceneManager::sceneLoaded.Add([this](engine::Scene& s) { OnSceneLoaded(s); });
}

void GameManager::OnDisable() {
    if (sceneLoadedListener_) engine::SceneManager::sceneLoaded.Remove(sceneLoadedListener_);
    sceneLoadedListener_ = 0;
}

void GameManager::OnDestroy() {
    if (IsRegistered()) {
        FakeLoadingScene::onFakeLoadingDone.Remove(bannerListener_);
        QueenEventFakeLoading::onFakeLoadingDone.Remove(queenBannerListener_);
        CustomizeFakeLoading::onFakeLoadingDone.Remove(customizeBannerListener_);
        if (userData) FlushProfile();
        // The profile goes with the manager.
        MyAdController::userData = nullptr;
    }
    SingletonComponent::OnDestroy();
}

void GameManager::OnApplicationQuit() {
    if (!userData) return;
    userData->openSessionPlay = false;
    SaveUserData();
    // The last change must be on disk before the process goes.
    FlushProfile();
}

// [SECTION] Catalogues and profile

void GameManager::LoadCatalogues() {
    Catalogues catalogues = ::LoadCatalogues();
    profileLimits =
        ProfileLimits::Of(catalogues.topicData, catalogues.allModelData, catalogues.customizeData,
                          catalogues.queenEventData, catalogues.onlineRewardData);
    topicData = std::make_shared<const TopicData>(std::move(catalogues.topicData));
    queenEventData = std::make_shared<const QueenEventData>(std::move(catalogues.queenEventData));
    allModelData = std::make_shared<const AllModelData>(std::move(catalogues.allModelData));
    customizeData = std::make_shared<const CustomizeData>(std::move(catalogues.customizeData));
    audioClipData = std::make_shared<const AudioClipData>(std::move(catalogues.audioClipData));
    dailyRewardData =
        std::make_shared<const DailyRewardData>(std::move(catalogues.dailyRewardData));
    onlineRewardData =
        std::make_shared<const OnlineRewardData>(std::move(catalogues.onlineRewardData));
    achievementData =
        std::make_shared<const AchievementData>(std::move(catalogues.achievementData));
}

void GameManager::LoadUserData() {
    UserData loaded = LoadProfile(sdk::SaveStore::Default(), profileLimits);
    // Into the same object when there is one: controllers hold its address.
    if (userData)
        *userData = std::move(loaded);
    else
        userData = std::make_unique<UserData>(std::move(loaded));
    if (!wallet) wallet = std::make_unique<Wallet>(*userData, [this] { SaveUserData(); });
    // The last game stopped while rubies flew to the wallet: they are paid now (a value that
    // is no amount of rubies pays nothing).
    const float flying = userData->rubyInFlight;
    if (flying > 0 && flying < Wallet::kMaxRubyInFlight)
        engine::Log("GameManager: ", flying, " rubies of a stopped flight are paid");
    wallet->Settle({});
}

Wallet& GameManager::GetWallet() {
    CATWALK_ASSERT(wallet, "GameManager::GetWallet: load the profile first (LoadUserData)");
    return *wallet;
}

void GameManager::SaveUserData() {
    if (userData) SaveProfile(*userData);
}

// [SECTION] Scene routing

void GameManager::CallLoadScene(int sceneIndex) {
    if (changingScene_) {
        engine::Log("GameManager: on the way to scene ", tempSceneIndex, "; scene ", sceneIndex,
                    " is not loaded");
        return;
    }
    changingScene_ = true;
    tempSceneIndex = sceneIndex;
    StartRoutine(LoadTransitionScene());
}

engine::Routine GameManager::LoadTransitionScene() {
    co_await LoadSceneInBackground(kTransitionScene);
}

void GameManager::OnSceneLoaded(engine::Scene& scene) {
    levelEndSave_.WaitUntilWritten();
    startedScene_ = -1;
    switch (scene.buildIndex()) {
        case kStartupScene:
            break;
        case kTransitionScene:
            changeSceneManager = SceneController::Find<ChangeSceneManager>(kTransitionScene);
            if (changeSceneManager) changeSceneManager->LoadingScene(tempSceneIndex);
            zelk::AdsManager::ShowBanner(false);
            MyAdController::Instance().isBannerShowing = false;
            break;
        default:
            changingScene_ = false;
            StartRoutine(SceneStart(scene.buildIndex()));
            break;
    }
}

bool GameManager::BindController(int index) {
    SceneController* controller = SceneController::Find(index);
    gamePlayManager = dynamic_cast<GamePlayManager*>(controller);
    customizeManager = dynamic_cast<CustomizeManager*>(controller);
    queenEventManager = dynamic_cast<QueenEventManager*>(controller);
    return controller != nullptr;
}

engine::Routine GameManager::SceneStart(int index) {
    // The controller is known from the scene's first frame on; the start itself runs on the
    // next one, when every object the scene builder made has woken.
    BindController(index);
    if (!userData) LoadUserData();
    co_await engine::WaitUntil([this, index] { return BindController(index); });
    SceneController& controller = *SceneController::Find(index);
    if (gamePlayManager) {
        GamePlayStart(*gamePlayManager);
    } else {
        controller.ReceiveData(*userData, *this);
        controller.StartScene();
    }
    startedScene_ = index;
    game_events::Raise(SceneEntered{index});
}

void GameManager::GamePlayStart(GamePlayManager& level) {
    userData->openSessionPlay = true;
    SaveUserData();
    if (userData->requiredUnlockNewMap == 0) {
        // The table has one entry per map but is read with the 1-based map number, so the
        // last map reads the last entry.
        const auto& require = gameSettings->open_map_require;
        if (!require.empty()) {
            int last = static_cast<int>(require.size()) - 1;
            userData->requiredUnlockNewMap =
                require[size_t(std::clamp(userData->currentMap, 0, last))];
        } else {
            engine::LogError("GameManager: open_map_require is empty; no likes target for map ",
                             userData->currentMap);
        }
    }
    SaveUserData();
    if (soundManager && level.gamePlaySound) level.gamePlaySound->GetSoundManager(*soundManager);
    level.GetData(*userData, *this, *gameSettings, gameSettings->time_to_show_popup_reward,
                  gameSettings->time_to_show_win_popup_reward, gameSettings->show_popup_reward);
    LoadMap(userData->currentMap);
    SelectTopic();
    // Each map has its music; the next level on the same map keeps it going.
    if (soundManager) soundManager->GetBgMusic(userData->currentMap - 1);
}

bool GameManager::SceneReady(int index) const {
    if (engine::SceneManager::GetActiveScene().buildIndex() != index) return false;
    if (index == kStartupScene || index == kTransitionScene) return true;
    SceneController* controller = SceneController::Find(index);
    return startedScene_ == index && controller && controller->IsSceneReady();
}

// [SECTION] Topics

int GameManager::RandomTopic(int upperBound) {
    return engine::Random::Range(0, upperBound);
}

void GameManager::HandTopicToLevel(int topicIndex) {
    const Topic* topic = FindTopic(*topicData, topicIndex);
    if (!topic) {
        engine::LogError("GameManager: no topic with index ", topicIndex);
        return;
    }
    if (gamePlayManager) gamePlayManager->GetTopicData(*topic, *topicData, *queenEventData);
}

void GameManager::SelectTopic() {
    if (!userData || !topicData) return;
    UserData& u = *userData;
    const TopicData& td = *topicData;

    // A profile from before the play list was kept per cycle starts its cycle afresh, once.
    if (!u.updateTopicData) {
        u.topicPlayList.clear();
        u.updateTopicData = true;
    }

    // A newly unlocked map brings its batch of topics.
    if (u.justUnlockMap) {
        int entries = static_cast<int>(td.topicInMap.size());
        if (entries > 0) {
            u.currentTopicInMap = std::clamp(u.currentTopicInMap, 0, entries - 1);
            for (int topic : td.topicInMap[u.currentTopicInMap].topicInMap) {
                u.topicUnlockList.push_back(topic);
                u.topicPlayList.push_back(topic);
            }
            if (u.currentTopicInMap < entries - 1) ++u.currentTopicInMap;
        }
        u.justUnlockMap = false;
        SaveUserData();
    }

    if (u.topicPlayList.empty()) {
        u.topicPlayList.insert(u.topicPlayList.end(), u.topicUnlockList.begin(),
                               u.topicUnlockList.end());
    }

    int topicCount = static_cast<int>(td.topics.size());
    if (u.playTime < kFixedTopicPlays + 1 && FixedTopicForPlay(td, u.playTime)) {
        // The first plays always bring the same topics, so that every new player meets them.
        int topic = TopicIndexFromNumber(td, td.fixedTopics[u.playTime - 1]);
        HandTopicToLevel(topic);
        RemoveFirst(u.topicPlayList, topic);
    } else if (u.youJustUnlockTopic && UnlockTopicIndex(td, u.topicUnlockIndex - 1) >= 0) {
        // A topic unlocked by the last level is played at once.
        int topic = UnlockTopicIndex(td, u.topicUnlockIndex - 1);
        u.topicUnlockList.push_back(topic);
        u.youJustUnlockTopic = false;
        SaveUserData();
        HandTopicToLevel(topic);
        return;
    } else {
        // A flag without an unlocked topic behind it would otherwise stay set for ever.
        if (u.youJustUnlockTopic) {
            engine::LogWarning("GameManager: no topic at unlock position ", u.topicUnlockIndex - 1,
                               "; youJustUnlockTopic cleared");
            u.youJustUnlockTopic = false;
        }
        int topic = 0;
        if (!u.topicPlayList.empty()) {
            topic = u.topicPlayList[RandomTopic(static_cast<int>(u.topicPlayList.size()))];
        }
        // Indexes outside the catalogue (content shrank since the save) are dropped.
        if (topic < 0) {
            RemoveFirst(u.topicPlayList, topic);
            topic = 0;
        } else if (topic >= topicCount) {
            RemoveFirst(u.topicPlayList, topic);
            topic = topicCount - 1;
        }
        HandTopicToLevel(topic);
        RemoveFirst(u.topicPlayList, topic);
    }
    SaveUserData();
}

// [SECTION] Map

void GameManager::LoadMap(int mapId) {
    int mapCount = gameSettings ? static_cast<int>(gameSettings->open_map_require.size()) : 0;
    // Map numbers start at 1; a table that lost its entries still has the first map.
    mapCount = std::max(mapCount, 1);
    mapId = std::clamp(mapId, 1, mapCount);
    engine::Ref<GameManager> self(this);
    engine::Assets::LoadAsync<engine::Prefab>(MapAddress(mapId))
        .Completed([self, mapId, mapCount](const engine::AssetHandle<engine::Prefab>& handle) {
            if (!self) return;
            if (handle.Status() != engine::AsyncStatus::Succeeded) {
                // Fall back to the last map once; if even that fails there is no runway.
                if (mapId != mapCount) {
                    self->LoadMap(mapCount);
                } else {
                    engine::LogError("GameManager: LoadMap: map ", mapId,
                                     " failed to load and there is no map to fall back on");
                }
                return;
            }
            self->currentMap = engine::Instantiate(*handle.Result());
            if (self->gamePlayManager) self->gamePlayManager->MapLoaded(*self->currentMap);
        });
}

// [SECTION] Banner

void GameManager::ToggleBannerOn() {
    zelk::AdsManager::ShowBanner(true);
    MyAdController& ads = MyAdController::Instance();
    ads.isBannerShowing = true;
    ads.UpdateBannerPosition(7);
}
