#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "ads_game/my_ad_controller.h"
#include "core/game_manager.h"
#include "core/save_problem_banner.h"
#include "core/scene_transitions.h"
#include "customize/customize_manager.h"
#include "customize/customize_ui_manager.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/platform/platform.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "level/game_play_manager.h"
#include "records/profile_store.h"
#include "scenes/game_scenes.h"
#include "ui/sound_manager.h"
#include "zelk/services/game_settings.h"

using engine::GameObject;

namespace {

// Six topics; map entries bring {0, 1}, {2, 3} and {4}; plays 1-5 are fixed to topic
// numbers 2, 1, 3, 4, 5; unlocks go 6, then 5.
std::shared_ptr<const TopicData> SmallTopics() {
    auto data = std::make_shared<TopicData>();
    for (int i = 0; i < 6; ++i) {
        Topic t;
        t.topicName = "Topic " + std::to_string(i);
        t.topicID = i;
        data->topics.push_back(t);
    }
    data->fixedTopics = {2, 1, 3, 4, 5};
    data->unlockTopic = {6, 5};
    data->topicInMap = {MapData{}, MapData{}, MapData{}};
    data->topicInMap[0].topicInMap = {0, 1};
    data->topicInMap[1].topicInMap = {2, 3};
    data->topicInMap[2].topicInMap = {4};
    return data;
}

struct GameManagerTest : ::testing::Test {
    engine::testing::Harness h;
    GameManager* gm = nullptr;
    GamePlayManager* level = nullptr;

    void SetUp() override {
        zelk::GameSettings::ResetInstance();
        h.Boot([this](engine::Scene&) {
            gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
            gm->topicData = SmallTopics();
            gm->queenEventData = std::make_shared<QueenEventData>();
            gm->gameSettings = &zelk::GameSettings::Instance();
            level = GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
            gm->gamePlayManager = level;
        });
    }
    void TearDown() override { zelk::GameSettings::ResetInstance(); }

    std::string ChosenTopic() const { return level->topic ? level->topic->topicName : ""; }
};

TEST_F(GameManagerTest, NewPlayerGetsTheFirstMapBatchAndTheFirstFixedTopic) {
    UserData& u = *gm->userData;
    ASSERT_EQ(u.playTime, 1);
    gm->SelectTopic();
    EXPECT_EQ(u.topicUnlockList, (std::vector<int>{0, 1}));
    // Fixed topic number 2 is index 1; its first occurrence leaves the play list.
    EXPECT_EQ(u.topicPlayList, (std::vector<int>{0}));
    EXPECT_EQ(u.currentTopicInMap, 1);
    EXPECT_FALSE(u.justUnlockMap);
    EXPECT_TRUE(u.updateTopicData);
    EXPECT_EQ(ChosenTopic(), "Topic 1");
}

TEST_F(GameManagerTest, LaterPlaysDrawFromThePlayListAndRefillItWhenEmpty) {
    const std::vector<int> unlocked = {2, 3, 3, 0};
    std::set<int> drawnTopics;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        UserData& u = *gm->userData;
        u.playTime = 6;
        u.updateTopicData = true;
        u.justUnlockMap = false;
        u.topicUnlockList = unlocked;
        u.topicPlayList = {};
        // The draw is the seeded source's uniform position in [0, size) of the refilled list.
        engine::Random::InitState(seed);
        int expected = unlocked[size_t(engine::Random::Range(0, int(unlocked.size())))];
        engine::Random::InitState(seed);
        gm->SelectTopic();
        ASSERT_TRUE(level->topic);
        EXPECT_EQ(level->topic->topicID, expected);
        drawnTopics.insert(expected);
        // Refilled with the unlock list (duplicates included), then the drawn topic left once.
        std::vector<int> rest = unlocked;
        rest.erase(std::find(rest.begin(), rest.end(), expected));
        EXPECT_EQ(u.topicPlayList, rest);
    }
    // The seeds reach every position, so the test would see a draw that ignores some.
    EXPECT_EQ(drawnTopics, (std::set<int>{0, 2, 3}));
}

TEST_F(GameManagerTest, OutOfRangeTopicsInThePlayListAreDroppedForTheLastTopic) {
    struct Case {
        int stored;
        const char* played;
    };
    for (Case c : {Case{9, "Topic 5"}, Case{-2, "Topic 0"}}) {
        SCOPED_TRACE(c.stored);
        UserData& u = *gm->userData;
        u.playTime = 7;
        u.updateTopicData = true;
        u.justUnlockMap = false;
        u.youJustUnlockTopic = false;
        u.topicUnlockList = {0};
        u.topicPlayList = {c.stored};
        gm->SelectTopic();
        EXPECT_EQ(ChosenTopic(), c.played);
        EXPECT_TRUE(u.topicPlayList.empty());
    }
}

TEST_F(GameManagerTest, AJustUnlockedTopicIsPlayedAndCountedTwice) {
    UserData& u = *gm->userData;
    u.playTime = 8;
    u.updateTopicData = true;
    u.justUnlockMap = false;
    u.youJustUnlockTopic = true;
    u.topicUnlockIndex = 1;
    u.topicUnlockList = {0, 5};
    u.topicPlayList = {0};
    gm->SelectTopic();
    EXPECT_EQ(ChosenTopic(), "Topic 5");
    EXPECT_EQ(u.topicUnlockList, (std::vector<int>{0, 5, 5}));
    EXPECT_FALSE(u.youJustUnlockTopic);
}

TEST_F(GameManagerTest, MapNumbersBeyondTheTableLoadTheLastMap) {
    gm->gameSettings->open_map_require = {0, 60, 120, 200, 300};
    gm->LoadMap(7);
    ASSERT_TRUE(h.RunUntil([&] { return level->loadMapDone; }, 1.0));
    EXPECT_EQ(gm->currentMap->name, "Map_5");
}

TEST_F(GameManagerTest, AMapThatFailsFallsBackOnceToTheLastMap) {
    gm->gameSettings->open_map_require = std::vector<int>(40, 0);
    gm->LoadMap(39);  // no such map file: neither 39 nor the fallback 40 exists
    h.RunFor(0.5);
    EXPECT_FALSE(level->loadMapDone);
    EXPECT_EQ(h.log().Count("failed to load and there is no map to fall back on"), 1);
}

TEST_F(GameManagerTest, QuittingRightAfterAChangeLeavesItOnDisk) {
    gm->userData->currentRuby = 42.5f;
    gm->SaveUserData();
    engine::Application::Quit();
    h.Step();
    auto text = engine::ReadFile(engine::DataPath("userData.json"));
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"currentRuby\":42.5"), std::string::npos);
    EXPECT_NE(text->find("\"openSessionPlay\":false"), std::string::npos);
}

TEST_F(GameManagerTest, ASecondManagerGivesWay) {
    auto* second = GameObject::Create("GameManager2")->AddComponent<GameManager>();
    engine::Ref<GameManager> ref(second);
    h.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(GameManager::FindInstance(), gm);
}

// Values the profile's loading gate would have repaired, set behind its back: the readers
// that index with them must still stay in range.
TEST_F(GameManagerTest, TopicChoiceStaysInRangeEvenWithUnrepairedValues) {
    struct Case {
        int topicInMap;
        int unlockIndex;
        std::vector<int> unlocked;  // topicUnlockList afterwards
    };
    const Case cases[] = {
        {-3, 0, {0, 1}},  // a negative batch index reads the first batch
        {99, 0, {4}},     // one past the end reads the last
        {1, 7, {2, 3}},   // a just-unlocked flag past the unlock list is dropped
        {1, -2, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topicInMap * 100 + c.unlockIndex);
        UserData& u = *gm->userData;
        u = UserData{};
        u.playTime = 9;
        u.justUnlockMap = true;
        u.currentTopicInMap = c.topicInMap;
        u.youJustUnlockTopic = true;
        u.topicUnlockIndex = c.unlockIndex;
        gm->SelectTopic();
        EXPECT_EQ(u.topicUnlockList, c.unlocked);
        EXPECT_FALSE(u.youJustUnlockTopic);
        EXPECT_NE(ChosenTopic(), "");
    }
}

TEST_F(GameManagerTest, MapNumbersBelowOneLoadTheFirstMap) {
    gm->gameSettings->open_map_require = {0, 60, 120};
    for (int map : {0, -4}) {
        SCOPED_TRACE(map);
        level->loadMapDone = false;
        gm->LoadMap(map);
        ASSERT_TRUE(h.RunUntil([&] { return level->loadMapDone; }, 1.0));
        EXPECT_EQ(gm->currentMap->name, "Map_1");
    }
}

TEST_F(GameManagerTest, ASaveThatCannotBeWrittenShowsOneBanner) {
    auto* banner = gm->gameObject().GetComponent<SaveProblemBanner>();
    ASSERT_TRUE(banner);
    engine::TakeSaveFailure();
    engine::detail::SetAtomicWriteFailBeforeRename(true);
    gm->userData->currentRuby = 3;
    gm->SaveUserData();
    // The failed write is reported by the time the flush returns; the banner shows it next frame.
    EXPECT_FALSE(FlushProfile());
    EXPECT_TRUE(h.RunUntil([&] { return !banner->message().empty(); }, 1));
    gm->userData->currentRuby = 4;
    gm->SaveUserData();
    FlushProfile();
    h.Step();
    engine::detail::SetAtomicWriteFailBeforeRename(false);

    // The player is told what they lose; the log names the file.
    EXPECT_EQ(banner->message(),
              "Progress cannot be saved: your rubies, items and levels will be lost on closing. "
              "Free some space.");
    EXPECT_EQ(h.log().Count("SaveProblemBanner: userData.json cannot be written"), 1);
    GameObject* message = engine::FindNode("SaveProblem/Message");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->GetComponent<engine::Text>()->text, banner->message());
    // One banner however many saves fail; each failure is still in the log.
    EXPECT_EQ(GameObject::FindObjectsOfType<SaveProblemBanner>().size(), 1u);
    EXPECT_EQ(h.log().Count("SaveProblemBanner: "), 1);
    EXPECT_GE(h.log().Count("Stopped writing"), 2);
    ASSERT_TRUE(engine::TapNode("SaveProblem/BtnClose", [&] { h.Step(); }));
    h.Step();
    EXPECT_FALSE(banner->banner());
}

// A scene the flow has never heard of: its controller registers by build index, and routing
// to it hands it the profile and starts it, with nothing added to GameManager.
class SmallController : public SceneController {
  public:
    static constexpr int kIndex = 7;
    SmallController() : SceneController(kIndex) {}
    void StartScene() override { started = userData != nullptr && gameManager; }
    bool IsSceneReady() const override { return started; }
    bool started = false;
};

TEST_F(GameManagerTest, ANewSceneControllerIsHandedTheProfileAndStarted) {
    engine::SceneManager::AddScene(kTransitionScene, "Transition", [](engine::Scene&) {
        GameObject::Create("ChangeSceneManager")->AddComponent<ChangeSceneManager>();
    });
    engine::SceneManager::AddScene(SmallController::kIndex, "Small", [](engine::Scene&) {
        GameObject::Create("Small")->AddComponent<SmallController>();
    });
    UserData* profile = gm->userData.get();
    gm->CallLoadScene(SmallController::kIndex);
    ASSERT_TRUE(h.RunUntil([&] { return gm->SceneReady(SmallController::kIndex); }, 5));
    auto* small = SceneController::Find<SmallController>(SmallController::kIndex);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->userData, profile);
    EXPECT_EQ(small->gameManager.get(), gm);
}

TEST_F(GameManagerTest, RubiesOfAFlightTheLastGameDidNotFinishArePaidAtTheStart) {
    const struct {
        float flying, wallet;
    } cases[] = {{40, 49}, {0, 9}, {-5, 9}, {std::nanf(""), 9}, {1e9f, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flying);
        gm->userData->currentRuby = 9;
        gm->userData->rubyInFlight = c.flying;
        gm->SaveUserData();
        FlushProfile();
        gm->LoadUserData();
        EXPECT_EQ(gm->userData->currentRuby, c.wallet);
        EXPECT_EQ(gm->userData->rubyInFlight, 0);
        // And on disk: a second start pays nothing more.
        gm->LoadUserData();
        EXPECT_EQ(gm->userData->currentRuby, c.wallet);
    }
}

TEST_F(GameManagerTest, LoadingTheProfileAgainKeepsItsAddress) {
    UserData* profile = gm->userData.get();
    gm->userData->currentRuby = 9;
    gm->SaveUserData();
    FlushProfile();
    gm->userData->currentRuby = 1;
    gm->LoadUserData();
    EXPECT_EQ(gm->userData.get(), profile);
    EXPECT_EQ(profile->currentRuby, 9);
}

// Boots the real scenes and agrees to the consent popup.
void BootToConsent(engine::testing::Harness& h) {
    zelk::GameSettings::ResetInstance();
    RegisterGameScenes();
    h.Boot(kStartupScene);
    ASSERT_TRUE(h.RunUntil(
        [] {
            GameObject* agree = engine::FindNode("ConsentPopup/Panel/BtnPrimary");
            return agree && agree->activeInHierarchy();
        },
        2));
    ASSERT_TRUE(engine::TapNode("ConsentPopup/Panel/BtnPrimary", [&] { h.Step(); }));
}

// The loading screen of one game-play load: its bar right after it started, and whether it
// closed before 2 s had passed after the connectivity gate.
struct LoadingRun {
    float startFill = -1;
    bool closedEarly = false;
};

LoadingRun WatchGamePlayLoading(engine::testing::Harness& h) {
    LoadingRun run;
    EXPECT_TRUE(h.RunUntil(
        [] {
            return GameObject::FindObjectOfType<FakeLoadingScene>() &&
                   GameManager::FindInstance()->gamePlayManager;
        },
        30));
    h.Step();  // the screen's Start ran; its routine waits for the gate
    auto* screen = GameObject::FindObjectOfType<FakeLoadingScene>();
    auto* bar = engine::FindNode("FakeLoading/LoadingBar/Fill")->GetComponent<engine::Image>();
    run.startFill = bar->fillAmount();
    GamePlayManager& level = *GameManager::FindInstance()->gamePlayManager;
    EXPECT_TRUE(level.hadInternet);
    EXPECT_FALSE(MyAdController::Instance().isBannerShowing);
    h.RunFor(1.9);
    run.closedEarly = level.fakeLoadingDone;
    EXPECT_TRUE(h.RunUntil([&] { return level.fakeLoadingDone; }, 5));
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
    EXPECT_FALSE(screen->fakeLoadingCanvas->activeSelf());
    return run;
}

// The real scenes on a fresh harness; the settings singleton is reset before and after, so
// that a failed assertion cannot leak one test's settings into the next.
struct GameScenesTest : ::testing::Test {
    void SetUp() override { zelk::GameSettings::ResetInstance(); }
    void TearDown() override { zelk::GameSettings::ResetInstance(); }
    engine::testing::Harness h;
};

TEST_F(GameScenesTest, LoadingScreensPaceTheBarAndTheBanner) {
    BootToConsent(h);
    LoadingRun first = WatchGamePlayLoading(h);
    EXPECT_FLOAT_EQ(first.startFill, 0.5f);  // continues where the start-up bar stopped
    EXPECT_FALSE(first.closedEarly);
    EXPECT_TRUE(MyAdController::Instance().isBannerShowing);

    GameManager::FindInstance()->CallLoadScene(kGamePlayScene);
    ASSERT_TRUE(h.RunUntil(
        [] { return engine::SceneManager::GetActiveScene().buildIndex() == kTransitionScene; }, 5));
    EXPECT_FALSE(MyAdController::Instance().isBannerShowing);
    LoadingRun second = WatchGamePlayLoading(h);
    EXPECT_FLOAT_EQ(second.startFill, 0.0f);  // later screens start from the authored bar
    EXPECT_FALSE(second.closedEarly);
    EXPECT_TRUE(MyAdController::Instance().isBannerShowing);
}

// The whole start-up path with the real scenes: consent, game play, then a scene change that
// passes through the transition scene.
TEST_F(GameScenesTest, StartUpReachesGamePlayAndSceneChangesPassThroughTheTransition) {
    // A player on the last map whose likes target was never set.
    int lastMap = static_cast<int>(zelk::GameSettings::Instance().open_map_require.size());
    UserData saved = UserData::CreateDefault();
    saved.currentMap = lastMap;
    {
        sdk::SaveStore store;
        SaveProfile(saved, store);
    }
    std::vector<int> loaded;
    engine::SceneManager::sceneLoaded.Add(
        [&](engine::Scene& s) { loaded.push_back(s.buildIndex()); });
    BootToConsent(h);

    ASSERT_TRUE(
        h.RunUntil([] { return GameManager::FindInstance()->SceneReady(kGamePlayScene); }, 30));
    GameManager& gm = *GameManager::FindInstance();
    // The table has one entry per map: the last map reads the last entry.
    EXPECT_EQ(gm.userData->currentMap, lastMap);
    EXPECT_EQ(gm.userData->requiredUnlockNewMap,
              zelk::GameSettings::Instance().open_map_require.back());
    EXPECT_TRUE(gm.userData->openSessionPlay);
    EXPECT_EQ(gm.currentMap->name, "Map_" + std::to_string(lastMap));
    ASSERT_TRUE(h.RunUntil([&] { return gm.gamePlayManager->fakeLoadingDone; }, 10));

    // A button tapped twice leaves once.
    gm.CallLoadScene(kQueenEventScene);
    h.Step();
    gm.CallLoadScene(kGamePlayScene);
    ASSERT_TRUE(h.RunUntil([&] { return gm.SceneReady(kQueenEventScene); }, 10));
    h.RunFor(2);
    EXPECT_EQ(loaded, (std::vector<int>{kStartupScene, kGamePlayScene, kTransitionScene,
                                        kQueenEventScene}));
    // Its home button leads back to a level.
    ASSERT_TRUE(engine::TapNode("QueenEventScreen/NormalButtons/HomeButton", h));
    ASSERT_TRUE(h.RunUntil([&] { return gm.SceneReady(kGamePlayScene); }, 10));
}

// The wardrobe from the flow: through the transition scene, handed the run's catalogues (not a
// copy read again), the banner back only once its own loading cover has gone, and home again.
TEST_F(GameScenesTest, TheWardrobeOpensThroughTheFlowAndShowsTheBannerAfterItsCover) {
    BootToConsent(h);
    GameManager& gm = *GameManager::FindInstance();
    ASSERT_TRUE(
        h.RunUntil([&] { return gm.gamePlayManager && gm.gamePlayManager->fakeLoadingDone; }, 30));
    ASSERT_TRUE(MyAdController::Instance().isBannerShowing);
    gm.CallLoadScene(kCustomizeScene);
    ASSERT_TRUE(h.RunUntil([&] { return gm.SceneReady(kCustomizeScene); }, 10));
    auto* wardrobe = SceneController::Find<CustomizeManager>(kCustomizeScene);
    ASSERT_NE(wardrobe, nullptr);
    EXPECT_EQ(wardrobe->allModelData.get(), gm.allModelData.get());
    EXPECT_EQ(wardrobe->customizeData.get(), gm.customizeData.get());
    EXPECT_EQ(wardrobe->userData, gm.userData.get());
    EXPECT_TRUE(gm.userData->visitCustomizeFirstTime);
    auto* cover = GameObject::FindObjectOfType<CustomizeFakeLoading>();
    ASSERT_NE(cover, nullptr);
    EXPECT_FALSE(MyAdController::Instance().isBannerShowing) << "hidden under the cover";
    ASSERT_TRUE(h.RunUntil([cover] { return cover->done(); }, 5));
    EXPECT_TRUE(MyAdController::Instance().isBannerShowing);
    ASSERT_TRUE(engine::TapNode("CustomizeScreen/Header/HomeButton", h));
    ASSERT_TRUE(h.RunUntil([&] { return gm.SceneReady(kGamePlayScene); }, 10));
}

// The catalogues are read once a run, at start-up: every level, the first and the next, and the
// sound manager are handed the game manager's own, never a copy read again.
TEST_F(GameScenesTest, EveryLevelIsHandedTheCataloguesReadAtStartUp) {
    BootToConsent(h);
    GameManager& gm = *GameManager::FindInstance();
    ASSERT_TRUE(gm.allModelData && gm.customizeData && gm.audioClipData);
    EXPECT_FALSE(gm.allModelData->modelData.empty());
    EXPECT_FALSE(gm.customizeData->walkItems.empty());
    ASSERT_TRUE(gm.soundManager);
    EXPECT_EQ(gm.soundManager->clipReferenceData.get(), gm.audioClipData.get());

    auto expectTheRunsCatalogues = [&gm](const GamePlayManager& level) {
        const struct {
            const char* catalogue;
            const void* level;
            const void* run;
        } held[] = {
            {"models", level.allModelData.get(), gm.allModelData.get()},
            {"customize", level.customizeData.get(), gm.customizeData.get()},
            {"topics", level.topicData, gm.topicData.get()},
            {"queen event", level.queenEventData, gm.queenEventData.get()},
        };
        for (const auto& c : held) {
            SCOPED_TRACE(c.catalogue);
            EXPECT_NE(c.level, nullptr);
            EXPECT_EQ(c.level, c.run);
        }
    };
    ASSERT_TRUE(h.RunUntil([&] { return gm.SceneReady(kGamePlayScene); }, 30));
    engine::Ref<GamePlayManager> first = gm.gamePlayManager;
    expectTheRunsCatalogues(*first);

    gm.CallLoadScene(kGamePlayScene);
    ASSERT_TRUE(h.RunUntil([&] { return !first && gm.SceneReady(kGamePlayScene); }, 30));
    expectTheRunsCatalogues(*gm.gamePlayManager);
}

}  // namespace
