// The rating show on a level controller with its contestants, score table, camera rig and
// runway podiums: the timeline by characterShowTime, the continue button, the shown totals, the
// places on the podiums and the sounds of the show.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "characters/bot.h"
#include "characters/player.h"
#include "engine/anim/anim.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "level/character_manager.h"
#include "level/game_play_manager.h"
#include "level/map_manager.h"
#include "level/rating_show.h"
#include "level/score_manager.h"
#include "level_test_support.h"
#include "records/catalogue.h"
#include "records/user_data.h"
#include "ui/game_play_sound.h"
#include "ui/sound_manager.h"

using engine::GameObject;

namespace {

// One frame of the harness, the tolerance of every time below.
constexpr double kFrame = 1.0 / 60.0;

// A body controller with only the two triggers the ranking pulls.
std::shared_ptr<engine::AnimatorController> RankingController() {
    std::string error;
    auto controller = engine::AnimatorController::Parse(
        R"({"name": "Body", "parameters": [{"name": "WinTrigger", "type": "trigger"},
                                           {"name": "LoseTrigger", "type": "trigger"}],
            "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})",
        &error);
    EXPECT_TRUE(controller) << error;
    return controller;
}

struct RatingShowTest : ::testing::Test {
    engine::testing::Harness h;
    UserData profile;
    GamePlayManager* level = nullptr;
    CharacterManager* contestants = nullptr;
    ScoreManager* scores = nullptr;
    MapManager* runway = nullptr;
    GameObject* rig = nullptr;
    std::vector<Character*> figures;  // 0 the player, 1 to 3 the bots
    std::vector<std::pair<double, ClipName>> sounds;
    int soundListener = 0;
    double showStart = 0;

    void SetUp() override {
        Build();
        soundListener = SoundManager::OnPlaySound.Add(
            [this](ClipName clip) { sounds.emplace_back(h.clock().now() - showStart, clip); });
    }

    void TearDown() override { SoundManager::OnPlaySound.Remove(soundListener); }

    // A fresh scene with a new level, for each case of a table.
    void Build() {
        figures.clear();
        sounds.clear();
        h.Boot([this](engine::Scene&) {
            level = GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
            AddLevelParts(*level);
            level->userData = &profile;
            level->gamePlaySound =
                GameObject::Create("GamePlaySound")->AddComponent<GamePlaySound>();
            contestants = GameObject::Create("CharacterManager")->AddComponent<CharacterManager>();
            level->characterManager = contestants;
            scores = GameObject::Create("ScoreManager")->AddComponent<ScoreManager>();
            level->scoreManager = scores;
            runway = GameObject::Create("MapManager")->AddComponent<MapManager>();
            runway->gamePlay = level;
            level->mapManager = runway;

            // The rig as the player's opening move leaves it: ahead of the player, turned back.
            rig = GameObject::Create("CameraRig");
            rig->transform().localPosition = {0.098f, 0, 4};
            rig->transform().SetLocalEulerAngles({0, 194.6f, 0});
            level->_playerCamera = rig;

            auto controller = RankingController();
            const float lanes[] = {-0.8f, -2.4f, 0.8f, 2.4f};
            for (int k = 0; k < 4; ++k) {
                Character* figure =
                    k == 0 ? static_cast<Character*>(
                                 level_test::MakeContestant<Player>("Player", lanes[k], 35))
                           : level_test::MakeContestant<Bot>("Bot", lanes[k], 35);
                figure->anim = figure->gameObject().AddComponent<engine::Animator>();
                figure->anim->SetController(controller);
                figure->score = GameObject::Create("Score")->AddComponent<engine::Text>();
                figures.push_back(figure);
                level->characters.push_back(figure);

                // The podium of the lane, and the look of rank position k.
                GameObject* podium = GameObject::Create("Podium");
                podium->transform().localPosition = {lanes[k], 0, 37};
                podium->AddComponent<engine::MeshRenderer>();
                runway->rankingPodium[size_t(k)] = podium;
                auto* look = GameObject::Create("RankMesh")->AddComponent<engine::MeshRenderer>();
                look->mesh = engine::Mesh::Box({1, 0.1f + 0.25f * float(k), 1});
                runway->rankingPodiumMesh[size_t(k)] = look;
            }
            contestants->GetPlayer(*static_cast<Player*>(figures[0]), rig, level);
            for (int k = 1; k < 4; ++k)
                contestants->GetBot(*static_cast<Bot*>(figures[size_t(k)]));
        });
    }

    // The player's running total and the bots' own totals.
    void Scores(int player, int bot1, int bot2, int bot3) {
        scores->characterScore[0].score = player;
        scores->playerScore = player;
        const int bots[] = {bot1, bot2, bot3};
        for (int k = 1; k < 4; ++k)
            static_cast<Bot*>(figures[size_t(k)])->botAutoCalScore = bots[k - 1];
    }

    void StartShow() {
        showStart = h.clock().now();
        level->ratingShow->RateFashionEvent();
    }
    double ShowTime() { return h.clock().now() - showStart; }

    // The show time at which `done` first holds, frame by frame; -1 when it never does.
    double When(const std::function<bool()>& done, double timeout = 40) {
        return h.RunUntil(done, timeout) ? ShowTime() : -1;
    }

    double Height(int who) const { return figures[size_t(who)]->transform().position().y; }
    bool Won(int who) const { return figures[size_t(who)]->anim->GetBool("WinTrigger"); }
    bool Lost(int who) const { return figures[size_t(who)]->anim->GetBool("LoseTrigger"); }
    const engine::Mesh* PodiumLook(int who) const {
        return runway->rankingPodium[size_t(who)]->GetComponent<engine::MeshRenderer>()->mesh.get();
    }
    const engine::Mesh* RankLook(int position) const {
        return runway->rankingPodiumMesh[size_t(position)]->mesh.get();
    }
};

bool Near(float value, float target) {
    return std::abs(value - target) < 1e-4f;
}

TEST_F(RatingShowTest, TheTimelineFollowsTheShowTimePerContestant) {
    for (float s : {1.0f, 2.5f}) {
        SCOPED_TRACE(s);
        Build();
        level->ratingShow->characterShowTime = s;
        // Four different totals, so the score table tells whose points were split last.
        const int totals[] = {12, 5, 20, 9};
        Scores(totals[0], totals[1], totals[2], totals[3]);
        std::vector<std::pair<int, double>> framed;  // the scene's camera steps, with their time
        level->ratingShow->frameRatingShow = [&](int step) {
            framed.emplace_back(step, ShowTime());
        };
        StartShow();
        engine::Transform& t = rig->transform();

        // The rig's stops in order: contestants 3, 2, 1, the player, then the ranking pose;
        // each contestant's points come 3.5 s after the rig reaches it; the table is sorted on
        // its own clock.
        std::map<std::string, double> at;
        std::vector<std::pair<std::string, std::function<bool()>>> marks = {
            // Each stop counts once the one before it was made: the first move passes the
            // others' places on its way.
            {"reach 3", [&] { return Near(t.localPosition.x, -3); }},
            {"reach 2", [&] { return at.count("reach 3") && Near(t.localPosition.x, -2); }},
            {"reach 1", [&] { return at.count("reach 2") && Near(t.localPosition.x, -1); }},
            {"reach 0", [&] { return at.count("reach 1") && Near(t.localPosition.x, 0); }},
            {"step 2",
             [&] {
                 return at.count("reach 0") && Near(t.localPosition.x, -1.5f) &&
                        Near(t.localPosition.z, 3);
             }},
            {"sorted", [&] { return contestants->characterRatingIndex.size() == 4; }},
            {"summary", [&] { return level->ratingShowDone; }},
        };
        for (int k = 0; k < 4; ++k)
            marks.push_back({"points " + std::to_string(k),
                             [this, k, &totals] { return scores->score == totals[k]; }});
        while (at.size() < marks.size() && ShowTime() < 40) {
            h.Step();
            for (auto& [name, holds] : marks) {
                if (!at.count(name) && holds()) at[name] = ShowTime();
            }
        }
        const std::map<std::string, double> expected = {
            {"reach 3", 2},
            {"reach 2", 2.5 + s},
            {"reach 1", 3 + 2 * s},
            {"reach 0", 3.5 + 3 * s},
            {"step 2", 4 + 4 * s},
            {"sorted", 4 * s},
            {"summary", 4 + 4 * s + 3.5},
            {"points 3", 2 + 3.5},
            {"points 2", 2.5 + s + 3.5},
            {"points 1", 3 + 2 * s + 3.5},
            {"points 0", 3.5 + 3 * s + 3.5},
        };
        for (const auto& [name, time] : expected) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(at.count(name));
            EXPECT_NEAR(at[name], time, 2 * kFrame);
        }
        EXPECT_LT(at["sorted"], at["step 2"]);
        // The scene reframes its camera as the tour begins and as the rig closes in.
        ASSERT_EQ(framed.size(), 2u);
        EXPECT_EQ(framed[0], std::make_pair(1, 0.0));
        EXPECT_EQ(framed[1].first, 3);
        EXPECT_NEAR(framed[1].second, 4 + 4 * s + 3, 2 * kFrame);
        // The tour turned the rig square to the runway and kept it at the tour's height.
        EXPECT_NEAR(t.localEulerAngles().y, 180, 1e-2);
        EXPECT_NEAR(t.localPosition.y, RatingShow::kTourHeight, 1e-4);
        EXPECT_NEAR(t.localPosition.z, 2, 1e-4);
        // Time-up at the start; the rank sound (the player is second here) at the ranking.
        ASSERT_EQ(sounds.size(), 2u);
        EXPECT_EQ(sounds[0].second, ClipName::TimeUp);
        EXPECT_NEAR(sounds[0].first, 0, 1e-9);
        EXPECT_EQ(sounds[1].second, ClipName::Top2);
        EXPECT_NEAR(sounds[1].first, 4 + 4 * s, 2 * kFrame);
    }
}

TEST_F(RatingShowTest, ContinueDuringTheHoldPlaysTheRankSoundAgainAndSummarisesSoon) {
    Scores(30, 1, 2, 3);
    StartShow();
    ASSERT_TRUE(h.RunUntil([&] { return sounds.size() == 2; }, 20));
    h.RunFor(1);
    EXPECT_FALSE(level->ratingShowDone);
    const double pressed = ShowTime();
    level->ratingShow->ContineStep2();
    const double summary = When([&] { return level->ratingShowDone; });
    // The rank sound again at once, the summary half a second (and a frame) later.
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[1].second, ClipName::Top1);
    EXPECT_EQ(sounds[2].second, ClipName::Top1);
    EXPECT_NEAR(sounds[2].first, pressed, 1e-9);
    EXPECT_NEAR(summary, pressed + 0.5, 2 * kFrame);
    // The held step 3 is gone: nothing sounds or summarises again, and continue is spent.
    level->ratingShow->ContineStep2();
    h.RunFor(5);
    EXPECT_EQ(sounds.size(), 3u);
    EXPECT_EQ(h.log().Count("GamePlayManager: the rating show is done"), 1);
}

TEST_F(RatingShowTest, ContinueBeforeTheRankingDoesNothing) {
    Scores(10, 1, 2, 3);
    StartShow();
    h.RunFor(3);
    level->ratingShow->ContineStep2();
    h.RunFor(1);
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_FALSE(level->ratingShowDone);
}

TEST_F(RatingShowTest, ATotalOfZeroToTwoShowsAsThreeAndRanksAsScored) {
    for (int total : {0, 1, 2}) {
        SCOPED_TRACE(total);
        Build();
        Scores(total, 1, 1, 1);
        StartShow();
        // The player's points come last, 3.5 s after the rig reaches it.
        ASSERT_TRUE(h.RunUntil([&] { return scores->score == 3 && level->ratingShowDone; }, 30));
        h.RunFor(3);  // the panel counts up after 2 s
        EXPECT_EQ(figures[0]->score->text, "3");
        EXPECT_EQ(scores->subScore1 + scores->subScore2 + scores->subScore3, 3);
        // Ranked with what it scored: lowest against bots of 1, even when tied with them, and
        // above them with 2.
        EXPECT_EQ(contestants->characterRatingIndex.front(), total == 2 ? 1 : 0);
    }
}

TEST_F(RatingShowTest, PlacesSetPodiumHeightsLooksAnimationsAndTheRankSound) {
    struct Case {
        int scores[4];
        std::vector<int> ascending;  // contestants from the lowest score to the best
        int playerRank;
        ClipName sound;
    };
    const Case cases[] = {
        // Tied with bot 1, the player ranks below it.
        {{12, 12, 20, 5}, {3, 0, 1, 2}, 2, ClipName::Lose},
        {{30, 1, 2, 3}, {1, 2, 3, 0}, 0, ClipName::Top1},
        {{10, 20, 5, 1}, {3, 2, 0, 1}, 1, ClipName::Top2},
        {{3, 9, 8, 7}, {0, 3, 2, 1}, 3, ClipName::Lose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playerRank);
        Build();
        Scores(c.scores[0], c.scores[1], c.scores[2], c.scores[3]);
        StartShow();
        ASSERT_TRUE(h.RunUntil([&] { return sounds.size() == 2; }, 20));
        h.RunFor(1.1);  // the rise takes 1 s
        EXPECT_EQ(contestants->characterRatingIndex, c.ascending);
        for (int p = 0; p < 4; ++p) {
            const int who = c.ascending[size_t(p)];
            SCOPED_TRACE(who);
            EXPECT_NEAR(Height(who), 0.25 * p, 1e-4);
            EXPECT_EQ(Won(who), p >= 2);
            EXPECT_EQ(Lost(who), p < 2);
            // The podium under the contestant's feet (the runway's stood 2 further on), which
            // rose with it, wears the look of its place.
            const engine::Transform& podium = runway->rankingPodium[size_t(who)]->transform();
            EXPECT_EQ(podium.parent(), &figures[size_t(who)]->transform());
            EXPECT_NEAR(podium.position().x, figures[size_t(who)]->transform().position().x, 1e-4);
            EXPECT_NEAR(podium.position().z, figures[size_t(who)]->transform().position().z, 1e-4);
            EXPECT_EQ(PodiumLook(who), RankLook(p));
        }
        EXPECT_EQ(contestants->playerRank, c.playerRank);
        EXPECT_EQ(contestants->playerIsWinner, c.playerRank <= 1);
        EXPECT_EQ(sounds[1].second, c.sound);
    }
}

TEST_F(RatingShowTest, TheWinRewardPopupFollowsItsCadenceForTheFirstTwoPlaces) {
    struct Case {
        bool state;
        int wins, every;
        int playerScore;  // 30 is first, 0 is last
        bool due;
    };
    const Case cases[] = {
        {true, 3, 3, 30, true},   {true, 4, 3, 30, false}, {true, 3, 3, 0, false},
        {false, 3, 3, 30, false}, {true, 0, 3, 30, false}, {true, 5, -1, 30, true},
        {true, 3, 0, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wins * 100 + c.every);
        Build();
        level->popup_reward_state = c.state;
        level->popup_reward_win_time = c.every;
        profile.playWinTime = c.wins;
        Scores(c.playerScore, 5, 6, 7);
        StartShow();
        ASSERT_TRUE(h.RunUntil([&] { return sounds.size() == 2; }, 20));
        EXPECT_EQ(level->winRewardPopupDue, c.due);
    }
}

TEST_F(RatingShowTest, StepFourTurnsTheRigUpTheRunwayThenTellsTheResults) {
    rig->transform().localPosition = {0, 0.75f, 2};
    std::shared_ptr<engine::Signal<>> turned = level->ratingShow->CameraStartShowEventStep4();
    h.RunFor(0.4);
    EXPECT_FALSE(turned->IsRaised());
    h.RunFor(0.2);
    EXPECT_TRUE(turned->IsRaised());
    const engine::Transform& t = rig->transform();
    EXPECT_NEAR(t.localPosition.x, -0.5, 1e-4);
    EXPECT_NEAR(t.localPosition.y, 0.75, 1e-4);
    EXPECT_NEAR(t.localPosition.z, 2.5, 1e-4);
    EXPECT_NEAR(t.localEulerAngles().y, 165, 1e-2);
}

}  // namespace
