// The queen-event scene on the real content: a visit stands the figure on its rank, walks it
// as far as the waiting stars carry it, banks them, and celebrates a milestone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "characters/player.h"
#include "engine/assets/assets.h"
#include "engine/core/scene.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "queen_event/queen_event_manager.h"
#include "queen_event/queen_event_road.h"
#include "queen_event/queen_event_scene.h"
#include "queen_event/queen_event_ui.h"
#include "records/catalogue_loader.h"
#include "records/user_data.h"
#include "test_flow.h"

namespace {

using engine::GameObject;

// A visit that never ends its move within this much game time is stuck.
constexpr double kVisitTimeout = 20;

// One visit to the scene with its own profile and content. The constructor only fills these in, so
// a test can still change the profile or set beforeStart until it calls Start, which boots the
// scene and creates the flow and the manager. Both pointers are null before that.
struct QueenVisit {
    engine::testing::Harness h;
    UserData profile;
    TestFlow* flow = nullptr;
    QueenEventManager* manager = nullptr;
    QueenEventContent content;

    explicit QueenVisit(int rank, int newStar, std::shared_ptr<QueenEventData> data = nullptr) {
        // Tests that need broken paths pass their own data, changed beforehand; the others get the
        // shipped catalogue.
        content.queenEventData =
            data ? std::move(data) : std::make_shared<const QueenEventData>(LoadQueenEventData());
        content.allModelData = std::make_shared<const AllModelData>(LoadAllModelData());
        profile.currentRank = rank;
        profile.newStar = newStar;
        profile.currentStar = 40;
        profile.userName = "Me";
        // A visitor who has been here before, unless a test says otherwise.
        profile.triggerQueenEvent = true;
        profile.nameTagIndex = 0;
    }

    // A test that points the assets elsewhere leaves the next one the shipped content.
    ~QueenVisit() { engine::Assets::SetContentRoot(CATWALK_CONTENT_DIR); }

    // Builds the scene, hands it the profile and starts it, as the flow does.
    void Start() {
        h.Boot(
            [this](engine::Scene&) {
                flow = GameObject::Create("Flow")->AddComponent<TestFlow>();
                BuildQueenEventScene(content);
            },
            kQueenEventScene);
        flow->Use(profile);
        h.Step();
        // The manager is looked up under the scene number given to Boot. It has to hold the
        // profile and the flow before StartScene, because the visit reads its rank and stars from
        // that profile and saves through that flow.
        manager = SceneController::Find<QueenEventManager>(kQueenEventScene);
        ASSERT_NE(manager, nullptr);
        manager->ReceiveData(profile, *flow);
        if (beforeStart) beforeStart();
        manager->StartScene();
    }
    // Runs once the scene is built, before its road is asked for.
    std::function<void()> beforeStart;
    // False means the timeout ran out. The flag is also set on a visit without stars, where the
    // figure does not move, so tests of both kinds can wait on it.
    bool RunUntilMoved() {
        return h.RunUntil([this] { return manager->moveDone; }, kVisitTimeout);
    }
    // The figure is a child of the road piece it stands on, so the parent's name tells where it
    // is. Pieces are named by the ranks left to the top: rank 50 stands on "450", since 500 - 50 =
    // 450.
    std::string ParentName() const {
        engine::Transform* parent = manager->player->transform().parent();
        return parent ? parent->gameObject().name : "";
    }
    // A missing piece gets a text of its own, so that it is not mistaken for a piece whose star
    // count is blank.
    std::string StarText(int rank) const {
        QueenEventRoad* piece = manager->FindPiece(rank);
        return piece && piece->characterStar ? piece->characterStar->text : "(no piece)";
    }
};

}  // namespace

// The 27 new stars carry the figure from rank 0 to 50 and are then added to the 40 in the bank,
// which makes 67 and leaves no new stars waiting.
TEST(QueenEventScene, StarsWalkTheFigureAheadAndAreBanked) {
    QueenVisit v(0, 27);
    v.Start();
    ASSERT_TRUE(v.RunUntilMoved());
    EXPECT_EQ(v.profile.currentRank, 50);
    EXPECT_EQ(v.manager->movedTo, 50);
    EXPECT_EQ(v.ParentName(), "450");
    EXPECT_EQ(v.profile.currentStar, 67);
    EXPECT_EQ(v.profile.newStar, 0);
    EXPECT_EQ(v.profile.nameTagIndex, 0) << "no milestone, no new tag";
    // The figure stands where a road piece puts it.
    engine::Vec3 at = v.manager->player->transform().localPosition;
    engine::Vec3 stand = v.content.queenEventData->playerRoadLocalPos;
    EXPECT_NEAR(at.x, stand.x, 1e-4f);
    EXPECT_NEAR(at.z, stand.z, 1e-4f);
    QueenEventRoad* mine = v.manager->FindPiece(50);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->characterName->text, "Me");
    EXPECT_EQ(mine->characterStar->text, "67");
    EXPECT_FALSE(mine->botImg->gameObject().activeSelf()) << "the rival's card goes";
    // The rivals just ahead have a few stars more than the player now.
    EXPECT_EQ(v.StarText(51), "68");
    // A rival's count is the player's plus the ranks between them: 67 + 3 = 70 for rank 53.
    EXPECT_EQ(v.StarText(53), "70");
    EXPECT_GE(v.flow->saves, 1);
}

// The walk goes from rank 90 to 200, and the name tag moves on by one entry, from 0 to 1.
TEST(QueenEventScene, AMilestoneGivesAMedalANameTagAndTheCongratulation) {
    QueenVisit v(90, 100);
    v.Start();
    ASSERT_TRUE(v.RunUntilMoved());
    EXPECT_EQ(v.profile.currentRank, 200);
    EXPECT_EQ(v.profile.nameTagIndex, 1);
    EXPECT_EQ(v.profile.nameTagPath, v.content.queenEventData->rank[1].nameTagPath);
    EXPECT_EQ(v.manager->triggerMedals[2]->fillAmount(), 1.0f);
    // The bar shows the rank as a share of the 500 ranks, so 200 fills 0.4 of it.
    EXPECT_EQ(v.manager->fillProgress->fillAmount(), 200.0f / 500.0f);
    // The congratulation is animated, so its header and button are checked only after it has had
    // time to reach its end state.
    v.h.RunFor(3.5);
    QueenEventUIManager& ui = *v.manager->uiManager;
    EXPECT_FLOAT_EQ(ui.uiCongratsHeader->transform().localPosition.y,
                    QueenEventUIManager::kCongratsHeaderY);
    EXPECT_FLOAT_EQ(ui.uiCongratsBtn->transform().localScale.x, 1);
    EXPECT_EQ(ui.uiCongratsImg->sprite, v.profile.nameTagPath);
    EXPECT_EQ(ui.uiCongratsTitle->text, "CONGRATULATIONS!") << "only the queen is crowned";
    // The confetti belongs to the road piece, not to the figure, so it is looked up from the
    // figure's parent.
    engine::Transform* confetti = v.manager->player->transform().parent()->Find("Look/Confetti");
    ASSERT_NE(confetti, nullptr);
    EXPECT_TRUE(confetti->gameObject().activeSelf());
}

TEST(QueenEventScene, RivalsUpToTenRanksAheadShowTheirStars) {
    QueenVisit v(350, 27);
    v.Start();
    // Waiting for the pieces instead of the end of the move catches the road while it still shows
    // the counts from before the walk.
    ASSERT_TRUE(v.h.RunUntil([&v] { return v.manager->PiecesLoaded() >= 103; }, 5));
    // Before the move: the rivals ahead up to 360 show counts that grow along the road.
    int previous = v.profile.currentStar;
    // The first rival must have more than the player's 40 stars, and each one after that more than
    // the rival before.
    for (int rank = 351; rank <= 360; ++rank) {
        const int stars = std::stoi(v.StarText(rank));
        EXPECT_GT(stars, previous) << rank;
        previous = stars;
    }
    // Rank 361 is eleven ahead of 350, one too far for a count. Once the player stands on 360 it
    // is the next rival and shows 67 + 1 = 68.
    EXPECT_EQ(v.StarText(361), "");
    ASSERT_TRUE(v.RunUntilMoved());
    EXPECT_EQ(v.profile.currentRank, 360);
    EXPECT_EQ(v.StarText(361), "68");
}

// A visit that begins on rank 500 goes back to 0 instead of walking on. The 12 new stars are used
// up without being banked, so the total stays 40 and does not become 52, while the name tag still
// moves from 5 to 6.
TEST(QueenEventScene, TheQueenStartsAgainWithACelebration) {
    QueenVisit v(500, 12);
    v.profile.nameTagIndex = 5;
    v.Start();
    ASSERT_TRUE(v.RunUntilMoved());
    EXPECT_EQ(v.profile.currentRank, 0);
    EXPECT_EQ(v.profile.newStar, 0);
    EXPECT_EQ(v.profile.currentStar, 40) << "the queen's stars are spent on the crown";
    EXPECT_EQ(v.profile.nameTagIndex, 6);
    v.h.RunFor(3.5);
    EXPECT_FLOAT_EQ(v.manager->uiManager->uiCongratsHeader->transform().localPosition.y,
                    QueenEventUIManager::kCongratsHeaderY);
}

TEST(QueenEventScene, AFirstVisitGrantsTheFirstNameTagWithoutStars) {
    QueenVisit v(0, 0);
    v.profile.triggerQueenEvent = false;
    v.profile.nameTagIndex = -1;
    v.Start();
    // These checks come before any further game time runs: the first tag is granted and saved
    // within StartScene, not at the end of the move.
    EXPECT_TRUE(v.profile.triggerQueenEvent);
    EXPECT_TRUE(v.profile.getFirstNameTag);
    EXPECT_EQ(v.profile.nameTagIndex, 0);
    EXPECT_EQ(v.profile.nameTagPath, v.content.queenEventData->rank[0].nameTagPath);
    EXPECT_GE(v.flow->saves, 1);
    ASSERT_TRUE(v.RunUntilMoved());
    EXPECT_EQ(v.manager->movedTo, -1) << "no stars, no move";
    EXPECT_EQ(v.profile.currentRank, 0);
    // The progress and the home button come in.
    v.h.RunFor(1);
    EXPECT_FLOAT_EQ(v.manager->uiManager->uiNormalBtn->transform().localPosition.y, -650);
}

// The rank is capped at 500, yet the stars beyond what the walk needs are not lost: 40 + 1000 =
// 1040 are banked. The piece there is named "0", as no ranks are left.
TEST(QueenEventScene, AGainPastTheQueenStopsAtHerStage) {
    QueenVisit v(450, 1000);
    v.Start();
    ASSERT_TRUE(v.RunUntilMoved());
    EXPECT_EQ(v.profile.currentRank, 500);
    EXPECT_EQ(v.ParentName(), "0");
    EXPECT_EQ(v.profile.currentStar, 1040);
    v.h.RunFor(3.5);
    EXPECT_EQ(v.manager->uiManager->uiCongratsTitle->text, QueenEventUIManager::kQueenTitle);
}

// Reaching rank 400 would move the tag on by one, but the index is already the last of the list
// and must not run past its end.
TEST(QueenEventScene, AnExhaustedRankListKeepsItsLastTag) {
    QueenVisit v(350, 200);
    const int last = static_cast<int>(v.content.queenEventData->rank.size()) - 1;
    v.profile.nameTagIndex = last;
    v.Start();
    ASSERT_TRUE(v.RunUntilMoved());
    EXPECT_EQ(v.profile.currentRank, 400);
    EXPECT_EQ(v.profile.nameTagIndex, last);
    // The test sets only the index, so the path has to be filled in by the visit even though the
    // tag stays the same.
    EXPECT_EQ(v.profile.nameTagPath, v.content.queenEventData->rank[size_t(last)].nameTagPath);
}

// Only the piece at rank 100 uses the changed path. The one after it still loads, and the walk
// from 20 to 70 ends as usual on piece "430".
TEST(QueenEventScene, APieceThatFailsToLoadLeavesAGap) {
    auto data = std::make_shared<QueenEventData>(LoadQueenEventData());
    data->middelPointPath = "QueenEvent/NoSuchPiece.prefab";
    QueenVisit v(20, 27, data);
    v.Start();
    ASSERT_TRUE(v.RunUntilMoved());
    EXPECT_TRUE(v.h.log().Contains("Failed to load!"));
    EXPECT_EQ(v.manager->FindPiece(100), nullptr);
    EXPECT_NE(v.manager->FindPiece(101), nullptr);
    EXPECT_EQ(v.profile.currentRank, 70);
    EXPECT_EQ(v.ParentName(), "430");
}

// The cover needs two things to go: the pieces loaded and two seconds passed. The checks at about
// 1.9, 2.1 and 3.1 seconds fall on either side of the cover's two seconds and after the bar's
// three.
TEST(QueenEventScene, TheCoverFillsForThreeSecondsAndGoesAfterTwoOnceThePiecesAreThere) {
    QueenVisit v(120, 0);
    v.Start();
    GameObject* cover = GameObject::Find("LoadingCanvas");
    ASSERT_NE(cover, nullptr);
    auto* loading = GameObject::FindObjectOfType<QueenEventFakeLoading>();
    ASSERT_NE(loading, nullptr);
    // The pieces are there within a few frames; the cover stays for its two seconds anyway.
    v.h.RunFor(1.9);
    EXPECT_TRUE(v.manager->spawnMapDone);
    EXPECT_TRUE(cover->activeSelf());
    EXPECT_FALSE(v.manager->fakeLoadingDone);
    int announced = 0;
    // The event is shared by the whole class and the listener holds a reference to a local
    // counter, so it has to be removed before the test returns.
    const int listener =
        QueenEventFakeLoading::onFakeLoadingDone.Add([&announced] { ++announced; });
    v.h.RunFor(0.2);
    EXPECT_FALSE(cover->activeSelf());
    EXPECT_TRUE(v.manager->fakeLoadingDone);
    EXPECT_EQ(announced, 1);
    EXPECT_LT(loading->fakeFill->fillAmount(), 1.0f) << "the bar fills over three seconds";
    v.h.RunFor(1);
    // The bar goes on filling after the cover has been switched off.
    EXPECT_FLOAT_EQ(loading->fakeFill->fillAmount(), 1.0f);
    QueenEventFakeLoading::onFakeLoadingDone.Remove(listener);
}

TEST(QueenEventScene, ARoadOfWhichNothingLoadsStillLetsThePlayerHome) {
    auto data = std::make_shared<QueenEventData>(LoadQueenEventData());
    data->middelPointPath = data->lastPointPath = data->startPointPath = "QueenEvent/None.prefab";
    QueenVisit v(100, 0, data);
    // No road or sky piece either: the road is asked for under a content root without them.
    v.beforeStart = [] { engine::Assets::SetContentRoot(CATWALK_TEST_FIXTURES); };
    v.Start();
    // With no piece at all the cover must still go, or the player would be stuck behind it and
    // never reach the home button.
    EXPECT_TRUE(v.h.RunUntil([&v] { return v.manager->fakeLoadingDone; }, 5));
    EXPECT_TRUE(v.h.log().Contains("no piece of the road loaded"));
    ASSERT_TRUE(v.RunUntilMoved());
    v.h.RunFor(1);
    GameObject* home =
        &v.manager->uiManager->uiNormalBtn->transform().Find("HomeButton")->gameObject();
    ASSERT_TRUE(engine::TapNode(*home, v.h));
    EXPECT_EQ(v.flow->scenes, std::vector<int>{kGamePlayScene});
}
