// The level flow: bot skills and names, the choosing rounds (picks, equip-now, likes, text
// reactions) on a small level controller, and one whole level played through the real scenes
// by taps, from the start button through the rating show to the summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "characters/bot.h"
#include "characters/character.h"
#include "characters/item.h"
#include "core/game_manager.h"
#include "engine/assets/prefab.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/str.h"
#include "engine/core/time.h"
#include "engine/core/time_holds.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "fake_ads.h"
#include "level/bot_spawner.h"
#include "level/character_manager.h"
#include "level/choosing_rounds.h"
#include "level/game_play_manager.h"
#include "level/item_manager.h"
#include "level/level_results.h"
#include "level/map_manager.h"
#include "level/score_manager.h"
#include "level_test_support.h"
#include "records/catalogue.h"
#include "records/desktop_settings.h"
#include "records/game_events.h"
#include "records/user_data.h"
#include "scenes/game_scenes.h"
#include "sdk/analytics/analytics.h"
#include "sdk/network/network.h"
#include "test_flow.h"
#include "ui/connectivity_panel.h"
#include "ui/sound_manager.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/services/game_settings.h"

using engine::GameObject;

namespace {

// [SECTION] A small level controller

// A level controller with a score table and nothing else bound, on a fresh harness.
struct LevelFlowTest : ::testing::Test {
    engine::testing::Harness h;
    UserData profile;
    GamePlayManager* level = nullptr;
    ScoreManager* scores = nullptr;

    void SetUp() override {
        h.Boot([this](engine::Scene&) {
            level = GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
            AddLevelParts(*level);
            level->userData = &profile;
            scores = GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
            level->scoreManager = scores;
        });
    }

    // What the level logged is written before the data directory goes.
    void TearDown() override { sdk::Analytics::Flush(); }

    // An item object worth `score` this round, as the stations hand it over.
    GameObject* ItemWorth(int score) {
        GameObject* item = GameObject::Create("Item");
        item->AddComponent<Item>()->sessionScore = score;
        return item;
    }
};

TEST_F(LevelFlowTest, BotSkillsByPlayAndTheLastEntryGoesToTheThirdBot) {
    struct Case {
        int play;
        std::vector<BotIQ> pool;
    };
    const Case cases[] = {
        {2, {BotIQ::Disability, BotIQ::Down, BotIQ::Verylow}},
        {10, {BotIQ::Genius, BotIQ::Low, BotIQ::Medium}},
        {11, {BotIQ::High, BotIQ::Low, BotIQ::Medium}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.play);
        profile.playTime = c.play;
        std::set<BotIQ> firstBots;
        for (uint64_t seed = 1; seed <= 16; ++seed) {
            engine::Random::InitState(seed);
            level->botSpawner->AddBotType();
            ASSERT_EQ(level->botSpawner->botIQs, c.pool);
            BotIQ first = level->botSpawner->RandomBotIQ();
            BotIQ second = level->botSpawner->RandomBotIQ();
            BotIQ third = level->botSpawner->RandomBotIQ();
            EXPECT_EQ(third, c.pool[2]);
            EXPECT_EQ(std::set<BotIQ>({first, second}), std::set<BotIQ>({c.pool[0], c.pool[1]}));
            EXPECT_TRUE(level->botSpawner->botIQs.empty());
            firstBots.insert(first);
        }
        // Either of the first two entries can go to the first bot.
        EXPECT_EQ(firstBots.size(), 2u);
    }
}

TEST_F(LevelFlowTest, TheThreeBotsGetThreeDifferentNamesNeverTheLastOne) {
    auto models = std::make_shared<AllModelData>();
    for (const char* name : {"Ava", "Bea", "Cleo", "Dora"}) {
        ModelData model;
        model.modelName = name;
        models->modelData.push_back(model);
    }
    level->allModelData = models;
    std::string error;
    level->botSpawner->botTemplate =
        engine::Prefab::FromJson("Bot", nlohmann::json{{"name", "Bot"}}, error);
    ASSERT_TRUE(level->botSpawner->botTemplate) << error;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    level->botSpawner->overheadRoot = canvas;
    profile.playTime = 4;

    level->PlayerReady();
    // Fifteen draws of 0.1 s per bot, one bot after the other; then the walk begins.
    ASSERT_TRUE(h.RunUntil(
        [&] {
            return level->characters.size() == 3 && level->botSpawner->botNameCloneList.size() == 1;
        },
        10))
        << level->characters.size() << " contestants, "
        << level->botSpawner->botNameCloneList.size() << " names left";
    std::vector<std::string> names;
    std::set<BotIQ> skills;
    // No player figure here: the list holds the bots only.
    for (const auto& contestant : level->characters) {
        auto* bot = dynamic_cast<Bot*>(contestant.get());
        ASSERT_TRUE(bot && bot->characterNameTmp);
        names.push_back(bot->characterNameTmp->text);
        skills.insert(bot->botIQ);
    }
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 3u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Dora"), 0);
    EXPECT_EQ(level->botSpawner->botNameCloneList, std::vector<std::string>{"Dora"});
    EXPECT_EQ(skills, (std::set<BotIQ>{BotIQ::High, BotIQ::Low, BotIQ::Medium}));
}

TEST_F(LevelFlowTest, PickingTwiceInARoundScoresOnlyTheLastPick) {
    level->rounds->StartChoseEvent();
    level->rounds->ClickedItem(*ItemWorth(2), 1);
    level->rounds->ClickedItem(*ItemWorth(5), 3);
    h.RunFor(level->rounds->choseTime + 0.1);
    EXPECT_EQ(level->roundsPlayed, 1);
    EXPECT_EQ(scores->characterScore[0].score, 5);
    EXPECT_EQ(scores->playerScore, 5);
    EXPECT_EQ(level->like, ChoosingRounds::LikesForItem(5, profile.bonusLikeCost));
    EXPECT_EQ(level->rounds->tempItemScore, -1);
}

TEST_F(LevelFlowTest, ARoundWithoutAPickAddsNothing) {
    level->rounds->StartChoseEvent();
    h.RunFor(level->rounds->choseTime + 0.1);
    EXPECT_EQ(level->roundsPlayed, 1);
    EXPECT_EQ(scores->characterScore[0].score, 0);
    EXPECT_EQ(level->like, 0);
}

TEST_F(LevelFlowTest, LongerRoundsLastHalfAsLongAgainAndTheAuthoredLengthOtherwise) {
    for (bool longer : {false, true}) {
        SCOPED_TRACE(longer ? "longer rounds" : "authored rounds");
        desktop_settings::Set(desktop_settings::kLongerRoundsKey, longer);
        const float seconds = level->rounds->choseTime * (longer ? 1.5f : 1.0f);
        int before = level->roundsPlayed;
        level->rounds->StartChoseEvent();
        h.RunFor(seconds - 0.2);
        EXPECT_TRUE(level->rounds->IsRoundRunning());
        EXPECT_EQ(level->roundsPlayed, before);
        h.RunFor(0.3);
        EXPECT_FALSE(level->rounds->IsRoundRunning());
        EXPECT_EQ(level->roundsPlayed, before + 1);
    }
    desktop_settings::Set(desktop_settings::kLongerRoundsKey, false);
}

TEST_F(LevelFlowTest, LikesOfAPickFollowTheLikeBonus) {
    struct Case {
        int bonusLikeCost;
        int score;
        int likes;
    };
    for (Case c : {Case{1, 5, 31}, Case{4, 1, 21}, Case{1, 1, 11}, Case{7, 3, 41}}) {
        SCOPED_TRACE(c.bonusLikeCost * 10 + c.score);
        profile.bonusLikeCost = c.bonusLikeCost;
        int before = level->like;
        level->rounds->StartChoseEvent();
        level->rounds->ClickedItem(*ItemWorth(c.score), 0);
        h.RunFor(level->rounds->choseTime + 0.1);
        EXPECT_EQ(level->like - before, c.likes);
        EXPECT_EQ(ChoosingRounds::LikesForItem(c.score, c.bonusLikeCost), c.likes);
    }
}

TEST_F(LevelFlowTest, EquipNowEndsTheRoundOnTheNextFrameAndMovesTheLineOnce) {
    level_test::FixtureContent content;
    auto* runway = GameObject::Create(MapManager::kObjectName)->AddComponent<MapManager>();
    runway->gamePlay = level;
    level->mapManager = runway;
    GameObject* map = GameObject::Create("Map");
    for (auto [name, x] : {std::pair{"LineEnd_0", -3.4f}, std::pair{"LineEnd_1", 3.4f}})
        GameObject::Create(name, &map->transform())->transform().localPosition = {x, 0, 5};
    runway->BindMap(*map);
    runway->AddLineCollider();
    Player* player = level_test::MakeContestant<Player>("Player", -0.8f, 4.9f);
    h.Step();

    // The player crosses the first line: the round and the line's wait start together.
    runway->OnTriggerEnter(*player->gameObject().GetComponent<engine::Collider>());
    ASSERT_TRUE(level->rounds->IsRoundRunning());
    h.Step();
    level->EquipItemNow();
    EXPECT_EQ(level->roundsPlayed, 0);
    h.Step();
    EXPECT_EQ(level->roundsPlayed, 1);
    EXPECT_FALSE(level->rounds->IsRoundRunning());
    EXPECT_FLOAT_EQ(runway->lineRendererHide->WorldPosition(0).z, 10);
    EXPECT_EQ(runway->choseCount, 2);

    // The crossing's own wait was stopped: the line stays, and a second press between rounds
    // does nothing.
    level->EquipItemNow();
    h.RunFor(10);
    EXPECT_FLOAT_EQ(runway->lineRendererHide->WorldPosition(0).z, 10);
    EXPECT_EQ(runway->choseCount, 2);
    EXPECT_EQ(level->roundsPlayed, 1);
}

TEST_F(LevelFlowTest, TwoTextReactionsInARowNeverShowTheSameIndex) {
    TopicData topics;
    for (int tier = 0; tier < kReactionTiers; ++tier) {
        ItemReactionTMP reactions;
        reactions.tier = tier;
        for (int i = 0; i < kMinReactionsPerTier[tier]; ++i)
            reactions.reaction.push_back({kReactionClipFirst + i, "Sprites/Reactions/Wow.png"});
        topics.itemReactionTMPs.push_back(reactions);
    }
    level->topicData = &topics;
    engine::Random::InitState(7);
    std::map<int, std::set<int>> seenByScore;
    int previous = level->rounds->tempIndex;
    for (int i = 0; i < 400; ++i) {
        int score = 1 + i % 5;
        level->rounds->ShowTextReaction(score);
        EXPECT_NE(level->rounds->tempIndex, previous);
        previous = level->rounds->tempIndex;
        seenByScore[score].insert(level->rounds->tempIndex);
    }
    // Every reaction of each tier still comes up: four for scores 2 to 5, three for 1.
    EXPECT_EQ(seenByScore[5], (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(seenByScore[2], (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(seenByScore[1], (std::set<int>{0, 1, 2}));
    // Scores outside 1 to 5 show nothing.
    level->rounds->ShowTextReaction(0);
    EXPECT_EQ(level->rounds->tempIndex, previous);
}

TEST_F(LevelFlowTest, TheLevelStartRewardPopupFollowsItsCadenceButNeverOnTheFirstPlay) {
    struct Case {
        int play, every;
        bool state, due;
    };
    const Case cases[] = {{1, -1, true, false}, {6, 3, true, true},  {7, 3, true, false},
                          {6, 0, true, false},  {4, -1, true, true}, {6, 3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.play * 100 + c.every);
        profile.playTime = c.play;
        level->popup_reward_time = c.every;
        level->popup_reward_state = c.state;
        level->levelStartRewardPopupDue = false;
        level->PlayerReady();
        EXPECT_EQ(level->levelStartRewardPopupDue, c.due);
    }
}

TEST_F(LevelFlowTest, CadencesMatchMultiplesZeroNeverMinusOneAlways) {
    struct Case {
        int count, every;
        bool due;
    };
    for (Case c : {Case{6, 3, true}, Case{7, 3, false}, Case{6, 0, false}, Case{7, -1, true}}) {
        SCOPED_TRACE(c.count * 100 + c.every);
        EXPECT_EQ(CadenceMatches(c.count, c.every), c.due);
    }
}

std::vector<std::string> LoggedEvents(std::string_view prefix);

TEST_F(LevelFlowTest, TheSecondPlayLogsItsCheckpointsOnce) {
    zelk::GameSettings::ResetInstance();
    zelk::GameSettings& settings = zelk::GameSettings::Instance();
    auto* flow = GameObject::Create("Flow")->AddComponent<TestFlow>();
    flow->Use(profile);
    sdk::Analytics::Recorder().Clear();
    profile.playTime = 2;
    level->GetData(profile, *flow, settings, 3, 3, true);
    level->FirstPlayCheck();
    level->StartGame();
    EXPECT_EQ(
        LoggedEvents("checkpoint_"),
        (std::vector<std::string>{"checkpoint_01_10", "checkpoint_01_11", "checkpoint_01_12"}));
    EXPECT_TRUE(profile.logCheckPoint10 && profile.logCheckPoint11 && profile.justLogCheckPoint);
    EXPECT_EQ(profile.logPlaytimeCheckPoint, 2);
    EXPECT_GE(flow->saves, 3);
    EXPECT_TRUE(level->hadInternet);

    // The same play loaded again (a replay of the level) logs none of them a second time.
    sdk::Analytics::Recorder().Clear();
    level->gameStarted = false;
    level->GetData(profile, *flow, settings, 3, 3, true);
    level->FirstPlayCheck();
    level->StartGame();
    EXPECT_TRUE(LoggedEvents("checkpoint_").empty());
    EXPECT_EQ(LoggedEvents("level_start").size(), 1u);
    zelk::GameSettings::ResetInstance();
}

// [SECTION] A whole level through the real scenes

// Boots the real scenes on a fresh profile and agrees to the consent popup.
void BootToConsent(engine::testing::Harness& h) {
    RegisterGameScenes();
    h.Boot(kStartupScene);
    ASSERT_TRUE(h.RunUntil(
        [] {
            GameObject* agree = engine::FindNode("ConsentPopup/Panel/BtnPrimary");
            return agree && agree->activeInHierarchy();
        },
        2));
    ASSERT_TRUE(engine::TapNode("ConsentPopup/Panel/BtnPrimary", h));
    // The rating prompt of a first home screen (tests/reminders) stays out of these levels.
    zelk::GameSettings::Instance().active_rating_app = false;
}

// A node of the game-play screen by its path under the layout's root; the test stops at a
// missing one.
GameObject* Hud(const std::string& path) {
    return engine::FindNode("GamePlay/" + path);
}

std::vector<std::string> LoggedEvents(std::string_view prefix) {
    std::vector<std::string> names;
    for (const sdk::AnalyticsEvent& e : sdk::Analytics::Recorder().events()) {
        if (e.name.starts_with(prefix)) names.push_back(e.name);
    }
    return names;
}

// The one-shot sounds of the rating show (time-up and the rank sounds), recorded while it lives.
struct ShowSounds {
    std::vector<ClipName> clips;
    int listener = SoundManager::OnPlaySound.Add([this](ClipName clip) {
        if (clip == ClipName::TimeUp || clip == ClipName::Top1 || clip == ClipName::Top2 ||
            clip == ClipName::Lose)
            clips.push_back(clip);
    });
    ShowSounds() = default;
    ShowSounds(const ShowSounds&) = delete;
    ShowSounds& operator=(const ShowSounds&) = delete;
    ~ShowSounds() { SoundManager::OnPlaySound.Remove(listener); }
};

struct LevelRunTest : ::testing::Test {
    void SetUp() override {
        zelk::GameSettings::ResetInstance();
        sdk::Analytics::Recorder().Clear();
    }
    void TearDown() override {
        sdk::Analytics::Flush();
        zelk::GameSettings::ResetInstance();
    }
    engine::testing::Harness h;
};

TEST_F(LevelRunTest, ASlidingCardTakesNoTapAndTheFirstLevelsAdCardAsksBeforeItsAd) {
    BootToConsent(h);
    ASSERT_TRUE(h.RunUntil(
        [] {
            GameManager* gm = GameManager::FindInstance();
            return gm && gm->gamePlayManager && gm->gamePlayManager->fakeLoadingDone;
        },
        30));
    GamePlayManager& level = *GameManager::FindInstance()->gamePlayManager;
    ASSERT_EQ(GameManager::FindInstance()->userData->playTime, 1);
    FakeAds ads;
    level.itemManager->ads = &ads;
    ASSERT_TRUE(engine::TapNode(*Hud("Home/StartButton"), h));
    // The walk to the first line is short: its cards come within 5 s of start, at rest.
    ASSERT_TRUE(h.RunUntil([&] { return level.rounds->IsRoundRunning(); },
                           5 - ItemManager::kPanelSlideSeconds));

    // The panel is still sliding in under the finger: the tap picks nothing.
    h.RunFor(0.1);
    GameObject* card = Hud("Cards/Card_0");
    ASSERT_TRUE(card);
    EXPECT_FALSE(engine::IsTappable(*card));
    engine::TapNode(*card, h);
    EXPECT_EQ(level.rounds->tempItemScore, -1);
    EXPECT_FALSE(Hud("Cards/Card_0/Selected")->activeInHierarchy());

    // At rest, the ad card's tap asks on the card first; only its yes asks for the ad.
    h.RunFor(0.5);
    GameObject* adArea = Hud("Cards/Card_3/AdArea");
    ASSERT_TRUE(adArea && adArea->activeInHierarchy());
    ASSERT_TRUE(engine::TapNode(*adArea, h));
    EXPECT_TRUE(ads.rewarded.empty());
    GameObject* yes = Hud("Cards/Card_3/AdConfirm");
    ASSERT_TRUE(yes && engine::IsTappable(*yes));
    ASSERT_TRUE(engine::TapNode(*yes, h));
    EXPECT_EQ(ads.rewarded, std::vector<std::string>{"Click Ads Item"});
    level.itemManager->ads = &GameAds::Default();
}

TEST_F(LevelRunTest, TheFirstLevelPlayedByTapsRunsThroughTheRatingShowToTheSummary) {
    BootToConsent(h);
    ASSERT_TRUE(h.RunUntil(
        [] {
            GameManager* gm = GameManager::FindInstance();
            return gm && gm->gamePlayManager && gm->gamePlayManager->fakeLoadingDone;
        },
        30));
    GameManager& gm = *GameManager::FindInstance();
    GamePlayManager& level = *gm.gamePlayManager;
    const UserData& profile = *gm.userData;
    ASSERT_EQ(profile.playTime, 1);
    ASSERT_TRUE(level.topic);
    // The first-play home: the start button and the prompt, the hand pointing at it.
    GameObject* finger = Hud("Home/StartButton/Finger");
    GameObject* battle = Hud("Home/Battle");
    GameObject* start = Hud("Home/StartButton");
    ASSERT_TRUE(finger && battle && start);
    EXPECT_TRUE(finger->activeInHierarchy());
    EXPECT_FALSE(battle->activeInHierarchy());

    ASSERT_TRUE(engine::TapNode(*start, h));
    EXPECT_FALSE(Hud("Home")->activeInHierarchy());
    ASSERT_TRUE(h.RunUntil([&] { return level.characters.size() == 4; }, 20));

    std::vector<int> picked;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(h.RunUntil([&] { return level.rounds->IsRoundRunning(); }, 30));
        h.RunFor(0.6);  // the cards slide in
        int card = round % 3;
        GameObject* node = Hud(engine::Str("Cards/Card_", card));
        ASSERT_TRUE(node);
        ASSERT_TRUE(engine::TapNode(*node, h));
        EXPECT_NE(level.rounds->tempItemScore, -1);
        picked.push_back(level.rounds->tempItemScore);
        ASSERT_TRUE(h.RunUntil([&] { return level.roundsPlayed == round + 1; }, 12));
    }
    ShowSounds sounds;
    ASSERT_TRUE(h.RunUntil([&] { return level.rateFashionStarted; }, 60));

    // Three different names; the third bot has the last of the weakest skills.
    std::set<std::string> names;
    for (size_t k = 1; k < 4; ++k) {
        auto* bot = dynamic_cast<Bot*>(level.characters[k].get());
        ASSERT_TRUE(bot && bot->characterNameTmp);
        names.insert(bot->characterNameTmp->text);
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(dynamic_cast<Bot*>(level.characters[3].get())->botIQ, BotIQ::Verylow);

    // The others reach the final line too; the show starts once.
    h.RunFor(5);
    EXPECT_EQ(h.log().Count("GamePlayManager: the rating show starts"), 1);

    EXPECT_EQ(level.roundsPlayed, 6);
    EXPECT_EQ(level.itemManager->currentChoseCount, 6);
    int total = 0, itemLikes = 0;
    for (int score : picked) {
        total += score;
        itemLikes += ChoosingRounds::LikesForItem(score, profile.bonusLikeCost);
    }
    // The table is sorted by now: the player's entry is the one of contestant 0.
    const auto& table = level.scoreManager->characterScore;
    const auto playerEntry = std::find_if(table.begin(), table.end(),
                                          [](const CharacterScore& e) { return e.index == 0; });
    ASSERT_NE(playerEntry, table.end());
    EXPECT_EQ(playerEntry->score, total);
    // The picks' likes, and 2 for every 3 s of walking.
    EXPECT_GT(level.like, itemLikes);
    EXPECT_EQ((level.like - itemLikes) % ChoosingRounds::kLikesByTime, 0);
    EXPECT_TRUE(profile.inventoryNameList.empty());
    EXPECT_EQ(LoggedEvents("checkpoint_"),
              (std::vector<std::string>{"checkpoint_01_01", "checkpoint_01_02", "checkpoint_01_03",
                                        "checkpoint_01_04", "checkpoint_01_05", "checkpoint_01_06",
                                        "checkpoint_01_07", "checkpoint_01_08"}));
    EXPECT_EQ(LoggedEvents("level_start"), std::vector<std::string>{"level_start"});

    // The show runs on to the summary: the camera tours the four, the contestants stand on
    // their podiums by place, the rank sound plays and the level is handed over.
    ASSERT_TRUE(h.RunUntil([&] { return level.ratingShowDone; }, 30));
    h.RunFor(3);  // the last score panel counts up
    const CharacterManager& contestants = *level.characterManager;
    ASSERT_EQ(contestants.characterRatingIndex.size(), 4u);
    EXPECT_EQ(std::set<int>(contestants.characterRatingIndex.begin(),
                            contestants.characterRatingIndex.end()),
              (std::set<int>{0, 1, 2, 3}));
    const int playerPlace = static_cast<int>(std::find(contestants.characterRatingIndex.begin(),
                                                       contestants.characterRatingIndex.end(), 0) -
                                             contestants.characterRatingIndex.begin());
    EXPECT_EQ(contestants.playerRank, 3 - playerPlace);
    for (int p = 0; p < 4; ++p) {
        Character* who = contestants.Contestant(contestants.characterRatingIndex[size_t(p)]);
        ASSERT_TRUE(who);
        EXPECT_NEAR(who->transform().position().y, CharacterManager::kRatingStep * p, 1e-3);
        ASSERT_TRUE(who->score);
        EXPECT_GE(std::stoi(who->score->text), ScoreManager::kMinShownScore);
    }
    const ClipName rankSound = contestants.playerRank == 0   ? ClipName::Top1
                               : contestants.playerRank == 1 ? ClipName::Top2
                                                             : ClipName::Lose;
    EXPECT_EQ(sounds.clips, (std::vector<ClipName>{ClipName::TimeUp, rankSound}));
    EXPECT_EQ(h.log().Count("GamePlayManager: the rating show is done"), 1);
    EXPECT_FALSE(h.log().Contains(engine::LogLevel::Error, ""));
}

// [SECTION] What the show puts on screen

// A fresh profile's first level, started and played a card a round until the rating show.
void PlayToTheRatingShow(engine::testing::Harness& h) {
    BootToConsent(h);
    ASSERT_TRUE(h.RunUntil(
        [] {
            GameManager* gm = GameManager::FindInstance();
            return gm && gm->gamePlayManager && gm->gamePlayManager->fakeLoadingDone;
        },
        30));
    GamePlayManager& level = *GameManager::FindInstance()->gamePlayManager;
    ASSERT_TRUE(engine::TapNode(*Hud("Home/StartButton"), h));
    for (int round = 0; round < 6; ++round) {
        ASSERT_TRUE(h.RunUntil([&] { return level.rounds->IsRoundRunning(); }, 30));
        h.RunFor(0.6);  // the cards slide in
        ASSERT_TRUE(engine::TapNode(*Hud(engine::Str("Cards/Card_", round % 3)), h));
        ASSERT_TRUE(h.RunUntil([&] { return level.roundsPlayed == round + 1; }, 12));
    }
    ASSERT_TRUE(h.RunUntil([&] { return level.rateFashionStarted; }, 60));
}

// Where a node of the game-play screen is drawn, clipped to the canvas; empty when it is off,
// shrunk away or off the screen.
engine::Rect ShownRect(const std::string& path) {
    GameObject* node = Hud(path);
    if (!node || !node->activeInHierarchy() || node->transform().localScale.x <= 0) return {};
    const engine::Rect r = engine::WorldRect(*node);
    return {{std::max(r.min.x, 0.0f), std::max(r.min.y, 0.0f)},
            {std::min(r.max.x, engine::kCanvasWidth), std::min(r.max.y, engine::kCanvasHeight)}};
}
bool IsEmpty(const engine::Rect& r) {
    return r.max.x <= r.min.x || r.max.y <= r.min.y;
}
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return !IsEmpty(a) && !IsEmpty(b) && a.min.x < b.max.x && b.min.x < a.max.x &&
           a.min.y < b.max.y && b.min.y < a.max.y;
}

// The score board's three cards, the ranking's continue button and the result panels (their
// badges stand above them) never overlap, frame by frame from the start of the show until the
// result screen has settled: with the ranking held to its end, and with continue tapped as soon
// as it shows, which brings the result screen before the player's own points.
class ShowLayoutTest : public LevelRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ShowLayoutTest, TheScoreBoardTheContinueButtonAndTheResultPanelsNeverOverlap) {
    const bool tapContinue = GetParam();
    ASSERT_NO_FATAL_FAILURE(PlayToTheRatingShow(h));
    GamePlayManager& level = *GameManager::FindInstance()->gamePlayManager;
    const std::vector<std::string> board = {"Score/Points/Point_1", "Score/Points/Point_2",
                                            "Score/Points/Point_3", "ContinueButton"};
    const std::vector<std::string> panels = {"Win", "Win/Badge", "Lose", "Lose/Badge"};
    std::set<std::string> seen;
    bool tapped = false;
    double settledAt = -1;
    while (settledAt < 0 || h.clock().now() < settledAt) {
        ASSERT_LT(h.clock().now(), 400) << "the level never reached its result screen";
        h.Step();
        if (level.ratingShowDone && settledAt < 0) settledAt = h.clock().now() + 4;
        for (const std::string& a : board) {
            const engine::Rect ra = ShownRect(a);
            if (!IsEmpty(ra)) seen.insert(a);
            for (const std::string& b : panels) {
                const engine::Rect rb = ShownRect(b);
                if (!IsEmpty(rb)) seen.insert(b);
                EXPECT_FALSE(Overlap(ra, rb)) << a << " over " << b << " at " << h.clock().now();
            }
            if (a != "ContinueButton") {
                EXPECT_FALSE(Overlap(ra, ShownRect("ContinueButton")))
                    << a << " over the continue button at " << h.clock().now();
            }
        }
        if (tapContinue && !tapped && !IsEmpty(ShownRect("ContinueButton"))) {
            ASSERT_TRUE(engine::TapNode(*Hud("ContinueButton"), h));
            tapped = true;
        }
    }
    // Each was on screen at some moment: the check above compared what was shown.
    EXPECT_TRUE(seen.count("Score/Points/Point_1"));
    EXPECT_TRUE(seen.count("ContinueButton"));
    EXPECT_TRUE(seen.count("Win") || seen.count("Lose"));
    EXPECT_EQ(tapped, tapContinue);
    EXPECT_FALSE(h.log().Contains(engine::LogLevel::Error, ""));

    // On the podiums each contestant's plate says its place beside its score, the two winning
    // places marked by shapes of their own; the player, with no name tag yet, is "You".
    const CharacterManager& contestants = *level.characterManager;
    ASSERT_EQ(contestants.characterRatingIndex.size(), 4u);
    std::set<std::string> marks;
    for (int p = 0; p < 4; ++p) {
        const int place = 3 - p;
        SCOPED_TRACE(place);
        Character* who = contestants.Contestant(contestants.characterRatingIndex[size_t(p)]);
        ASSERT_TRUE(who && who->uiPlace && who->placeTmp && who->placeBadge);
        EXPECT_TRUE(who->uiPlace->activeInHierarchy());
        EXPECT_EQ(who->placeTmp->text, PlaceName(place));
        EXPECT_EQ(who->placeBadge->enabled(), place <= 1);
        if (place <= 1) marks.insert(who->placeBadge->sprite);
        EXPECT_TRUE(who->uiLastGame->activeInHierarchy());
    }
    EXPECT_EQ(marks.size(), 2u);
    Character* player = contestants.Contestant(0);
    ASSERT_TRUE(player->characterName && player->characterNameTmp);
    EXPECT_TRUE(player->characterName->activeInHierarchy());
    EXPECT_EQ(player->characterNameTmp->text, "You");
}

INSTANTIATE_TEST_SUITE_P(HeldOrContinued, ShowLayoutTest, ::testing::Bool());

// The camera stays clear of the arches over the runway from the start of the show until the
// result screen has settled: it looks through the last arch on the tour, passes under it to the
// ranking and back out for the summary, and a tube passing just beside the lens fills the view
// and hides the contestants. The rig rides the player's podium, so the pass back out is highest
// when the player wins, as this level's picks make it.
TEST_F(LevelRunTest, TheShowCameraKeepsClearOfTheArches) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheRatingShow(h));
    GamePlayManager& level = *GameManager::FindInstance()->gamePlayManager;
    // The arches' tubes, as the points of their meshes in the world.
    std::vector<engine::Vec3> tubes;
    for (int k = 0; k < 3; ++k) {
        GameObject* arch = GameObject::Find(engine::Str("Arch_", k));
        ASSERT_TRUE(arch) << k;
        const auto* shape = arch->GetComponent<engine::MeshRenderer>();
        ASSERT_TRUE(shape && shape->mesh);
        for (const engine::MeshVertex& v : shape->mesh->vertices())
            tubes.push_back(arch->transform().TransformPoint(v.position));
    }
    constexpr float kClearance = 0.75f;
    double settledAt = -1;
    while (settledAt < 0 || h.clock().now() < settledAt) {
        ASSERT_LT(h.clock().now(), 400) << "the level never reached its result screen";
        h.Step();
        if (level.ratingShowDone && settledAt < 0) settledAt = h.clock().now() + 4;
        const engine::Camera* camera = engine::Camera::main();
        ASSERT_TRUE(camera);
        const engine::Vec3 eye = camera->transform().position();
        float nearest = 1e9f;
        for (const engine::Vec3& p : tubes) {
            const engine::Vec3 d = eye - p;
            nearest = std::min(nearest, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
        }
        ASSERT_GE(nearest, kClearance) << "at " << h.clock().now() << " the camera stands at "
                                       << eye.x << ", " << eye.y << ", " << eye.z;
    }
    EXPECT_EQ(level.characterManager->playerRank, 0);
}

// [SECTION] Pauses that hold the level

// The real scenes on a network the test switches on and off, the ads' SDK on the harness's
// queue; FirstRound plays up to the first running round of the first level.
struct HeldLevelTest : LevelRunTest {
    bool online = true;

    void SetUp() override {
        LevelRunTest::SetUp();
        sdk::Network::SetReachability([this] {
            return online ? sdk::NetworkReachability::ReachableViaLocalAreaNetwork
                          : sdk::NetworkReachability::NotReachable;
        });
        sdk::Network::SetFetchPage([this](const std::string&) {
            auto request = std::make_shared<sdk::PageRequest>();
            request->succeeded = online;
            request->done = true;
            return request;
        });
        zelk::PrimaryMediation::SetDefaultServiceQueue(&h.workerQueue());
    }
    void TearDown() override {
        LevelRunTest::TearDown();
        sdk::Network::SetReachability({});
        sdk::Network::SetFetchPage({});
    }
    ~HeldLevelTest() override { zelk::PrimaryMediation::SetDefaultServiceQueue(nullptr); }

    // Taps start and waits for the first round; false when the level never gets there.
    GamePlayManager* FirstRound() {
        BootToConsent(h);
        auto loaded = [] {
            GameManager* gm = GameManager::FindInstance();
            return gm && gm->gamePlayManager && gm->gamePlayManager->fakeLoadingDone;
        };
        if (!h.RunUntil(loaded, 30)) return nullptr;
        return StartFirstRound();
    }
    GamePlayManager* StartFirstRound() {
        GamePlayManager* level = GameManager::FindInstance()->gamePlayManager.get();
        GameObject* start = Hud("Home/StartButton");
        if (!start || !engine::TapNode(*start, h)) return nullptr;
        if (!h.RunUntil([level] { return level->rounds->IsRoundRunning(); }, 30)) return nullptr;
        h.RunFor(0.6);  // the cards slide in
        return level;
    }

    // What moves on while the level runs.
    struct Progress {
        int roundsPlayed;
        int like;
        double gameTime;
        bool operator==(const Progress&) const = default;
    };
    static Progress Now(const GamePlayManager& level) {
        return {level.roundsPlayed, level.like, engine::Time::time};
    }
};

TEST_F(HeldLevelTest, AnOfferHoldsTheLevelThroughTheGatesChecksUntilItCloses) {
    GamePlayManager* level = FirstRound();
    ASSERT_TRUE(level);
    ASSERT_TRUE(level->ui.connectivity);
    level->results->LoadPopupReward(0);
    ASSERT_TRUE(Hud("RewardOffer")->activeInHierarchy());
    const Progress before = Now(*level);
    // The gate checks now and three times more (every 5 real seconds), each finding the network
    // and releasing only its own hold.
    level->ui.connectivity->StartCheckingInternet();
    h.RunFor(15.1);
    EXPECT_TRUE(Now(*level) == before);
    EXPECT_TRUE(level->rounds->IsRoundRunning());
    EXPECT_EQ(engine::TimeHolds::Owners(), std::vector<std::string>{"reward offer"});
    // Closed, the offer gives the clock back and the round runs out.
    ASSERT_TRUE(engine::TapNode("GamePlay/RewardOffer/CloseButton", h));
    EXPECT_FALSE(engine::TimeHolds::IsAnyHeld());
    EXPECT_TRUE(h.RunUntil([&] { return level->roundsPlayed == before.roundsPlayed + 1; }, 12));
}

TEST_F(HeldLevelTest, ATappedAdCardsRewardedAdHoldsTheLevelUntilItCloses) {
    GamePlayManager* level = FirstRound();
    ASSERT_TRUE(level);
    ASSERT_TRUE(h.RunUntil([] { return zelk::AdsManager::IsRewardedAdReady(); }, 5));
    // The first levels ask before an ad card plays its ad.
    ASSERT_TRUE(engine::TapNode("GamePlay/Cards/Card_3/AdArea", h));
    ASSERT_TRUE(engine::TapNode("GamePlay/Cards/Card_3/AdConfirm", h));
    ASSERT_TRUE(engine::FindNode("AdOverlay"));
    const Progress before = Now(*level);
    // The rewarded ad runs 15 s; the round, 9 s long, would have ended well before.
    h.RunFor(15.5);
    EXPECT_TRUE(Now(*level) == before);
    EXPECT_TRUE(level->rounds->IsRoundRunning());
    EXPECT_EQ(engine::TimeHolds::Owners(), std::vector<std::string>{"full-screen ad"});
    // Paid and closed: the card is the player's pick and the round runs out.
    GameObject* close = engine::FindNode("AdOverlay/CloseButton");
    ASSERT_TRUE(close && close->activeInHierarchy());
    ASSERT_TRUE(engine::TapNode(*close, h));
    h.Step();
    EXPECT_FALSE(engine::TimeHolds::IsAnyHeld());
    EXPECT_NE(level->rounds->tempItemScore, -1);
    EXPECT_TRUE(h.RunUntil([&] { return level->roundsPlayed == before.roundsPlayed + 1; }, 12));
}

TEST_F(HeldLevelTest, OfflineTheLoadingScreenShowsTheGateAtOnceAndPlayGoesOnOnceTheNetworkIsBack) {
    online = false;
    BootToConsent(h);
    ASSERT_TRUE(h.RunUntil(
        [] {
            GameManager* gm = GameManager::FindInstance();
            return gm && gm->gamePlayManager;
        },
        10));
    GamePlayManager* level = GameManager::FindInstance()->gamePlayManager.get();
    // On the game-play scene's first frame the gate is up, over the loading screen, and says
    // what is missing; both of its buttons can be tapped.
    h.Step();
    GameObject* gate = Hud("NoInternet");
    ASSERT_TRUE(gate && gate->activeInHierarchy());
    GameObject* loading = engine::FindNode("FakeLoading");
    ASSERT_TRUE(loading && loading->activeInHierarchy());
    EXPECT_NE(Hud("NoInternet/Text")->GetComponent<engine::Text>()->text.find("No internet"),
              std::string::npos);
    for (const char* button : {"NoInternet/CheckAgainButton", "NoInternet/RetryButton"}) {
        SCOPED_TRACE(button);
        EXPECT_TRUE(engine::IsTappable(*Hud(button)));
    }
    // Retrying while still offline keeps the gate; the loading screen waits.
    ASSERT_TRUE(engine::TapNode("GamePlay/NoInternet/CheckAgainButton", h));
    h.RunFor(6);
    EXPECT_TRUE(gate->activeInHierarchy());
    EXPECT_FALSE(level->hadInternet);
    EXPECT_FALSE(level->fakeLoadingDone);
    // The network is back: a retry opens the gate at once and the level plays on.
    online = true;
    ASSERT_TRUE(engine::TapNode("GamePlay/NoInternet/CheckAgainButton", h));
    EXPECT_FALSE(gate->activeInHierarchy());
    EXPECT_FALSE(engine::TimeHolds::IsAnyHeld());
    ASSERT_TRUE(h.RunUntil([level] { return level->fakeLoadingDone; }, 10));
    ASSERT_TRUE(StartFirstRound());
    EXPECT_TRUE(h.RunUntil([&] { return level->roundsPlayed == 1; }, 12));
}

}  // namespace
