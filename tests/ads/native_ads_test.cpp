/*
 * Drives the native ad handler, and the object that owns the ad panel, through the test harness
 * rather than a real ad service. The handler's tests build a panel part by part, fix the SDK's
 * latencies and fill rate, and then watch the adLoader pointer: each new loader counts as one
 * request, and the gaps between requests are compared with the retry and refresh waits. The
 * owner's test loads one empty scene after another and reads whether the panel is shown and where
 * it stands. Both read switches from the GameSettings singleton, which outlives a test and so has
 * to be reset.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ads_game/native_ads.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "zelk/ads/network_adapters.h"
#include "zelk/services/game_settings.h"

namespace {

class NativeAdHandlerTest : public ::testing::Test {
  protected:
    void TearDown() override { zelk::GameSettings::ResetInstance(); }

    // The handler over a panel whose parts can all be registered, on an SDK that fills at
    // `fillRate`.
    void Boot(float fillRate) {
        h.Boot([this, fillRate](engine::Scene&) {
            auto* network = engine::GameObject::Create("NetworkAdapterManager")
                                ->AddComponent<zelk::NetworkAdapterManager>();
            network->serviceQueue = &h.workerQueue();
            network->sdkConfig.initLatencySeconds = 0.01;
            network->sdkConfig.loadLatencySeconds = 0.01;
            network->sdkConfig.fillRate = fillRate;
            network->sdkConfig.seed = 2;
            engine::GameObject* panel = engine::GameObject::Create("NativePanel");
            // Activation comes last: the handler's fields are assigned after AddComponent, so the
            // panel stays off until every part is in place.
            panel->SetActive(false);
            handler = panel->AddComponent<NativeAdHandler>();
            auto part = [panel](const char* name) {
                engine::GameObject* object = engine::GameObject::Create(name, &panel->transform());
                object->AddComponent<engine::UINode>();
                object->AddComponent<engine::BoxCollider>();
                return object;
            };
            handler->nativeAdObject = part("Content");
            handler->AdLoaded = part("Loaded");
            handler->AdLoading = part("Loading");
            handler->AdIconTexture = part("Icon")->AddComponent<engine::Image>();
            handler->AdHeadline = part("Headline")->AddComponent<engine::Text>();
            handler->AdAdvertiser = part("Advertiser")->AddComponent<engine::Text>();
            handler->ctaTxt = part("CtaText")->AddComponent<engine::Text>();
            handler->AdChoice = part("AdChoice")->AddComponent<engine::Image>();
            handler->AdverRaw = part("AdverRaw")->AddComponent<engine::Image>();
            handler->CtaRaw = part("CtaRaw")->AddComponent<engine::Image>();
            panel->SetActive(true);
        });
    }
    // The game times of the next `count` requests after the first.
    std::vector<double> RequestGaps(int count) {
        // Holds the moment of each request, the first included; the caller gets the differences
        // between neighbours, not the moments themselves.
        std::vector<double> times;
        const sdk::NativeAdLoader* last = nullptr;
        h.RunUntil(
            [&] {
                if (handler->adLoader.get() != last) {
                    last = handler->adLoader.get();
                    times.push_back(engine::Time::time);
                }
                // One more moment than gaps is needed: 5 gaps take 6 requests. If the limit of 200
                // runs out first, fewer gaps come back, so callers check the size before indexing.
                return static_cast<int>(times.size()) > count;
            },
            200);
        std::vector<double> gaps;
        for (size_t i = 1; i < times.size(); ++i)
            gaps.push_back(times[i] - times[i - 1]);
        return gaps;
    }

    engine::testing::Harness h;
    NativeAdHandler* handler = nullptr;
};

TEST_F(NativeAdHandlerTest, FailuresRetryAfterFourEightSixteenThenThirtyTwoSeconds) {
    Boot(0);
    std::vector<double> gaps = RequestGaps(5);
    // The wait doubles up to 32, and the fifth entry shows that it stays there. Together they take
    // about 92 s, well within the limit in RequestGaps.
    const double expected[] = {4, 8, 16, 32, 32};
    ASSERT_EQ(gaps.size(), 5u);
    // A failure is reported only after the 0.01 s load latency, and the wait starts then, so the
    // first gap is about 4.01 s; the 0.05 allows for whole frames.
    for (size_t i = 0; i < gaps.size(); ++i)
        EXPECT_NEAR(gaps[i], expected[i] + 0.01, 0.05) << "after failure " << i + 1;
    EXPECT_TRUE(handler->AdLoading->activeSelf()) << "still loading";
    EXPECT_FALSE(handler->isShowNative);
    EXPECT_TRUE(h.log().Contains("Native ad failed to load: No fill."));
}

TEST_F(NativeAdHandlerTest, ALoadedAdFillsThePanelAndRefreshesEveryThirtySeconds) {
    Boot(1);
    std::vector<double> gaps = RequestGaps(2);
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_NEAR(gaps[0], 30.01, 0.05);
    EXPECT_NEAR(gaps[1], 30.01, 0.05);
    EXPECT_TRUE(handler->isShowNative);
    // Successful loads leave the delay at 2; the first wait after a failure, in the test above, is
    // 4.
    EXPECT_EQ(handler->retryDelay, 2);
    EXPECT_FALSE(handler->AdHeadline->text.empty());
    EXPECT_FALSE(handler->ctaTxt->text.empty());
    EXPECT_TRUE(handler->nativeAdObject->activeSelf());
    EXPECT_FALSE(handler->AdLoading->activeSelf());
}

TEST_F(NativeAdHandlerTest, WithNativeAdsSwitchedOffNothingIsRequested) {
    // Switched off before Boot, so the panel is never activated with the setting on. The fill rate
    // of 1 rules out a failed load as the reason for what follows.
    zelk::GameSettings::Instance().native_ad = false;
    Boot(1);
    h.RunFor(5);
    EXPECT_EQ(handler->adLoader, nullptr);
    EXPECT_TRUE(handler->AdLoading->activeSelf());
}

}  // namespace

namespace {

// [SECTION] The panel's owner

TEST(NativeTravelingTest, ThePanelFollowsTheScenesAndTheirSwitchesAndASecondOwnerGivesWay) {
    zelk::GameSettings::ResetInstance();
    engine::testing::Harness h;
    NativeTraveling* first = nullptr;
    h.Boot([&](engine::Scene&) {
        engine::GameObject* owner = engine::GameObject::Create("Owner");
        first = owner->AddComponent<NativeTraveling>();
        engine::GameObject* panel = engine::GameObject::Create("Panel", &owner->transform());
        first->nativeUI = panel;
        first->homeWayPoint = {{0, 500, 0}, {-200, -600, 0}};
        first->customizeWayPoint = {{0, 700, 0}};
        first->queenEventWayPoint = {{0, 650, 0}};
    });
    // The way points belong to scenes 1 (home), 2 (customize) and 3 (queen event); scene 4 has
    // none.
    for (int index : {1, 2, 3, 4})
        engine::SceneManager::AddScene(index, "Scene", [](engine::Scene&) {});
    struct Case {
        int scene;
        bool customizeOn;
        bool shown;
        float y;
    };
    // The order matters, as one panel goes through all the cases. Where it is hidden it keeps its
    // last height: scene 4 still reads 500 from scene 1, and the last case reads 650 from scene 3.
    const Case cases[] = {
        {1, true, true, 500}, {4, true, false, 500},  {2, true, true, 700},
        {3, true, true, 650}, {2, false, false, 650},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        zelk::GameSettings::Instance().native_customize = c.customizeOn;
        // A game screen turned the panel on before the scene changed.
        first->TurnOnNative();
        engine::SceneManager::LoadScene(c.scene);
        h.Step();
        ASSERT_EQ(NativeTraveling::Instance(), first);
        EXPECT_EQ(first->nativeUI->activeSelf(), c.shown);
        EXPECT_EQ(first->nativeUI->transform().localPosition.y, c.y);
    }
    // Way points are picked by index, so 1 is the second home point, with x at -200.
    first->HomeSceneTraveling(1);
    EXPECT_EQ(first->nativeUI->transform().localPosition.x, -200);

    // A later scene's owner is gone at once; the first keeps its panel.
    engine::GameObject* later = engine::GameObject::Create("Later");
    // Checked before any Step: the second owner must switch itself off while it is being added.
    later->AddComponent<NativeTraveling>();
    EXPECT_FALSE(later->activeSelf());
    h.Step();
    EXPECT_EQ(NativeTraveling::Instance(), first);
    zelk::GameSettings::ResetInstance();
}

}  // namespace
