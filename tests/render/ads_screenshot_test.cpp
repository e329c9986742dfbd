// The ad kinds as a player sees them, drawn offscreen over the game's sky by the real ads stack
// (the simulated SDKs filling every load): the banner strip, the MREC card, the native panel in
// its in-play place, an interstitial, a rewarded ad counting down, and, after the window regained
// its focus, the loading cover and the app-open ad that greets the player back. Each is saved as a
// PNG in the tests' output folder (ads_*.png) and checked to draw what it should where it should.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "accessibility_check.h"
#include "ads_game/ads_stack.h"
#include "ads_game/my_ad_controller.h"
#include "ads_game/native_ads.h"
#include "engine/assets/assets.h"
#include "engine/backends/gl_renderer.h"
#include "engine/backends/sdl_platform.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/platform/prefs.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "records/user_data.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/ads/ads_mediation.h"
#include "zelk/services/consent_flow.h"
#include "zelk/services/game_settings.h"

using namespace engine;

namespace {

// The camera clears to this colour and LookAt compares pixels against it, so anything near it
// inside an ad's rectangle counts as not covered. Both sides must use the same constant.
constexpr Color kSky{0.98f, 0.86f, 0.95f, 1};

// The folder is made on demand at each call; a folder that already exists is no error for
// create_directories.
std::string OutputPath(const std::string& name) {
    std::filesystem::create_directories(CATWALK_TEST_OUTPUT);
    return std::string(CATWALK_TEST_OUTPUT) + "/" + name;
}

// The fixture boots the ads stack on the harness and draws it with a real OpenGL renderer. Much of
// what it sets is global (the content root, the settings, the service queue, the screen size), so
// whatever points into the fixture has to be cleared in TearDown before the members go.
class AdsScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL picks its video driver when it initialises, so this has to come before
        // platform_.Init. The last argument replaces a value already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions options;
        options.vsync = false;
        if (!platform_.Init(options)) {
            // Only the variable's presence is tested, so even "0" skips. Without it a machine that
            // has no OpenGL fails the test instead of passing over it quietly.
            if (std::getenv("CATWALK_SKIP_GL_TESTS"))
                GTEST_SKIP() << "no OpenGL context can be created on this machine";
            FAIL() << "no OpenGL context could be created; set CATWALK_SKIP_GL_TESTS=1 to skip";
        }
        ASSERT_TRUE(renderer_.Init(nullptr)) << "the renderer's shaders did not build";
        Assets::SetContentRoot(CATWALK_CONTENT_DIR);
        zelk::GameSettings::ResetInstance();
        // The queue belongs to harness_, which is why TearDown sets this pointer back to null.
        zelk::PrimaryMediation::SetDefaultServiceQueue(&harness_.workerQueue());
        Prefs::SetInt(zelk::ConsentFlow::consentKey, 1);
        profile_.playTime = 3;
        MyAdController::userData = &profile_;
        AdsStackConfig config;
        // Both simulated SDKs get the same settings: every load fills, and a fixed seed keeps
        // their random choices the same from run to run. The latencies are short but not zero, so
        // an ad is not ready at once and the test has to wait for it with RunUntil.
        config.mediation.fillRate = config.mobileAds.fillRate = 1;
        config.mediation.seed = config.mobileAds.seed = 4;
        config.mediation.initLatencySeconds = config.mobileAds.initLatencySeconds = 0.05;
        config.mediation.loadLatencySeconds = config.mobileAds.loadLatencySeconds = 0.05;
        harness_.Boot([config](Scene&) {
            auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
            camera->gameObject().tag = "MainCamera";
            camera->backgroundColor = kSky;
            BuildAdsStack(config);
        });
        // The game-play scene's panel place, as its scene load gives it.
        ASSERT_TRUE(harness_.RunUntil([] { return zelk::AdsManager::IsRewardedAdReady(); }, 10));
    }
    // Googletest calls this even when SetUp failed or skipped, so both Shutdown calls must cope
    // with an Init that failed or never ran. The renderer goes before the platform, whose OpenGL
    // context it draws with.
    void TearDown() override {
        MyAdController::userData = nullptr;
        SetRenderBackend(nullptr);
        renderer_.Shutdown();
        platform_.Shutdown();
        // The screen size is static and outlives the fixture, so it is put back for the tests that
        // follow in the same process.
        Screen::width = 1080;
        Screen::height = 1920;
        zelk::PrimaryMediation::SetDefaultServiceQueue(nullptr);
        zelk::GameSettings::ResetInstance();
    }

    // The renderer is attached for one step only; the steps spent waiting elsewhere run without
    // it. The call therefore moves the game on by a frame, and checks made after it see the state
    // that was drawn. The saved picture and the returned pixels come from that same frame.
    FrameImage Shoot(const char* picture) {
        SetRenderBackend(&renderer_);
        harness_.Step();
        SetRenderBackend(nullptr);
        EXPECT_TRUE(renderer_.Screenshot(OutputPath(picture)));
        FrameImage frame = renderer_.ReadFrame();
        accessibility::ExpectAccessible(frame, picture);
        return frame;
    }

    // The colours drawn over the node's rectangle, and how much of it is the bare sky.
    struct Look {
        size_t colours = 0;
        float sky = 0;
    };
    // Turns the node's canvas rectangle into screen pixels and samples every second pixel both
    // ways, about a quarter of them. The vertical ends are sorted because the conversion may turn
    // the axis over.
    static Look LookAt(const FrameImage& frame, GameObject& node) {
        Rect r = WorldRect(node);
        Vec2 lo = Canvas::CanvasToScreen(r.min), hi = Canvas::CanvasToScreen(r.max);
        std::set<uint32_t> colours;
        int sky = 0, pixels = 0;
        for (int y = static_cast<int>(std::min(lo.y, hi.y));
             y < static_cast<int>(std::max(lo.y, hi.y)); y += 2) {
            for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); x += 2) {
                Color p = frame.PixelAt(x, y);
                // Each channel is cut to five bits, so nearly equal shades count as one colour.
                // The sky itself gives 30, 26 and 29, packed as 30720 + 832 + 29 = 31581.
                colours.insert(static_cast<uint32_t>(p.r * 31) << 10 |
                               static_cast<uint32_t>(p.g * 31) << 5 |
                               static_cast<uint32_t>(p.b * 31));
                ++pixels;
                // The three channel differences are summed. Rounding to eight bits stays far below
                // the limit, while pure white is 0.02 + 0.14 + 0.05 = 0.21 away and does not pass
                // for sky.
                sky += std::abs(p.r - kSky.r) + std::abs(p.g - kSky.g) + std::abs(p.b - kSky.b) <
                       0.05f;
            }
        }
        // A rectangle with no pixels reports no colours and all sky, so an ad of no size fails the
        // checks instead of dividing by zero.
        return {colours.size(), pixels ? float(sky) / float(pixels) : 1};
    }

    // Members are destroyed in reverse order, so the harness outlives the platform, the renderer
    // and the profile.
    engine::testing::Harness harness_;
    SdlPlatform platform_;
    GlRenderer renderer_;
    UserData profile_;
};

// The kinds run one after another in a single scene, so each part depends on the one before having
// cleaned up. The full-screen ads all use the node name "AdOverlay", and each must be gone before
// the next is looked for.
TEST_F(AdsScreenshotTest, EachAdKindDrawsWhereThePlayerMeetsIt) {
    // The banner, shown by the controller's start-up, along the foot of the screen.
    ASSERT_TRUE(harness_.RunUntil(
        [] { return FindNode("BANNER") && FindNode("BANNER")->activeSelf(); }, 5));
    {
        FrameImage frame = Shoot("ads_banner.png");
        GameObject& banner = *FindNode("BANNER");
        EXPECT_EQ(WorldRect(banner).min.y, 0);
        Look look = LookAt(frame, banner);
        EXPECT_GT(look.colours, 20u);
        EXPECT_LT(look.sky, 0.1f);
    }
    // The MREC card in the middle.
    MyAdController::Instance().ToggleMRec();
    ASSERT_TRUE(
        harness_.RunUntil([] { return FindNode("MREC") && FindNode("MREC")->activeSelf(); }, 5));
    {
        FrameImage frame = Shoot("ads_mrec.png");
        Look look = LookAt(frame, *FindNode("MREC"));
        EXPECT_GT(look.colours, 20u);
        EXPECT_LT(look.sky, 0.1f);
    }
    // The same call that showed the card hides it again.
    MyAdController::Instance().ToggleMRec();
    harness_.Step();
    EXPECT_FALSE(FindNode("MREC")->activeSelf());

    // The native panel beside the item cards, filled with a house ad.
    NativeTraveling* native = NativeTraveling::Instance();
    ASSERT_TRUE(native);
    native->TurnOnNative();
    native->HomeSceneTraveling(1);
    ASSERT_TRUE(harness_.RunUntil([] { return NativeAdHandler::FindInstance()->isShowNative; }, 5));
    {
        FrameImage frame = Shoot("ads_native.png");
        GameObject& panel = *native->nativeUI;
        Look look = LookAt(frame, panel);
        EXPECT_GT(look.colours, 60u);
        EXPECT_LT(look.sky, 0.2f);
        EXPECT_FALSE(panel.transform()
                         .Find("Content/Headline")
                         ->gameObject()
                         .GetComponent<Text>()
                         ->text.empty());
        EXPECT_FALSE(panel.transform().Find("Loading")->gameObject().activeSelf());
    }
    native->TurnOffNative();

    // An interstitial over everything, closeable at once.
    zelk::AdsManager::SetTimeToUnlockInterAd(0);
    ASSERT_TRUE(harness_.RunUntil([] { return zelk::AdsManager::IsInterAdReady(); }, 5));
    ASSERT_TRUE(MyAdController::Instance().ShowInterAd("BtnHome"));
    harness_.RunFor(0.5);
    {
        FrameImage frame = Shoot("ads_interstitial.png");
        GameObject* card = FindNode("AdOverlay/Card");
        ASSERT_TRUE(card);
        Look look = LookAt(frame, *card);
        EXPECT_GT(look.colours, 40u);
        EXPECT_LT(look.sky, 0.05f);
        EXPECT_TRUE(FindNode("AdOverlay/CloseButton")->activeSelf());
        EXPECT_TRUE(IsTappable(*FindNode("AdOverlay/CloseButton")));
    }
    ASSERT_TRUE(TapNode("AdOverlay/CloseButton", harness_));
    ASSERT_TRUE(harness_.RunUntil([] { return !FindNode("AdOverlay"); }, 2));

    // A rewarded ad counting down to its reward.
    ASSERT_TRUE(harness_.RunUntil([] { return zelk::AdsManager::IsRewardedAdReady(); }, 5));
    // A count rather than a flag: the wait for exactly 1 below also fails if the reward is paid
    // twice.
    int paid = 0;
    ASSERT_TRUE(
        MyAdController::Instance().ShowRewardedAd("GamePlay Claim x2 Ruby", [&] { ++paid; }));
    harness_.RunFor(2);
    {
        FrameImage frame = Shoot("ads_rewarded.png");
        GameObject* card = FindNode("AdOverlay/Card");
        ASSERT_TRUE(card);
        EXPECT_GT(LookAt(frame, *card).colours, 40u);
        const std::string countdown =
            FindNode("AdOverlay/Card/Countdown")->GetComponent<Text>()->text;
        // Searching backwards from position 0 can match only at the start, so this is a "starts
        // with" test that leaves the number of seconds open.
        EXPECT_EQ(countdown.rfind("Reward in ", 0), 0u) << countdown;
        EXPECT_FALSE(FindNode("AdOverlay/CloseButton")->activeSelf()) << "not before 5 s";
    }
    ASSERT_TRUE(harness_.RunUntil(
        [] {
            return FindNode("AdOverlay/CloseButton")->activeSelf() &&
                   FindNode("AdOverlay/Card/Countdown")->GetComponent<Text>()->text ==
                       "Reward earned!";
        },
        20));
    ASSERT_TRUE(TapNode("AdOverlay/CloseButton", harness_));
    ASSERT_TRUE(harness_.RunUntil([&] { return paid == 1 && !FindNode("AdOverlay"); }, 2));

    // Back from elsewhere once the capping window has passed: the loading cover, then the
    // app-open ad.
    ASSERT_TRUE(harness_.RunUntil(
        [] { return zelk::AdsManager::Instance().adsMediation->IsAppOpenAdReady(); }, 10));
    zelk::AdsManager::SetTimeToUnlockAppOpenAd(0);
    zelk::AdsManager::Instance().skipAppOpenAdOnNextShowRequest = false;
    // The step between the two calls gives the game a frame while paused, so that leaving and
    // returning do not fall together.
    Application::SendPause(true);
    harness_.Step();
    Application::SendPause(false);
    engine::GameObject* cover = MyAdController::Instance().popupAdLoading.get();
    ASSERT_TRUE(cover);
    ASSERT_TRUE(harness_.RunUntil([&] { return cover->activeInHierarchy(); }, 2));
    // This wait and the step inside Shoot must both end while the cover is still up; a longer wait
    // could run into the ad itself.
    harness_.RunFor(0.2);
    {
        FrameImage frame = Shoot("ads_loading.png");
        EXPECT_EQ(FindNode("AdOverlay"), nullptr) << "the cover comes first";
        EXPECT_GT(LookAt(frame, cover->transform().Find("Panel")->gameObject()).colours, 20u);
    }
    ASSERT_TRUE(harness_.RunUntil([] { return FindNode("AdOverlay") != nullptr; }, 3));
    EXPECT_FALSE(cover->activeInHierarchy());
    harness_.RunFor(0.3);
    {
        FrameImage frame = Shoot("ads_appopen.png");
        // The title tells this ad from the other kinds, which use the same overlay and card nodes.
        EXPECT_EQ(FindNode("AdOverlay/Card/Title")->GetComponent<Text>()->text, "Welcome back!");
        EXPECT_GT(LookAt(frame, *FindNode("AdOverlay/Card")).colours, 40u);
    }
}

}  // namespace
