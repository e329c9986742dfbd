// The result screens of the game-play layout drawn offscreen as a player sees them after a
// level, over the game's sky: the win screen, the rubies flying to the wallet, the lose screen,
// the reward offer, the new-map popup over the map bar, and the topic card revealing its topic.
// Each is saved as a PNG in the tests' output folder (results_*.png) and checked to draw what it
// should: a panel of many colours with its title's colour among them, rubies where they fly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "accessibility_check.h"
#include "app/pause_menu.h"
#include "engine/assets/assets.h"
#include "engine/backends/gl_renderer.h"
#include "engine/backends/sdl_platform.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "level/game_play_manager.h"
#include "level/level_results.h"
#include "records/catalogue_loader.h"
#include "records/user_data.h"
#include "test_flow.h"
#include "ui/game_play_interface.h"
#include "ui/home_screen.h"
#include "ui/home_upgrades.h"
#include "ui/result_screens.h"
#include "ui/reward_offer.h"
#include "ui/ruby_counter.h"
#include "ui/settings_panel.h"

using namespace engine;

namespace {

// The map bar filling to the end, then the new map's popup, as the level's results show them.
engine::Routine ShowMapThenPopup(ResultScreens& screens, const MapData& map) {
    std::shared_ptr<engine::Signal<>> bar = screens.ShowNextMapProgress(1, map.mapImg);
    engine::Signal<>& shown = *bar;
    co_await shown;
    screens.ShowNextMapPopup(map.mapImgPopup, map.name);
}

// The game-play scene's sky.
constexpr Color kSky{0.98f, 0.86f, 0.95f, 1};

std::string OutputPath(const std::string& name) {
    std::filesystem::create_directories(CATWALK_TEST_OUTPUT);
    return std::string(CATWALK_TEST_OUTPUT) + "/" + name;
}

// The colour drawn at the centre of a UI node.
Color PixelAt(const FrameImage& frame, GameObject& node) {
    Vec2 p = Canvas::CanvasToScreen(WorldRect(node).center());
    return frame.PixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
}

class ResultScreensScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions options;
        options.vsync = false;
        if (!platform_.Init(options)) {
            if (std::getenv("CATWALK_SKIP_GL_TESTS"))
                GTEST_SKIP() << "no OpenGL context can be created on this machine";
            FAIL() << "no OpenGL context could be created; set CATWALK_SKIP_GL_TESTS=1 to skip";
        }
        ASSERT_TRUE(renderer_.Init(nullptr)) << "the renderer's shaders did not build";
        // The shipped content, whatever folder an earlier test of this program chose.
        Assets::SetContentRoot(CATWALK_CONTENT_DIR);
        catalogues_ = LoadCatalogues(CATWALK_CONTENT_DIR);
    }
    void TearDown() override {
        SetRenderBackend(nullptr);
        renderer_.Shutdown();
        platform_.Shutdown();
        Screen::width = 1080;
        Screen::height = 1920;
        Time::timeScale = 1;
    }

    // The layout on a canvas over the sky, its interface bound, the home screen gone and the
    // ruby counter where the result screens have it.
    void Boot() {
        harness_.Boot([this](Scene&) {
            auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
            camera->gameObject().tag = "MainCamera";
            camera->backgroundColor = kSky;
            GameObject* canvas = GameObject::Create("Canvas");
            canvas->AddComponent<Canvas>();
            root_ = LoadLayout("Layouts/GamePlay.json", &canvas->transform());
            ui_ = BuildGamePlayInterface(root_);
            level_ = GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
            AddLevelParts(*level_);
            flow_ = GameObject::Create("Flow")->AddComponent<TestFlow>();
        });
        ASSERT_NE(root_, nullptr);
        // The level pays the rubies that fly from the result screens to the wallet. The interface
        // is not handed it: the screens are shown here one by one, not led on by the level.
        flow_->Use(profile_);
        level_->ReceiveData(profile_, *flow_);
        level_->ui = ui_;
        level_->results->rubyTemplate = &Node("RubyFlight/Ruby");
        level_->results->spawnPos = &Node("RubyFlight/Spawn");
        level_->results->walletPos = &Node("Ruby/Icon");
        ui_.homeScreen->HideHomeUI();
        ui_.rubyCounter->MoveRubyCounter(506.5f, 0.5f);
        profile_.currentRuby = 420;
        ui_.rubyCounter->RenderRuby(profile_.currentRuby);
    }

    FrameImage Render() {
        SetRenderBackend(&renderer_);
        harness_.Step();
        SetRenderBackend(nullptr);
        return renderer_.ReadFrame();
    }

    GameObject& Node(const std::string& path) {
        Transform* t = root_->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t ? t->gameObject() : *root_;
    }

    engine::testing::Harness harness_;
    SdlPlatform platform_;
    GlRenderer renderer_;
    Catalogues catalogues_;
    UserData profile_;
    GameObject* root_ = nullptr;
    GamePlayInterface ui_;
    GamePlayManager* level_ = nullptr;
    TestFlow* flow_ = nullptr;
};

TEST_F(ResultScreensScreenshotTest, EachResultScreenDrawsARealPanel) {
    const MapData& milan = catalogues_.topicData.topicInMap.at(1);
    const Topic& topic = catalogues_.topicData.topics.at(3);
    struct Case {
        const char* picture;
        const char* panel;
        const char* title;  // a label of the panel whose colour must show
        std::function<void(const GamePlayInterface&)> show;
        double settle;
    };
    const Case cases[] = {
        {"results_win.png", "Win", "Win/Title",
         [](const GamePlayInterface& ui) {
             ui.resultScreens->ThrowUIWinData(17, 210);
             ui.resultScreens->ShowUIWin();
             ui.resultScreens->ShowBtnBonus(0);
         },
         3.2},
        {"results_lose.png", "Lose", "Lose/Title",
         [](const GamePlayInterface& ui) {
             ui.resultScreens->ThrowUILoseData(4, 130);
             ui.resultScreens->ShowUILost();
         },
         0.5},
        {"results_offer.png", "RewardOffer", "RewardOffer/Title",
         [this](const GamePlayInterface& ui) {
             ui.rewardOffer->LoadRewardItem(profile_, catalogues_.allModelData,
                                            catalogues_.customizeData, false);
             // The offer freezes the game; the frames here still have to pass.
             Time::timeScale = 1;
         },
         0.5},
        {"results_newmap.png", "NewMapPopup", "NewMapPopup/Title",
         [&milan](const GamePlayInterface& ui) {
             ui.resultScreens->StartRoutine(ShowMapThenPopup(*ui.resultScreens, milan));
         },
         3.4},
        {"results_topic.png", "NextTopic", "NextTopic/Title",
         [&milan, &topic](const GamePlayInterface& ui) {
             ui.resultScreens->ShowNextMapProgress(0.4f, milan.mapImg);
             ui.resultScreens->ShowUINextTopicProgress(100, topic.topicImage, topic.topicName);
         },
         3.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        ASSERT_NO_FATAL_FAILURE(Boot());
        c.show(ui_);
        harness_.RunFor(c.settle);
        FrameImage frame = Render();
        ASSERT_TRUE(renderer_.Screenshot(OutputPath(c.picture)));
        accessibility::ExpectAccessible(renderer_.ReadFrame(), c.picture);

        GameObject& panel = Node(c.panel);
        ASSERT_TRUE(panel.activeInHierarchy());
        Rect r = WorldRect(panel);
        Vec2 lo = Canvas::CanvasToScreen(r.min), hi = Canvas::CanvasToScreen(r.max);
        std::set<uint32_t> colours;
        int sky = 0, pixels = 0;
        bool titleColour = false;
        const Color title = Node(c.title).GetComponent<Text>()->color;
        for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); y += 2) {
            for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); x += 2) {
                Color p = frame.PixelAt(x, y);
                colours.insert(static_cast<uint32_t>(p.r * 31) << 10 |
                               static_cast<uint32_t>(p.g * 31) << 5 |
                               static_cast<uint32_t>(p.b * 31));
                ++pixels;
                sky += std::abs(p.r - kSky.r) + std::abs(p.g - kSky.g) + std::abs(p.b - kSky.b) <
                       0.05f;
                titleColour |=
                    std::abs(p.r - title.r) + std::abs(p.g - title.g) + std::abs(p.b - title.b) <
                    0.06f;
            }
        }
        EXPECT_GT(colours.size(), 150u);
        // The panel covers the sky where it stands.
        EXPECT_LT(sky, pixels / 10);
        EXPECT_TRUE(titleColour);
    }
}

// The home screen of a third play with each of its panels opened from its button in turn: the
// settings with the switches' words, then the remove-ads panel with its price; the panel opened
// last stands alone. The upgrade offers and their prices sit clear of the banner's strip at the
// foot of the screen. The pictures are home_settings.png and home_noads.png.
TEST_F(ResultScreensScreenshotTest, TheHomeScreenShowsEachPanelAlone) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    constexpr float kBannerHeight = 160;  // the ad banner's strip, in canvas units
    // The ruby counter back where the home screen has it (Boot puts it where the result
    // screens do), clear of the side buttons.
    constexpr float kHomeRubyY = 860;
    engine::tween::KillAll(&Node("Ruby"));
    Node("Ruby").transform().localPosition.y = kHomeRubyY;
    Node("Home").SetActive(true);
    profile_.playTime = 3;
    profile_.music = false;
    ui_.GetData(profile_, *flow_, *level_, nullptr);
    ui_.homeScreen->RenderUserData(profile_);
    ui_.settingsPanel->ShowSetting(profile_.sound, profile_.music);
    ui_.upgrades->ShowUpgradeRuby();
    ui_.upgrades->ShowUpgradeLike();
    const std::pair<const char*, int> offers[] = {
        {"Home/Upgrades/Ruby", HomeUpgrades::RubyBonusPrice(profile_.bonusRubyCost)},
        {"Home/Upgrades/Like", HomeUpgrades::LikeBonusPrice(profile_.bonusLikeCost)},
    };
    for (const auto& [offer, price] : offers) {
        SCOPED_TRACE(offer);
        EXPECT_GE(WorldRect(Node(offer)).min.y, kBannerHeight);
        const std::string pay = std::string(offer) + "/PayButton";
        EXPECT_TRUE(Node(pay).activeInHierarchy());
        EXPECT_EQ(Node(pay + "/Price").GetComponent<Text>()->text, std::to_string(price));
    }
    struct Case {
        const char* picture;
        const char* button;
        const char* panel;
        const char* other;
        const char* label;  // a label of the panel that must be drawn in its colour
    };
    const Case cases[] = {
        {"home_settings.png", "Home/SettingsButton", "Settings", "RemoveAds", "Settings/Title"},
        {"home_noads.png", "Home/RemoveAdsButton", "RemoveAds", "Settings",
         "RemoveAds/NotRemoved/BuyButton/Label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        Node(c.button).GetComponent<Button>()->onClick.Invoke();
        harness_.RunFor(0.2);
        FrameImage frame = Render();
        ASSERT_TRUE(renderer_.Screenshot(OutputPath(c.picture)));
        accessibility::ExpectAccessible(renderer_.ReadFrame(), c.picture);
        EXPECT_TRUE(Node(c.panel).activeInHierarchy());
        EXPECT_FALSE(Node(c.other).activeInHierarchy());
        // The panel's label is drawn: its colour shows inside its rectangle.
        Rect r = WorldRect(Node(c.label));
        Vec2 lo = Canvas::CanvasToScreen(r.min), hi = Canvas::CanvasToScreen(r.max);
        const Color ink = Node(c.label).GetComponent<Text>()->color;
        int inked = 0;
        for (int y = static_cast<int>(std::min(lo.y, hi.y));
             y < static_cast<int>(std::max(lo.y, hi.y)); ++y) {
            for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x) {
                Color p = frame.PixelAt(x, y);
                inked +=
                    std::abs(p.r - ink.r) + std::abs(p.g - ink.g) + std::abs(p.b - ink.b) < 0.1f;
            }
        }
        EXPECT_GT(inked, 20);
    }
    EXPECT_EQ(Node("Settings/Music/State").GetComponent<Text>()->text, "OFF");
}

// Just after the collect tap: the win screen has gone and the level's rubies fly from where its
// ruby label was to the wallet, each drawn where it is. The picture is results_flight.png.
TEST_F(ResultScreensScreenshotTest, RubiesFlyFromTheWinScreenToTheWallet) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    ui_.resultScreens->ThrowUIWinData(17, 210);
    ui_.resultScreens->ShowUIWin();
    level_->results->sessionRuby = 210;
    level_->results->GetRuby();
    ui_.resultScreens->HideUIWin();
    harness_.RunFor(0.45);
    FrameImage frame = Render();
    ASSERT_TRUE(renderer_.Screenshot(OutputPath("results_flight.png")));
    accessibility::ExpectAccessible(renderer_.ReadFrame(), "results_flight.png");
    Transform& spawn = Node("RubyFlight/Spawn").transform();
    ASSERT_GT(spawn.childCount(), 0);
    for (Transform* ruby : spawn.children()) {
        Color p = PixelAt(frame, ruby->gameObject());
        EXPECT_GT(p.r, p.g + 0.2f) << "a red ruby, not the sky";
    }
}

// The player's pause (P) over the result screens' layout: the dimmed game, the "Paused" panel
// and its play-on button, which can be tapped. The picture is pause.png.
TEST_F(ResultScreensScreenshotTest, ThePausePanelStandsOverTheGame) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    ui_.resultScreens->ShowUIWin();
    harness_.RunFor(1);
    app::PauseMenu* menu = app::PauseMenu::Create();
    harness_.Step();
    menu->Pause();
    FrameImage frame = Render();
    ASSERT_TRUE(renderer_.Screenshot(OutputPath("pause.png")));
    accessibility::ExpectAccessible(renderer_.ReadFrame(), "pause.png");
    EXPECT_TRUE(IsTappable(*FindNode("Pause/Panel/CloseButton")));
    EXPECT_FALSE(IsTappable(Node("Win/CollectButton")))
        << "the game under the panel is out of play";
    menu->Resume();
}

}  // namespace
