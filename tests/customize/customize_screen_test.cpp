// The wardrobe's screen on the shipped layout: the balance in short form, every tab row back at
// its first tab on each visit and one page per row on screen, the loading cover's least time,
// and the two pop-ups for a rewarded ad that is not there, with the retry that asks again.
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "characters/character.h"
#include "customize_test_support.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/testing/ui_test_tap.h"
#include "shell/internet_connection_check.h"
#include "zelk/services/notification_center.h"

namespace {

// Figures stay whole below 10000 and are cut, never rounded, above it: 999999 / 1000 gives 999K
// and not 1M, and 1500000000 gives 1B. Fractions go the same way, so 9999.9 reads 9999 and does
// not tip over into 10K.
TEST(ShortRuby, TruncatesToThousandsMillionsAndBillions) {
    struct Case {
        double ruby;
        const char* shown;
    };
    const Case cases[] = {
        {0, "0"},         {9999, "9999"},  {9999.9, "9999"},    {10000, "10K"},     {12345, "12K"},
        {999999, "999K"}, {1000000, "1M"}, {999999999, "999M"}, {1500000000, "1B"}, {12.5, "12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortRuby(c.ruby), c.shown) << c.ruby;
}

TEST_F(CustomizeTest, EveryTabRowStartsAtItsFirstTabAndShowsOnePage) {
    Open();
    const char* kTabs[] = {"Models", "Effects", "Walks", "Wins"};
    EXPECT_EQ(ui->currentTab(), 0);
    for (int open = 0; open < 4; ++open) {
        SCOPED_TRACE(kTabs[open]);
        ASSERT_TRUE(engine::TapNode(Node(std::string("Panel/TabBar/") + kTabs[open]), h));
        // All four rows are checked after each tap, so a page or an On mark left behind by the
        // previous tab fails as well as one that did not open.
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(Node(std::string("Panel/Pages/") + kTabs[k] + "Page").activeSelf(),
                      k == open);
            EXPECT_EQ(Node(std::string("Panel/TabBar/") + kTabs[k] + "/On").activeSelf(),
                      k == open);
        }
    }
    // Two rows are moved off their first tab, the main one to Effects and the inner one to Foot,
    // so the restart below has something to undo in both.
    ASSERT_TRUE(engine::TapNode(Node("Panel/TabBar/Effects"), h));
    ASSERT_TRUE(engine::TapNode(Node("Panel/Pages/EffectsPage/SubTabs/Foot"), h));
    EXPECT_TRUE(Node("Panel/Pages/EffectsPage/FootPage").activeSelf());
    EXPECT_FALSE(Node("Panel/Pages/EffectsPage/BodyPage").activeSelf());
    // The next visit starts over.
    ui->StartRender();
    // StartRender() resets the rows on the same scene, without a rebuild, so the objects checked
    // here are the ones just switched.
    EXPECT_TRUE(Node("Panel/Pages/ModelsPage").activeSelf());
    EXPECT_TRUE(Node("Panel/Pages/ModelsPage/FreePage").activeSelf());
    EXPECT_TRUE(Node("Panel/Pages/EffectsPage/BodyPage").activeSelf());
    EXPECT_FALSE(Node("Panel/Pages/EffectsPage/FootPage").activeSelf());
}

TEST_F(CustomizeTest, TheBalanceShowsInShortForm) {
    profile.currentRuby = 1234567;
    Open();
    EXPECT_EQ(TextAt("Header/Ruby/Text"), "1M");
}

TEST_F(CustomizeTest, TheLoadingCoverStaysAtLeastTwoSecondsAndTellsWhenItGoes) {
    int told = 0;
    // The event belongs to the class and not to one cover, so the listener can be added before the
    // scene exists and cannot miss the signal.
    const int listener = CustomizeFakeLoading::onFakeLoadingDone.Add([&told] { ++told; });
    OpenCovered();
    auto* cover = engine::GameObject::FindObjectOfType<CustomizeFakeLoading>();
    ASSERT_TRUE(manager->loadMapDone) << "the lists are built at the start";
    // The checks at 1.9 s and 2.1 s close in on the 2 s minimum from both sides. The main audio
    // listener stays disabled for as long as the cover is up.
    h.RunFor(1.9);
    EXPECT_TRUE(cover->fakeLoadingCanvas->activeSelf());
    EXPECT_FALSE(cover->mainAudioListener->enabled());
    EXPECT_EQ(told, 0);
    h.RunFor(0.2);
    EXPECT_FALSE(cover->fakeLoadingCanvas->activeSelf());
    EXPECT_TRUE(cover->mainAudioListener->enabled());
    EXPECT_EQ(told, 1);
    // The lambda refers to the local told, so it must be removed before this function returns, or
    // a later cover would call into a dead variable.
    CustomizeFakeLoading::onFakeLoadingDone.Remove(listener);
}

TEST_F(CustomizeTest, AMissingAdOfflineOffersARetryThatAsksAgainWithTheSameReward) {
    Open();
    int paid = 0;
    zelk::Notification refused;
    // The refused request travels with its reward callback, which lets the retry pay out exactly
    // what the first request would have.
    refused.data = std::function<void()>([&paid] { ++paid; });
    // No connection check has answered: offline.
    ui->OnRewardedAdNotAvailable(refused);
    EXPECT_TRUE(Node("LostInternet").activeSelf());
    EXPECT_FALSE(Node("NoVideo").activeSelf());
    ASSERT_TRUE(engine::TapNode(Node("LostInternet/Box/RetryButton"), h));
    // The retry asks under its own placement name, whatever the first request was called, and
    // closes the pop-up without waiting for the ad.
    EXPECT_EQ(ads.rewarded, std::vector<std::string>{"No internet connection recall"});
    EXPECT_FALSE(Node("LostInternet").activeSelf());
    ads.Reward();
    EXPECT_EQ(paid, 1);

    // Connected: there is just no video.
    InternetConnectionCheck::Instance().hasConnection = true;
    // The notification is the same as before; hasConnection alone now decides that NoVideo opens
    // instead of LostInternet.
    ui->OnRewardedAdNotAvailable(refused);
    EXPECT_TRUE(Node("NoVideo").activeSelf());
    ASSERT_TRUE(engine::TapNode(Node("NoVideo/Box/OkButton"), h));
    EXPECT_FALSE(Node("NoVideo").activeSelf());
}

}  // namespace

namespace {

TEST_F(CustomizeTest, DraggingTheFigureTurnsItOnItsStand) {
    Open();
    engine::Transform& figure = manager->player->transform();
    const engine::Quat before = figure.rotation();
    // The figure's middle: the canvas's centre line, 420 above its middle.
    const engine::Vec2 at =
        engine::Canvas::CanvasToScreen({engine::kCanvasWidth / 2, engine::kCanvasHeight / 2 + 420});
    engine::Input::FeedPointer(at, true);
    h.Step();
    // Twenty moves of 10 pixels with a frame after each make a steady 200-pixel drag. The release
    // is fed at that same last point, so it adds no movement.
    for (int k = 1; k <= 20; ++k) {
        engine::Input::FeedPointer({at.x + 10.0f * float(k), at.y}, true);
        h.Step();
    }
    engine::Input::FeedPointer({at.x + 200, at.y}, false);
    h.Step();
    // This compares the quaternion's y component, not an angle. For a turn about the vertical from
    // rest, 0.05 means 2 * asin(0.05), about 5.7 degrees. Either direction counts.
    EXPECT_GT(std::abs(figure.rotation().y - before.y), 0.05f) << "the figure turned";
    EXPECT_EQ(profile.currentModel, 0) << "a drag chooses nothing";
}

}  // namespace

namespace {

TEST_F(CustomizeTest, TheWalkClipSwapIsThereOnlyWhenAskedForAndSwapsOnL) {
    Open();
    EXPECT_EQ(engine::GameObject::FindObjectOfType<AnimManager>(), nullptr)
        << "a normal run has no developer aid";

    // The flag is static and has to be set before Open(), which is when the aid is created. It is
    // cleared right after, so that scenes opened by later tests do not get the aid.
    AnimManager::enabled = true;
    Open();
    AnimManager::enabled = false;
    auto* aid = engine::GameObject::FindObjectOfType<AnimManager>();
    ASSERT_NE(aid, nullptr);
    ASSERT_NE(aid->clip, nullptr);
    h.RunFor(0.5);
    engine::Animator& anim = *manager->player->anim;
    // Half a second without the key leaves the animator on its own clips: the aid being there
    // changes nothing until L is pressed.
    EXPECT_EQ(anim.overrideController(), nullptr);
    // Press and release are fed in separate frames, so one frame runs with the key down.
    engine::Input::FeedKey(engine::KeyCode::L, true);
    h.Step();
    engine::Input::FeedKey(engine::KeyCode::L, false);
    h.Step();
    ASSERT_NE(anim.overrideController(), nullptr);
    EXPECT_EQ(anim.overrideController()->FindClip(AnimManager::kWalkClip), aid->clip);
}

}  // namespace
