// The rating prompt: when the level finds it due, and the pop-up on its shipped layout: the
// star taps, the follow-up panel's submit, the close, and the review routine against the desktop
// review service, its successes and its error codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_manager.h"
#include "engine/core/object.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "level/game_play_manager.h"
#include "records/game_events.h"
#include "records/user_data.h"
#include "reminders/rating_app_manager.h"
#include "scenes/game_scenes.h"
#include "sdk/review/in_app_review.h"
#include "test_flow.h"
#include "ui/home_screen.h"
#include "zelk/services/game_settings.h"

using engine::GameObject;

namespace {

// [SECTION] When it is offered

TEST(RatingPromptDue, FollowsTheFirstPlayAndThenTheCycle) {
    // The first play on which the prompt is offered, the number of plays between later offers, the
    // switch, and the two profile flags that change the answer.
    struct Case {
        const char* what;
        int first, cycle;
        bool active, rated, closedOnce;
        std::vector<int> duePlays;  // of plays 1 to 20
    };
    // Until it has been closed the prompt is due on the first play alone. After that it is due
    // where the distance from the first play is a multiple of the cycle, the first play itself
    // excluded: with 3 and 4 that gives 7, 11, 15, 19. A cycle of -1 divides every distance, so
    // plays before the first, here 1 to 3, are due as well. A cycle of 0 gives none.
    const Case cases[] = {
        {"defaults, never closed", 1, 5, true, false, false, {1}},
        {"defaults, closed once", 1, 5, true, false, true, {6, 11, 16}},
        {"cycle 1, closed once",
         1,
         1,
         true,
         false,
         true,
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"cycle -1, closed once",
         4,
         -1,
         true,
         false,
         true,
         {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"remote L 3, C 4, never closed", 3, 4, true, false, false, {3}},
        {"remote L 3, C 4, closed once", 3, 4, true, false, true, {7, 11, 15, 19}},
        {"cycle 0, closed once", 1, 0, true, false, true, {}},
        {"switched off", 1, 5, false, false, false, {}},
        {"rated", 1, 5, true, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zelk::GameSettings settings;
        settings.level_active_rating_app = c.first;
        settings.level_active_rating_app_circle_show = c.cycle;
        settings.active_rating_app = c.active;
        UserData u;
        u.isRated = c.rated;
        u.ignoreFirstTime = c.closedOnce;
        std::vector<int> due;
        // The profile's own play count is the loop variable, because RatingPromptIsDue reads it
        // from there.
        for (u.playTime = 1; u.playTime <= 20; ++u.playTime)
            if (RatingPromptIsDue(u, settings)) due.push_back(u.playTime);
        EXPECT_EQ(due, c.duePlays);
    }
}

// [SECTION] The pop-up

struct RatingPopupTest : ::testing::Test {
    engine::testing::Harness h;
    UserData profile;
    TestFlow flow;
    RatingAppManager* rating = nullptr;

    void SetUp() override {
        // The error codes are static and outlast a test, so they are reset both here and in
        // TearDown.
        sdk::InAppReview::SetRequestError(sdk::ReviewErrorCode::NoError);
        sdk::InAppReview::SetLaunchError(sdk::ReviewErrorCode::NoError);
        h.Boot([this](engine::Scene&) {
            auto* home = GameObject::Create("Home")->AddComponent<HomeScreen>();
            rating = AddRatingPrompt(*home, 5);
        });
        // A fatal failure in SetUp makes GoogleTest skip the test body, which would otherwise use
        // a null pointer.
        ASSERT_NE(rating, nullptr);
        // The prompt needs its profile and flow before the event that opens it is raised; the step
        // then lets the opened pop-up settle for the test.
        rating->GetData(profile, flow);
        game_events::Raise(RatingPromptDue{profile.playTime});
        h.Step();
    }
    void TearDown() override {
        sdk::InAppReview::SetRequestError(sdk::ReviewErrorCode::NoError);
        sdk::InAppReview::SetLaunchError(sdk::ReviewErrorCode::NoError);
    }

    // Paths are relative to the pop-up and an empty one means the pop-up itself. A missing node is
    // recorded as a failure that names the path, and does not end the test.
    static GameObject& Node(const std::string& path) {
        GameObject* node = engine::FindNode("RatingPopup" + (path.empty() ? "" : "/" + path));
        EXPECT_NE(node, nullptr) << path;
        static GameObject* none = GameObject::Create("none");
        return node ? *node : *none;
    }
    bool Shows(const std::string& path) { return Node(path).activeInHierarchy(); }
    bool Tap(const std::string& path) { return engine::TapNode(Node(path), h); }
    // Reads each star's own active flag rather than its visibility, because the Voting row is
    // already hidden when a test looks at which stars were lit.
    std::vector<bool> LitStars(const char* row) {
        std::vector<bool> lit;
        for (int k = 0; k < 5; ++k)
            lit.push_back(
                Node(std::string("Panel/") + row + "/Stars/Star_" + std::to_string(k) + "/On")
                    .activeSelf());
        return lit;
    }
    // The review routine's lines, in order.
    std::vector<std::string> ReviewLines() {
        std::vector<std::string> lines;
        for (const engine::LogLine& line : h.log().Lines()) {
            for (const char* name : {"ie_RequestReview", "NoError", "ServiceUnavailable",
                                     "RequestExpired", "Cancelled", "InternalError"})
                if (line.text.rfind(name, 0) == 0) lines.push_back(line.text);
        }
        return lines;
    }
};

TEST_F(RatingPopupTest, FewerThanFiveStarsAskForFeedbackAndAClosedPromptStaysUnrated) {
    ASSERT_TRUE(Shows(""));
    // Stars are numbered from 0, so Star_2 is the third and lights three.
    ASSERT_TRUE(Tap("Panel/Voting/Stars/Star_2"));
    EXPECT_EQ(LitStars("Voting"), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_FALSE(Shows("Panel/Voting"));
    EXPECT_TRUE(Shows("Panel/HighRate"));
    // The follow-up panel shows a full row whatever the vote was.
    EXPECT_EQ(LitStars("HighRate"), std::vector<bool>(5, true));
    // The pop-up's own flag is set by the vote, the profile's only when feedback is submitted.
    // Closing in between therefore leaves the player unrated.
    EXPECT_TRUE(rating->isRated);
    EXPECT_FALSE(profile.isRated);

    ASSERT_TRUE(Tap("Panel/CloseButton"));
    EXPECT_FALSE(Shows(""));
    EXPECT_FALSE(profile.isRated);
    // Closing sets this flag, which moves the prompt from its first play to the cycle.
    EXPECT_TRUE(profile.ignoreFirstTime);
    EXPECT_EQ(flow.saves, 1);
    // So it comes back on the cycle.
    zelk::GameSettings settings;
    // With the default first play 1 and cycle 5, the next offer falls on play 1 + 5 = 6.
    profile.playTime = 6;
    EXPECT_TRUE(RatingPromptIsDue(profile, settings));
    // Longer than the wait before the review routine in the five star case, so the empty log shows
    // that a low vote does not start it.
    h.RunFor(3);
    EXPECT_TRUE(ReviewLines().empty());
}

TEST_F(RatingPopupTest, SubmittingFeedbackRatesAndThanksUntilClosed) {
    ASSERT_TRUE(Tap("Panel/Voting/Stars/Star_0"));
    ASSERT_TRUE(Tap("Panel/HighRate/SubmitButton"));
    // Submitting rates and saves at once, before the pop-up is closed.
    EXPECT_TRUE(profile.isRated);
    EXPECT_EQ(flow.saves, 1);
    for (const char* gone : {"Panel/Top", "Panel/Voting", "Panel/HighRate"})
        EXPECT_FALSE(Shows(gone)) << gone;
    EXPECT_TRUE(Shows("Panel/Thanks"));
    h.RunFor(5);
    EXPECT_TRUE(Shows("")) << "the thanks stay until closed";
    ASSERT_TRUE(Tap("Panel/CloseButton"));
    EXPECT_FALSE(Shows(""));
    EXPECT_TRUE(profile.isRated);
    zelk::GameSettings settings;
    // The range takes in the first play and several plays of the cycle, such as 6 and 11, all of
    // which the rated flag must override.
    for (profile.playTime = 1; profile.playTime < 30; ++profile.playTime)
        EXPECT_FALSE(RatingPromptIsDue(profile, settings));
}

TEST_F(RatingPopupTest, FiveStarsRateAndRunTheReviewFlow) {
    // The counter is static and keeps its value between tests, so the check below is for one more
    // than before.
    const int flowsBefore = sdk::InAppReview::FlowsShown();
    ASSERT_TRUE(Tap("Panel/Voting/Stars/Star_4"));
    // Five stars rate on the tap itself, with no feedback panel and no submit.
    EXPECT_TRUE(profile.isRated);
    EXPECT_EQ(flow.saves, 1);
    EXPECT_EQ(LitStars("Voting"), std::vector<bool>(5, true));
    EXPECT_FALSE(Shows("Panel/HighRate"));
    // Just under the one second for which the pop-up stays up to show its lit stars.
    h.RunFor(0.9);
    EXPECT_TRUE(Shows(""));
    EXPECT_TRUE(ReviewLines().empty());
    // A second later the pop-up goes and the review routine asks for the flow.
    ASSERT_TRUE(h.RunUntil([] { return engine::FindNode("ReviewFlow/Panel/OkButton"); }, 1));
    EXPECT_FALSE(Shows(""));
    // The routine has reached its third line and waits there while the flow is open; the fourth
    // appears after the button is tapped.
    EXPECT_EQ(ReviewLines(), (std::vector<std::string>{"ie_RequestReview 1", "ie_RequestReview 2",
                                                       "ie_RequestReview 3"}));
    EXPECT_EQ(sdk::InAppReview::FlowsShown(), flowsBefore + 1);
    // The thank-you flow ends on its button.
    ASSERT_TRUE(engine::TapNode("ReviewFlow/Panel/OkButton", h));
    h.RunFor(0.1);
    EXPECT_EQ(ReviewLines().back(), "ie_RequestReview 4");
    EXPECT_EQ(engine::FindNode("ReviewFlow"), nullptr);
}

TEST_F(RatingPopupTest, AFailedReviewIsLoggedByItsCodeAndTheProfileStaysRated) {
    struct Case {
        sdk::ReviewErrorCode request, launch;
        std::vector<std::string> lines;
    };
    // The code is logged where the routine stops. A failed request ends it after its second line,
    // while a failed launch lets it run through the fourth before the code is written.
    const Case cases[] = {
        {sdk::ReviewErrorCode::ServiceUnavailable,
         sdk::ReviewErrorCode::NoError,
         {"ie_RequestReview 1", "ie_RequestReview 2", "ServiceUnavailable"}},
        {sdk::ReviewErrorCode::NoError,
         sdk::ReviewErrorCode::Cancelled,
         {"ie_RequestReview 1", "ie_RequestReview 2", "ie_RequestReview 3", "ie_RequestReview 4",
          "Cancelled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sdk::ReviewErrorName(c.request) + std::string(" ") +
                     sdk::ReviewErrorName(c.launch));
        sdk::InAppReview::SetRequestError(c.request);
        sdk::InAppReview::SetLaunchError(c.launch);
        h.log().Clear();
        // The same pop-up serves both cases, so the flag is put back and the prompt reopened.
        // Otherwise the check for a rated profile would pass on the previous case's result.
        profile.isRated = false;
        rating->OnOpen();
        ASSERT_TRUE(Tap("Panel/Voting/Stars/Star_4"));
        // Covers the one second wait of the pop-up and leaves time for the routine to finish.
        h.RunFor(2.5);
        EXPECT_EQ(ReviewLines(), c.lines);
        EXPECT_EQ(engine::FindNode("ReviewFlow"), nullptr) << "no flow shows on a failure";
        EXPECT_TRUE(profile.isRated);
    }
}

// [SECTION] In the game

TEST(RatingPromptInTheGame, ANewPlayerSeesThePromptOnTheFirstHomeScreen) {
    // The settings are a shared instance, so they are reset before the game starts and again at
    // the end to keep one test's values from reaching another.
    zelk::GameSettings::ResetInstance();
    engine::testing::Harness h;
    RegisterGameScenes();
    h.Boot(kStartupScene);
    ASSERT_TRUE(h.RunUntil(
        [] {
            GameObject* agree = engine::FindNode("ConsentPopup/Panel/BtnPrimary");
            // The node can be in the scene before it is shown, so being found is not enough for a
            // tap.
            return agree && agree->activeInHierarchy();
        },
        2));
    ASSERT_TRUE(engine::TapNode("ConsentPopup/Panel/BtnPrimary", h));
    ASSERT_TRUE(h.RunUntil(
        [] {
            GameManager* gm = GameManager::FindInstance();
            // The manager and its play manager appear as the scenes load, so each is checked for
            // null before the loading flag is read.
            return gm && gm->gamePlayManager && gm->gamePlayManager->fakeLoadingDone;
        },
        30));
    GameObject* popup = engine::FindNode("RatingPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->activeInHierarchy());
    EXPECT_TRUE(h.log().Contains("the rating prompt opens at play 1"));
    // Closing it saves the profile with the prompt put off.
    ASSERT_TRUE(engine::TapNode("RatingPopup/Panel/CloseButton", h));
    // The pointer is still good after the tap because closing deactivates the pop-up and does not
    // destroy it.
    EXPECT_FALSE(popup->activeInHierarchy());
    EXPECT_TRUE(GameManager::FindInstance()->userData->ignoreFirstTime);
    zelk::GameSettings::ResetInstance();
}

}  // namespace
