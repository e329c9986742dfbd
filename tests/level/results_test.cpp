// What a finished level pays and unlocks, on a level controller with the shipped game-play
// interface: the rubies of each place and their flight into the wallet, the summary of a won
// and a lost level, the map progress and the next map, the topic progress and the reward offer's
// claims.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "characters/player.h"
#include "engine/core/str.h"
#include "engine/core/time.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "level/character_manager.h"
#include "level/game_play_manager.h"
#include "level/level_results.h"
#include "level/score_manager.h"
#include "level_test_support.h"
#include "records/catalogue.h"
#include "records/catalogue_loader.h"
#include "records/game_events.h"
#include "records/user_data.h"
#include "sdk/analytics/analytics.h"
#include "sdk/attribution/attribution.h"
#include "test_flow.h"
#include "ui/game_play_interface.h"
#include "ui/game_play_sound.h"
#include "ui/reward_offer.h"
#include "ui/sound_manager.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/services/game_settings.h"
#include "zelk/services/main_thread_dispatcher.h"

using engine::GameObject;

namespace {

// Three topics, unlocked in the order 3, 1, 2, and three maps.
TopicData SmallTopics() {
    TopicData data;
    for (const char* name : {"Party", "Beach", "Gala"}) {
        Topic topic;
        topic.topicName = name;
        topic.topicID = static_cast<int>(data.topics.size());
        topic.topicImage = engine::Str("Sprites/Topics/", name, ".png");
        data.topics.push_back(topic);
    }
    data.unlockTopic = {3, 1, 2};
    for (const char* city : {"Paris", "Rome", "Oslo"}) {
        MapData map;
        map.name = city;
        data.topicInMap.push_back(map);
    }
    return data;
}

struct ResultsTest : ::testing::Test {
    engine::testing::Harness h;
    UserData profile;
    TopicData topics = SmallTopics();
    GamePlayManager* level = nullptr;
    GamePlayInterface ui;
    CharacterManager* contestants = nullptr;
    ScoreManager* scores = nullptr;
    TestFlow* flow = nullptr;
    GameObject* root = nullptr;
    std::vector<ClipName> sounds;
    int soundListener = 0;

    void SetUp() override {
        sdk::Analytics::Recorder().Clear();
        sdk::Attribution::Recorder().Clear();
        zelk::GameSettings::ResetInstance();
        zelk::GameSettings::Instance().open_map_require = {0, 100, 200};
        h.Boot([this](engine::Scene&) {
            GameObject* canvas = GameObject::Create("Canvas");
            canvas->AddComponent<engine::Canvas>();
            root = engine::LoadLayout("Layouts/GamePlay.json", &canvas->transform());
            flow = GameObject::Create("Flow")->AddComponent<TestFlow>();
            flow->Use(profile);
            level = GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
            ui = BuildGamePlayInterface(root);
            contestants = GameObject::Create("CharacterManager")->AddComponent<CharacterManager>();
            scores = GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
            level->gamePlaySound =
                GameObject::Create("GamePlaySound")->AddComponent<GamePlaySound>();
            // Rewards of ads are paid on the main thread's queue.
            GameObject::Create("Dispatcher")->AddComponent<zelk::MainThreadDispatcher>();
        });
        ASSERT_TRUE(root);
        AddLevelParts(*level);
        ui.GetData(profile, *flow, *level, level->results.get());
        level->ReceiveData(profile, *flow);
        level->gameSettings = &zelk::GameSettings::Instance();
        level->topicData = &topics;
        level->topic = &topics.topics[0];
        level->ui = ui;
        level->characterManager = contestants;
        level->scoreManager = scores;
        level->results->rubyTemplate = &Node("RubyFlight/Ruby");
        level->results->spawnPos = &Node("RubyFlight/Spawn");
        level->results->walletPos = &Node("Ruby/Icon");
        soundListener = SoundManager::OnPlaySound.Add([this](ClipName c) { sounds.push_back(c); });
        h.Step();
    }

    void TearDown() override {
        SoundManager::OnPlaySound.Remove(soundListener);
        sdk::Analytics::Flush();
        zelk::GameSettings::ResetInstance();
        engine::Time::timeScale = 1;
    }

    GameObject& Node(const std::string& path) {
        engine::Transform* t = root->transform().Find(path);
        EXPECT_TRUE(t) << path;
        return t ? t->gameObject() : *root;
    }
    std::string TextAt(const std::string& path) {
        auto* text = Node(path).GetComponent<engine::Text>();
        return text ? text->text : "<no text>";
    }
    bool Shown(const std::string& path) {
        GameObject& node = Node(path);
        return node.activeInHierarchy() && node.transform().localScale.x > 0.5f;
    }
    static std::vector<sdk::AnalyticsEvent> Events(const std::string& name) {
        std::vector<sdk::AnalyticsEvent> found;
        for (const auto& e : sdk::Analytics::Recorder().events())
            if (e.name == name) found.push_back(e);
        return found;
    }
    static std::string Param(const sdk::AnalyticsEvent& e, const std::string& name) {
        for (const auto& p : e.parameters) {
            if (p.name != name) continue;
            if (auto* s = std::get_if<std::string>(&p.value)) return *s;
            if (auto* d = std::get_if<double>(&p.value)) return engine::Str(*d);
            return engine::Str(std::get<int64_t>(p.value));
        }
        return "<none>";
    }

    // The level ends with the player in place `rank` (0 first) and `stars` on its panel.
    void Place(int rank, int stars) {
        contestants->playerRank = rank;
        contestants->playerIsWinner = rank <= 1;
        scores->score = stars;
        scores->playerScore = stars;
        scores->characterScore[0].score = stars;
    }

    // Rewarded ads pay at once.
    static void RewardedAdsPayAtOnce() {
        zelk::GameSettings::Instance().remove_ads_rewarded = true;
        zelk::AdsManager::ActiveRemoveAdsPack();
    }
};

TEST_F(ResultsTest, RubiesOfAPlaceFlyToTheWalletPieceByPiece) {
    struct Case {
        int rank, bonus;
        bool doubled;
        int paid, pieces;
        float piece;
    };
    const Case cases[] = {
        {0, 1, false, 210, 10, 21},
        {3, 3, false, 130, 10, 13},
        {0, 1, true, 420, 15, 28},
        {1, 0, false, 150, 10, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paid);
        profile.currentRuby = 5;
        flow->saves = 0;
        sounds.clear();
        sdk::Analytics::Recorder().Clear();
        level->results->sessionRuby = LevelResults::GetExactlyRubyReward(c.rank, c.bonus);
        c.doubled ? level->results->GetRubyReward() : level->results->GetRuby();
        ASSERT_EQ(level->results->rubiesInFlight, c.pieces);
        // The payment is on record before anything flies.
        EXPECT_EQ(profile.rubyInFlight, static_cast<float>(c.paid));
        EXPECT_EQ(flow->saves, 1);

        // Every landing moves the counter on by one piece; the last one thrown is the fastest,
        // so it lands first. The profile keeps the payment in flight until the last piece.
        std::vector<double> steps;
        double firstLanding = -1, start = h.clock().now();
        game_events::Subscription landings =
            game_events::Subscribe<CurrencyChanged>([&](const CurrencyChanged& e) {
                if (e.change == 0) return;
                steps.push_back(e.change);
                if (firstLanding < 0) firstLanding = h.clock().now() - start;
            });
        while (level->results->rubiesInFlight > 0 && h.clock().now() - start < 3) {
            h.Step();
            if (level->results->rubiesInFlight > 0) {
                EXPECT_EQ(profile.currentRuby, 5);
            }
        }
        ASSERT_EQ(level->results->rubiesInFlight, 0);
        EXPECT_EQ(steps, std::vector<double>(size_t(c.pieces), c.piece));
        EXPECT_EQ(profile.currentRuby, 5.0f + static_cast<float>(c.paid));
        const double fastest = 2 * (0.75 - (c.pieces - 1) / 25.0);
        EXPECT_NEAR(firstLanding, fastest, 0.05);
        EXPECT_EQ(profile.rubyInFlight, 0);
        EXPECT_EQ(flow->saves, 2);  // once more as the last piece lands
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), ClipName::AddRuby), c.pieces);
        EXPECT_EQ(TextAt("Ruby/Text"), engine::Str(5 + c.paid));
        h.Step();  // the landed rubies are gone
        EXPECT_EQ(Node("RubyFlight/Spawn").transform().childCount(), 0);

        auto earned = Events("earn_virtual_currency");
        ASSERT_EQ(earned.size(), 1u);
        EXPECT_EQ(Param(earned[0], "value"), engine::Str(c.paid));
        EXPECT_EQ(Param(earned[0], "source"),
                  c.doubled ? "levelCompletedRewardAds" : "levelCompleted");
        EXPECT_EQ(Events("ads_xGold").size(), c.doubled ? 1u : 0u);
    }
    EXPECT_EQ(LevelResults::GetExactlyRubyReward(4, 1), 0);
    EXPECT_EQ(LevelResults::GetExactlyRubyReward(-1, 1), 0);
}

TEST_F(ResultsTest, RubiesStillFlyingWhenTheSceneGoesAreInTheWallet) {
    level->results->sessionRuby = 210;
    level->results->GetRuby();
    h.RunFor(0.5);  // the fastest pieces have landed, most are on their way
    ASSERT_GT(level->results->rubiesInFlight, 0);
    ASSERT_LT(profile.currentRuby, 210);
    engine::DestroyImmediate(&level->gameObject());
    EXPECT_EQ(profile.currentRuby, 210);
}

// The place's rubies are on record from the summary on: a stop on the result screen keeps them,
// the collect or the doubling bonus adds only what is beyond them, and they are paid once.
TEST_F(ResultsTest, ThePlacesRubiesAreOnRecordFromTheSummaryOn) {
    struct Case {
        const char* what;
        int collect;  // 0 none (the scene goes), 1 plain, 2 doubled
        float wallet;
    };
    const Case cases[] = {
        {"the scene goes first", 0, 210}, {"collected", 1, 210}, {"doubled", 2, 420}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        profile.currentRuby = 0;
        profile.rubyInFlight = 0;
        level->ratingShowDone = false;
        Place(0, 12);
        const int saves = flow->saves;
        level->results->SummaryGamePlaySession();
        EXPECT_EQ(profile.rubyInFlight, 210);
        EXPECT_EQ(profile.currentRuby, 0);
        EXPECT_GT(flow->saves, saves) << "the summary's save keeps them";
        if (c.collect == 1) level->results->GetRuby();
        if (c.collect == 2) level->results->GetRubyReward();
        EXPECT_EQ(profile.rubyInFlight, c.collect == 2 ? 420 : 210);
        h.RunFor(2);
        if (c.collect == 0) level->results->OnDestroy();
        EXPECT_EQ(profile.currentRuby, c.wallet);
        EXPECT_EQ(profile.rubyInFlight, 0);
        Node("Win").SetActive(false);
    }
}

TEST_F(ResultsTest, AFirstPlayWonEndsWithTheWinScreenAndPlayTwo) {
    profile.playTime = 1;
    profile.bonusRubyCost = 1;
    profile.achievementPlayTimeStates[0] = 4;
    Place(0, 17);
    level->startGameTime = engine::WallClock::Now().AddSeconds(-61.5);
    level->results->SummaryGamePlaySession();

    EXPECT_EQ(profile.playTime, 2);
    EXPECT_TRUE(profile.showSuggestCustom);
    EXPECT_EQ(profile.achievementPlayTimeStates[0], 5);
    EXPECT_EQ(level->results->sessionRuby, 210);
    EXPECT_EQ(profile.newStar, 17);
    EXPECT_EQ(profile.playWinTime, 1);
    EXPECT_EQ(Events("checkpoint_01_09").size(), 1u);
    auto complete = Events("level_complete");
    ASSERT_EQ(complete.size(), 1u);
    EXPECT_EQ(Param(complete[0], "level"), "Party");
    EXPECT_NEAR(std::stod(Param(complete[0], "timeplayed")), 61.5, 0.01);
    const auto attribution = sdk::Attribution::Recorder().events();
    EXPECT_EQ(std::count(attribution.begin(), attribution.end(), "af_level_achieved"), 1);
    EXPECT_TRUE(Events("level_fail").empty());

    EXPECT_TRUE(Shown("Win"));
    EXPECT_EQ(TextAt("Win/Stars/Text"), "17");
    EXPECT_EQ(TextAt("Win/Rubies/Text"), "+210");
    EXPECT_FALSE(Shown("Lose"));
    // The summary runs once.
    level->results->SummaryGamePlaySession();
    EXPECT_EQ(profile.playTime, 2);
}

// The result screen says the place and what it means: the first two win, the others do not.
// The stars are the player's shown total, whatever total the rating show split last.
TEST_F(ResultsTest, TheResultTitleNamesThePlaceAndWhetherItWins) {
    const struct {
        int rank;
        const char* panel;
        const char* title;
    } cases[] = {
        {0, "Win", "1st place — you win!"},
        {1, "Win", "2nd place — you win!"},
        {2, "Lose", "3rd place — so close!"},
        {3, "Lose", "4th place — so close!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rank);
        level->ratingShowDone = false;
        Node("Win").SetActive(false);
        Node("Lose").SetActive(false);
        const int stars = profile.newStar;
        Place(c.rank, 2);
        scores->score = 11;  // a bot's total, split after the player's
        level->results->SummaryGamePlaySession();
        EXPECT_TRUE(Shown(c.panel));
        EXPECT_EQ(TextAt(std::string(c.panel) + "/Title"), c.title);
        EXPECT_EQ(profile.newStar - stars, ScoreManager::kMinShownScore);
    }
}

TEST_F(ResultsTest, TheBonusButtonsTakeTurnsFromWinToWin) {
    profile.playTime = 5;
    Place(1, 9);
    std::vector<int> shown;
    for (int win = 0; win < 3; ++win) {
        level->ratingShowDone = false;
        Node("Win/BonusButton_0").SetActive(false);
        Node("Win/BonusButton_1").SetActive(false);
        level->results->SummaryGamePlaySession();
        shown.push_back(Node("Win/BonusButton_0").activeSelf() ? 0 : 1);
        EXPECT_NE(Node("Win/BonusButton_0").activeSelf(), Node("Win/BonusButton_1").activeSelf());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(profile.playWinTime, 3);
    EXPECT_EQ(profile.newStar, 27);
}

TEST_F(ResultsTest, ALostLevelAddsStarsAndReplaysInTheQueenEvent) {
    profile.playTime = 7;
    profile.logPlaytimeCheckPoint = 12;
    profile.openTopicProgress = 2;
    profile.currentMap = 2;
    profile.maxLike = 80;
    profile.bonusRubyCost = 3;
    level->like = 500;
    Place(3, 4);
    level->results->StartRoutine(level->results->ShowResults());
    EXPECT_EQ(Events("checkpoint_01_23").size(), 1u);
    EXPECT_EQ(profile.newStar, 4);
    EXPECT_EQ(profile.playWinTime, 0);
    ASSERT_EQ(Events("level_fail").size(), 1u);
    EXPECT_TRUE(Shown("Lose"));
    EXPECT_FALSE(Shown("Win"));
    EXPECT_EQ(TextAt("Lose/Rubies/Text"), "+130");

    ASSERT_TRUE(engine::TapNode(Node("Lose/ReplayButton"), h));
    h.RunFor(1.9);
    EXPECT_TRUE(flow->scenes.empty());
    h.RunFor(0.3);
    EXPECT_EQ(flow->scenes, std::vector<int>{kQueenEventScene});
    EXPECT_EQ(profile.currentRuby, 130);
    EXPECT_EQ(profile.openTopicProgress, 2);
    EXPECT_EQ(profile.currentMap, 2);
    EXPECT_EQ(profile.maxLike, 80);
}

TEST_F(ResultsTest, LikesAgainstTheMapRequirement) {
    struct Case {
        int like, require, map;
        bool unlocks;
        int mapAfter, requireAfter;
        std::string barCity;
        // The bar's words while it fills, and once the new map's popup has closed.
        std::string barWords, wordsAfter;
    };
    // open_map_require is {0, 100, 200}: three maps.
    const Case cases[] = {
        // short by one: the bar works toward map 2
        {99, 100, 1, false, 1, 100, "Rome", "NEXT CITY: 99 / 100 LIKES", ""},
        // equal to the requirement: map 2, and the bar starts over toward map 3
        {100, 100, 1, true, 2, 200, "Rome", "NEXT CITY: 100 / 100 LIKES", "NEXT CITY: 200 LIKES"},
        // the last map: its requirement stands, and no city is left
        {250, 200, 2, true, 3, 200, "Oslo", "NEXT CITY: 250 / 200 LIKES",
         "ALL CITIES OPEN: 250 LIKES"},
        // all maps open: 10000 and map entry 0
        {900, 200, 3, false, 3, 200, "Paris", "ALL CITIES OPEN: 900 LIKES", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.like);
        profile.justUnlockMap = false;
        profile.requiredUnlockNewMap = c.require;
        profile.currentMap = c.map;
        profile.maxLike = 150;
        level->like = c.like;
        engine::RoutineHandle step = level->results->StartRoutine(level->results->CompareLike());
        EXPECT_EQ(profile.currentMap, c.mapAfter);
        EXPECT_EQ(profile.requiredUnlockNewMap, c.requireAfter);
        EXPECT_EQ(profile.justUnlockMap, c.unlocks);
        EXPECT_EQ(profile.maxLike, std::max(150, c.like));

        // The bar fills, then the new map's popup or straight on.
        ASSERT_TRUE(h.RunUntil([&] { return Shown("NextMap"); }, 2));
        EXPECT_TRUE(h.RunUntil([&] { return TextAt("NextMap/Label") == c.barWords; }, 2))
            << TextAt("NextMap/Label");
        if (c.unlocks) {
            ASSERT_TRUE(h.RunUntil([&] { return Node("NewMapPopup").activeInHierarchy(); }, 5));
            EXPECT_EQ(TextAt("NewMapPopup/Text"), "unlock " + c.barCity);
            EXPECT_GE(Node("NextMap/Fill").GetComponent<engine::Image>()->fillAmount(), 1);
            h.RunFor(1);
            EXPECT_TRUE(step.IsValid()) << "the step waits for the popup to close";
            ASSERT_TRUE(engine::TapNode(Node("NewMapPopup/CloseButton"), h));
            // The bar names the next target, empty, rather than staying full.
            EXPECT_EQ(TextAt("NextMap/Label"), c.wordsAfter);
            if (c.mapAfter < 3) {
                EXPECT_EQ(Node("NextMap/Fill").GetComponent<engine::Image>()->fillAmount(), 0);
            }
        }
        ASSERT_TRUE(h.RunUntil([&] { return !step.IsValid(); }, 5));
    }
}

// The home screen's map ruler counts down from the likes the next map asks for, whatever the
// map; only once every map is open does it show the fixed target of 10000.
TEST_F(ResultsTest, TheMapRulerShowsTheNextMapsRealTarget) {
    zelk::GameSettings& settings = zelk::GameSettings::Instance();
    settings.open_map_require = {0, 60, 120, 200, 300, 420};
    struct Case {
        int map, require;
        int marks;           // ruler marks made: the target over its step
        std::string second;  // the label of the second mark from the bottom
    };
    const Case cases[] = {
        {1, 60, 1, ""},     {3, 200, 4, "150"},   {4, 300, 6, "250"},
        {5, 420, 8, "370"}, {6, 420, 20, "9500"},  // every map open
    };
    engine::Transform& marks = Node("MapProgress/Marks").transform();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        profile.currentMap = c.map;
        profile.requiredUnlockNewMap = c.require;
        const int before = marks.childCount();
        level->GetData(profile, *flow, settings, 3, 3, true);
        ASSERT_EQ(marks.childCount() - before, c.marks);
        if (c.marks > 1) {
            EXPECT_EQ(marks.GetChild(before + 1)
                          ->GetChild(1)
                          ->gameObject()
                          .GetComponent<engine::Text>()
                          ->text,
                      c.second);
        }
    }
}

// A won level's end, top to bottom: the win screen, the collect and its rubies, the map bar
// with the new map's popup and its sound, the topic card, and the scene the player picks. The
// payout reports its rubies once.
TEST_F(ResultsTest, AWonLevelsResultsLeadFromTheWinScreenToTheNextScene) {
    profile.requiredUnlockNewMap = 100;
    level->like = 120;
    Place(0, 12);
    sounds.clear();
    level->results->StartRoutine(level->results->ShowResults());
    ASSERT_TRUE(Shown("Win"));
    ASSERT_TRUE(h.RunUntil([&] { return engine::IsTappable(Node("Win/CollectButton")); }, 4));
    const int savesBefore = flow->saves;
    sdk::Analytics::Recorder().Clear();
    ASSERT_TRUE(engine::TapNode(Node("Win/CollectButton"), h));
    EXPECT_FALSE(Shown("Win"));
    ASSERT_TRUE(h.RunUntil([&] { return level->results->rubiesInFlight == 0; }, 3));
    // The rubies were on record from the summary: the collect saves once, as they land, and
    // the new map once.
    EXPECT_EQ(flow->saves - savesBefore, 2);
    EXPECT_EQ(Events("earn_virtual_currency").size(), 1u);
    EXPECT_EQ(profile.currentRuby, 210);

    ASSERT_TRUE(h.RunUntil([&] { return Node("NewMapPopup").activeInHierarchy(); }, 6));
    EXPECT_EQ(profile.currentMap, 2);
    EXPECT_FALSE(level->results->showUIDone);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), ClipName::UnlockNewMap), 0);
    ASSERT_TRUE(engine::TapNode(Node("NewMapPopup/CloseButton"), h));
    EXPECT_TRUE(level->results->showUIDone);
    h.Step();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), ClipName::UnlockNewMap), 1);
    EXPECT_EQ(profile.openTopicProgress, 1);

    ASSERT_TRUE(h.RunUntil([&] { return Shown("NextTopic"); }, 3));
    EXPECT_TRUE(flow->scenes.empty());
    ASSERT_TRUE(engine::TapNode(Node("NextTopic/HomeButton"), h));
    EXPECT_EQ(flow->scenes, std::vector<int>{kGamePlayScene});
}

TEST_F(ResultsTest, EveryFifthWinUnlocksTheNextTopicOfTheSequence) {
    std::vector<int> percents;
    for (int win = 0; win < 15; ++win) {
        SCOPED_TRACE(win);
        const int before = profile.openTopicProgress;
        level->results->SummaryGamePlaySessionDone();
        ASSERT_TRUE(h.RunUntil([&] { return Shown("NextTopic"); }, 3));
        h.RunFor(1.5);  // the bar fills
        percents.push_back(std::stoi(TextAt("NextTopic/Progress/Text")));
        if (before == 4) {
            EXPECT_EQ(profile.openTopicProgress, 0);
            EXPECT_TRUE(profile.youJustUnlockTopic);
            EXPECT_EQ(TextAt("NextTopic/Name"),
                      topics.topics[size_t(profile.topicUnlockList.back())].topicName);
            profile.youJustUnlockTopic = false;
        } else {
            EXPECT_EQ(profile.openTopicProgress, before + 1);
        }
        Node("NextTopic").transform().localScale = {0, 0, 0};
    }
    EXPECT_EQ(percents,
              (std::vector<int>{20, 40, 60, 80, 100, 20, 40, 60, 80, 100, 20, 40, 60, 80, 100}));
    // Topics 3, 1 and 2 in unlock order, the last entry included.
    EXPECT_EQ(profile.topicUnlockList, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(profile.topicUnlockIndex, 3);
    EXPECT_TRUE(flow->scenes.empty());

    // With every entry unlocked the fifth win goes to the queen event instead.
    for (int win = 0; win < 5; ++win)
        level->results->SummaryGamePlaySessionDone();
    // The end of the topics is news, not an error.
    EXPECT_TRUE(h.log().Contains(engine::LogLevel::Info, "Unlock All Topic!"));
    EXPECT_FALSE(h.log().Contains(engine::LogLevel::Error, "Unlock All Topic!"));
    EXPECT_EQ(flow->scenes, std::vector<int>{kQueenEventScene});
    EXPECT_EQ(profile.topicUnlockList.size(), 3u);
}

TEST_F(ResultsTest, AClaimGrantsExactlyTheItemOnTheCard) {
    auto models = std::make_shared<const AllModelData>(LoadAllModelData());
    auto customize = std::make_shared<const CustomizeData>(LoadCustomizeData());
    ASSERT_FALSE(models->modelData.empty());
    level->allModelData = models;
    level->customizeData = customize;
    RewardedAdsPayAtOnce();
    for (int card = 0; card < 3; ++card) {
        SCOPED_TRACE(card);
        level->results->LoadPopupReward(0);
        EXPECT_EQ(engine::Time::timeScale, 0);
        const std::string cards[] = {"RewardOffer/Cards/Model", "RewardOffer/Cards/Effect",
                                     "RewardOffer/Cards/Anim"};
        const std::string picture =
            Node(cards[card] + "/Frame/Picture").GetComponent<engine::Image>()->sprite;
        const int model = ui.rewardOffer->tempModelItemIndex,
                  effect = ui.rewardOffer->tempEffectItemIndex,
                  effectType = ui.rewardOffer->tempEffectType,
                  walk = ui.rewardOffer->tempAnimItemIndex;
        ASSERT_TRUE(engine::TapNode(Node(cards[card] + "/ClaimButton"), h));
        h.RunFor(0.1);
        EXPECT_EQ(engine::Time::timeScale, 1);
        if (card == 0) {
            EXPECT_EQ(profile.activeModel[size_t(model)], 1);
            EXPECT_EQ(profile.currentModel, model);
            EXPECT_EQ(picture, FindModel(*models, model)->modelUiImg);
        } else if (card == 1) {
            const auto type = static_cast<EffectType>(effectType);
            const std::vector<int>& owned = type == EffectType::Foot    ? profile.activeEffectFoot
                                            : type == EffectType::Blink ? profile.activeEffectBlink
                                                                        : profile.activeEffectBody;
            EXPECT_EQ(owned[size_t(effect)], 1);
            const int current = type == EffectType::Foot    ? profile.currentEffectFoot
                                : type == EffectType::Blink ? profile.currentEffectBlink
                                                            : profile.currentEffectBody;
            EXPECT_EQ(current, effect);
            const auto shown =
                std::find_if(customize->effectItems.begin(), customize->effectItems.end(),
                             [&](const EffectItem& e) { return e.effectImg == picture; });
            ASSERT_NE(shown, customize->effectItems.end());
            EXPECT_EQ(shown->effectID, effect);
            EXPECT_EQ(static_cast<int>(shown->effectType), effectType);
        } else {
            EXPECT_EQ(profile.walkAnimState[size_t(walk)], 1);
            EXPECT_EQ(profile.currentWalkAnim, walk);
            EXPECT_EQ(picture, customize->walkItems[size_t(walk)].walkItemImg);
        }
    }
    // A claim the catalogues cannot hold grants nothing.
    const UserData before = profile;
    level->results->UICallClaimWinReward(0, 9999, 0, 0);
    level->results->UICallClaimWinReward(1, 2, 7, 0);
    h.RunFor(0.1);
    EXPECT_EQ(profile.activeModel, before.activeModel);
    EXPECT_EQ(profile.currentModel, before.currentModel);
}

}  // namespace
