// The game-play interface on the shipped layout: counters and labels, the map-progress ruler,
// the first-play home, the entry panels' analytics, taps forwarded to the level, the upgrade
// offers, the connectivity gate and the rewarded-ad fallbacks, and the desktop network.
#include "ui/ui_manager.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ads_game/my_ad_controller.h"
#include "engine/core/object.h"
#include "engine/core/str.h"
#include "engine/core/time.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "recording_level.h"
#include "records/user_data.h"
#include "sdk/analytics/analytics.h"
#include "sdk/network/network.h"
#include "shell/internet_connection_check.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/services/game_settings.h"

using engine::GameObject;

namespace {

// Puts the interface on the shipped layout with a level that writes down the calls it receives.
// The network hooks read the fixture's fields, so a test changes the device's state by assigning
// to reachable.
struct UIManagerTest : ::testing::Test {
    engine::testing::Harness h;
    UserData profile;
    GameObject* root = nullptr;
    UIManager* ui = nullptr;
    RecordingLevel* level = nullptr;
    // The device's network as the tests set it; a page fetch answers at once.
    bool reachable = true;
    int settingsOpened = 0;

    void SetUp() override {
        // The recorder is shared by the whole process. Without clearing it, the event counts would
        // include what earlier tests logged.
        sdk::Analytics::Recorder().Clear();
        zelk::GameSettings::ResetInstance();
        sdk::Network::SetReachability([this] {
            return reachable ? sdk::NetworkReachability::ReachableViaLocalAreaNetwork
                             : sdk::NetworkReachability::NotReachable;
        });
        sdk::Network::SetFetchPage([this](const std::string&) {
            // The answer is fixed when the page is requested. Changing reachable later affects the
            // next request, not one already returned.
            auto request = std::make_shared<sdk::PageRequest>();
            request->succeeded = reachable;
            request->done = true;
            return request;
        });
        sdk::Network::SetOpenNetworkSettings([this] { ++settingsOpened; });
        h.Boot([this](engine::Scene&) {
            GameObject* canvas = GameObject::Create("Canvas");
            canvas->AddComponent<engine::Canvas>();
            root = engine::LoadLayout("Layouts/GamePlay.json", &canvas->transform());
            ui = GameObject::Create("UIManager")->AddComponent<UIManager>();
            level = GameObject::Create("Level")->AddComponent<RecordingLevel>();
        });
        // The layout is dereferenced right after this, so a missing file has to end the set-up
        // here.
        ASSERT_TRUE(root);
        ui->BindLayout(*root);
        ui->userData = &profile;
        ui->gamePlayManager = level;
        h.Step();
    }

    // What was logged is written before the data directory goes.
    void TearDown() override {
        sdk::Analytics::Flush();
        // The three hooks hold a pointer to this fixture, so they are emptied before it is
        // destroyed. A later call through one would otherwise read a dead object.
        sdk::Network::SetReachability({});
        sdk::Network::SetFetchPage({});
        sdk::Network::SetOpenNetworkSettings({});
        zelk::GameSettings::ResetInstance();
        // The time scale is global, and a test that fails while the game is frozen leaves it at 0.
        // Restoring it keeps the following tests' clocks running.
        engine::Time::timeScale = 1;
    }

    // A wrong path is recorded as a failure and the root is returned in its place, so the test
    // goes on without dereferencing null. Later failures in the same test may then be about the
    // root.
    GameObject& Node(const std::string& path) {
        engine::Transform* t = root->transform().Find(path);
        EXPECT_TRUE(t) << path;
        return t ? t->gameObject() : *root;
    }
    std::string TextAt(const std::string& path) {
        auto* text = Node(path).GetComponent<engine::Text>();
        // The marker differs from an empty string, which some tests expect as a label's real
        // content.
        return text ? text->text : "<no text>";
    }
    int Events(const std::string& name) {
        int n = 0;
        for (const auto& e : sdk::Analytics::Recorder().events())
            n += e.name == name;
        return n;
    }
};

TEST_F(UIManagerTest, RubiesReadInMillionsAndBillions) {
    struct Case {
        float rubys;
        const char* text;
    };
    // Amounts are cut, not rounded: 1999999 reads 1M and 12.9 reads 12. From 3e9 upwards the
    // expected text stays 2B, which matches a cap at the largest 32-bit int, 2147483647. Infinity
    // falls under the same cap.
    const Case cases[] = {{999999, "999999"}, {1000000, "1M"},
                          {1999999, "1M"},    {1.5e9f, "1B"},
                          {3e9f, "2B"},       {std::numeric_limits<float>::infinity(), "2B"},
                          {12.9f, "12"},      {-0.5f, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui->RenderRuby(c.rubys);
        EXPECT_EQ(TextAt("Ruby/Text"), c.text);
    }
}

TEST_F(UIManagerTest, TheBattleCountShowsFromTheSecondPlayOn) {
    // The first play must give empty labels, not BATTLE 1, in both places that show the count.
    profile.playTime = 1;
    ui->RenderUserData(profile);
    EXPECT_EQ(TextAt("Home/Battle"), "");
    EXPECT_EQ(TextAt("TopicBanner/Battle"), "");
    profile.playTime = 2;
    ui->RenderUserData(profile);
    EXPECT_EQ(TextAt("Home/Battle"), "BATTLE 2");
    EXPECT_EQ(TextAt("TopicBanner/Battle"), "BATTLE 2");
}

TEST_F(UIManagerTest, TheMapRulerHasAMarkPerStepLabelledDownwards) {
    struct Case {
        int likeRequire;
        std::vector<std::string> labels;  // mark 0 shows none
    };
    // At 5000 the step is 500, giving 5000 / 500 = 10 marks, and mark i reads 5000 - 500 * i: 4500
    // at mark 1 and 500 at mark 9. At 100 the step is 50, giving two marks. A requirement of 49 is
    // less than one step and gives none.
    const Case cases[] = {
        {5000, {"", "4500", "4000", "3500", "3000", "2500", "2000", "1500", "1000", "500"}},
        {100, {"", "50"}},
        {49, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.likeRequire);
        engine::Transform& marks = Node("MapProgress/Marks").transform();
        // The children have to go at once. With a deferred destroy the count would not fall inside
        // this loop and it would not end.
        while (marks.childCount() > 0)
            engine::DestroyImmediate(&marks.GetChild(0)->gameObject());
        ui->RenderNextMapProgress(c.likeRequire, 0);
        // This stops the test on a wrong count, because the loop below uses the mark's index to
        // read the expected labels.
        ASSERT_EQ(marks.childCount(), int(c.labels.size()));
        for (int i = 0; i < marks.childCount(); ++i) {
            // The label is the second child of a mark. A hidden one is compared as an empty
            // string, so leftover text in it does not matter.
            engine::Transform* label = marks.GetChild(i)->GetChild(1);
            bool shown = label->gameObject().activeSelf();
            EXPECT_EQ(shown ? label->gameObject().GetComponent<engine::Text>()->text : "",
                      c.labels[size_t(i)]);
        }
    }
    // The last case rendered no marks, yet the ruler is still 5000 high: its size does not follow
    // the requirement.
    EXPECT_EQ(Node("MapProgress").GetComponent<engine::UINode>()->size, (engine::Vec2{256, 5000}));
}

TEST_F(UIManagerTest, TheFirstPlayHomeKeepsTheStartButtonAndThePrompt) {
    ui->ShowUIFirstTime();
    engine::Transform& home = Node("Home").transform();
    for (int i = 0; i < home.childCount(); ++i) {
        SCOPED_TRACE(home.GetChild(i)->gameObject().name);
        // The check goes by position, so the start button and the prompt must remain the first two
        // children of Home in the layout.
        EXPECT_EQ(home.GetChild(i)->gameObject().activeSelf(), i < 2);
    }
    EXPECT_TRUE(Node("Home/StartButton/Finger").activeInHierarchy());
    h.RunFor(1.0);
    float y = Node("Home/TapToPlay").transform().localPosition.y;
    // Any height in a band of 15 units passes, above -250 and up to -235. The test does not pin
    // the prompt's exact place after one second.
    EXPECT_GT(y, -250);
    EXPECT_LE(y, -235);
}

TEST_F(UIManagerTest, OpeningTheDailyPanelTwiceLogsTheFirstVisitOnce) {
    GameObject* panel = GameObject::Create("DailyPanel");
    // A bare object is enough as the panel, since the test looks only at whether it is active and
    // at what was logged.
    ui->uiDailyReward = panel;
    ui->OnClickDailyReward(true);
    ui->OnClickDailyReward(false);
    ui->OnClickDailyReward(true);
    // Open, close, open gives two visits and one first visit. The flag in the profile is what
    // remembers the first, and closing logs nothing.
    EXPECT_EQ(Events("visit_daily_reward_first_time"), 1);
    EXPECT_EQ(Events("visit_daily_reward"), 2);
    EXPECT_TRUE(profile.visitDailyRewardFirstTime);
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(UIManagerTest, TapsReachTheLevel) {
    // The cards are on screen while a round runs, the equip-now button with them.
    Node("Cards").transform().localPosition.x -= 500;
    ui->ShowEquipNow(true);
    h.Step();
    ASSERT_TRUE(engine::TapNode(Node("Home/StartButton"), h));
    // The home screen goes once the level starts.
    ui->HideHomeUI();
    for (const char* path :
         {"Cards/Card_0", "Cards/Card_2", "Cards/Card_3/AdArea", "EquipNowButton"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(engine::TapNode(Node(path), h));
    }
    // The ad area on Card_3 reports item 4, not 3, so a tap there is told apart from a tap on the
    // card itself.
    EXPECT_EQ(level->calls, (std::vector<std::string>{"StartGame", "OnClickItem 0", "OnClickItem 2",
                                                      "OnClickItem 4", "EquipItemNow"}));
}

TEST_F(UIManagerTest, TheSettingsTogglesSwitchSoundAndMusic) {
    // Sound starts on and music off, so the two Off marks begin in opposite states and a mix-up
    // between them would show.
    ui->ShowSetting(true, false);
    EXPECT_FALSE(Node("Settings/Sound/Off").activeSelf());
    EXPECT_TRUE(Node("Settings/Music/Off").activeSelf());
    ASSERT_TRUE(engine::TapNode(Node("Home/SettingsButton"), h));
    ASSERT_TRUE(Node("Settings").activeSelf());
    for (const char* path : {"Settings/Sound", "Settings/Sound", "Settings/Music"})
        EXPECT_TRUE(engine::TapNode(Node(path), h)) << path;
    // Sound is tapped twice and goes off, then on. Music is tapped once from off and goes on, so
    // both Off marks end hidden.
    EXPECT_EQ(level->calls, (std::vector<std::string>{"sound off", "sound on", "music on"}));
    EXPECT_FALSE(Node("Settings/Sound/Off").activeSelf());
    EXPECT_FALSE(Node("Settings/Music/Off").activeSelf());
    ASSERT_TRUE(engine::TapNode(Node("Settings/CloseButton"), h));
    EXPECT_FALSE(Node("Settings").activeSelf());
}

TEST_F(UIManagerTest, ATapAfterTheLevelHasGoneDoesNothing) {
    // The level is destroyed immediately, so the tap finds it already gone. The fixture's own
    // level pointer must not be used after this.
    engine::DestroyImmediate(&level->gameObject());
    // The tap itself still succeeds because the button exists. It is the handler that has to
    // notice the missing level.
    EXPECT_TRUE(engine::TapNode(Node("Home/StartButton"), h));
    EXPECT_FALSE(ui->gamePlayManager);
}

TEST_F(UIManagerTest, ARefusedRewardedAdShowsTheNoVideoPopup) {
    // The connection probe has answered before the refusal comes.
    ASSERT_TRUE(h.RunUntil(
        [] {
            auto* check = InternetConnectionCheck::FindInstance();
            return check && check->hasConnection;
        },
        1));
    zelk::AdsManager::NotificationCenter().PostNotification(
        nullptr, zelk::AdsManager::kOnRewardedAdNotAvailable);
    ASSERT_TRUE(h.RunUntil([&] { return Node("NoVideo").activeSelf(); }, 1));
    EXPECT_TRUE(h.log().Contains("Video ad not available"));
    EXPECT_TRUE(engine::TapNode(Node("NoVideo/OkButton"), h));
    EXPECT_FALSE(Node("NoVideo").activeSelf());
}

TEST_F(UIManagerTest, TheConnectivityCheckOpensTheGateEveryFiveSeconds) {
    ui->StartCheckingInternet();
    // The first check runs inside the call, before any frame has passed.
    EXPECT_EQ(level->calls, std::vector<std::string>{"MarkHadInternet"});
    // The extra tenth of a second carries the clock past the five-second mark but well short of
    // ten, so exactly one more check is due.
    h.RunFor(5.1);
    EXPECT_EQ(level->calls.size(), 2u);
}

TEST_F(UIManagerTest, WithoutANetworkTheGameWaitsFrozenUntilOneComesBack) {
    reachable = false;
    ui->StartCheckingInternet();
    EXPECT_TRUE(Node("NoInternet").activeSelf());
    EXPECT_EQ(engine::Time::timeScale, 0);
    // The check goes on in real seconds while the game is frozen.
    h.RunFor(5.1);
    // The check at five seconds has run and found no network, so the level must not have been told
    // of one.
    EXPECT_TRUE(level->calls.empty());
    reachable = true;
    // This brings the total to 10.2 seconds and takes in the second repeat, the first to see the
    // network back. That one check closes the popup, restores the time scale and tells the level
    // once.
    h.RunFor(5.1);
    EXPECT_FALSE(Node("NoInternet").activeSelf());
    EXPECT_EQ(engine::Time::timeScale, 1);
    EXPECT_EQ(level->calls, std::vector<std::string>{"MarkHadInternet"});
}

TEST_F(UIManagerTest, BackFromTheNetworkSettingsTheGameResumes) {
    reachable = false;
    ui->StartCheckingInternet();
    ASSERT_TRUE(engine::TapNode(Node("NoInternet/RetryButton"), h));
    EXPECT_EQ(settingsOpened, 1);
    // Tapping the button sets this flag as it opens the settings, and the return to the
    // application uses it up.
    EXPECT_TRUE(ui->justLostInternet);
    ui->OnApplicationPause(true);
    EXPECT_EQ(engine::Time::timeScale, 0);
    // The network is still down in this test, so the game resumes because the player came back
    // from the settings, not because a new check succeeded.
    ui->OnApplicationPause(false);
    EXPECT_EQ(engine::Time::timeScale, 1);
    EXPECT_FALSE(Node("NoInternet").activeSelf());
    EXPECT_FALSE(ui->justLostInternet);
    EXPECT_EQ(level->calls, std::vector<std::string>{"MarkHadInternet"});
}

TEST_F(UIManagerTest, AProbeWaitsForTheFetchUnderWay) {
    // A network slower than the probe's cadence: pages answer only when the test says so.
    std::vector<std::shared_ptr<sdk::PageRequest>> fetches;
    // This replaces the fixture's hook, which answers at once, with one whose requests stay open.
    // It refers to the local vector, and TearDown removes it.
    sdk::Network::SetFetchPage([&fetches](const std::string&) {
        fetches.push_back(std::make_shared<sdk::PageRequest>());
        return fetches.back();
    });
    InternetConnectionCheck& probe = InternetConnectionCheck::Instance();
    h.Step();
    // The probe may or may not have asked for a page by now, so the later check compares against
    // this number instead of assuming zero.
    const size_t before = fetches.size();
    // Three explicit checks and 18 seconds of game time pass while the page stays unanswered.
    // Together they may add at most one request.
    for (int i = 0; i < 3; ++i) {
        probe.ConnectionCheck();
        h.RunFor(6);  // more than a probe's cadence
    }
    ASSERT_GE(fetches.size(), 1u);
    EXPECT_LE(fetches.size() - before, 1u) << "a fetch was started while one was under way";
    // Both fields are set between frames, so the probe sees a complete answer when it next looks
    // at the request.
    fetches.back()->succeeded = true;
    fetches.back()->done = true;
    h.Step();
    EXPECT_TRUE(probe.hasConnection);
    const size_t answered = fetches.size();
    // No frame runs before the count is read, so the new request has to be made inside the call.
    probe.ConnectionCheck();
    EXPECT_EQ(fetches.size(), answered + 1) << "the next probe fetches again";
}

TEST_F(UIManagerTest, ARefusedRewardedAdWhileOfflineOffersARetryThatAsksAgain) {
    reachable = false;
    h.RunFor(0.1);  // the probe started online has answered
    // With the device offline the check settles within the call, which is why the flag can be read
    // without running a frame.
    InternetConnectionCheck::Instance().ConnectionCheck();
    ASSERT_FALSE(InternetConnectionCheck::Instance().hasConnection);
    // The retries reach the game's ad controller; their placements are kept on the way.
    std::vector<std::string> asked;
    // The wrapper notes the placement and passes the request on unchanged, so the real controller
    // still decides whether to refuse it.
    ui->showRewardedAd = [&asked](const std::string& placement, std::function<void()> onReward) {
        asked.push_back(placement);
        return MyAdController::Instance().ShowRewardedAd(placement, std::move(onReward));
    };
    int paid = 0;
    zelk::AdsManager::NotificationCenter().PostNotification(
        nullptr, zelk::AdsManager::kOnRewardedAdNotAvailable,
        std::any(std::function<void()>([&paid] { ++paid; })));
    ASSERT_TRUE(h.RunUntil([&] { return Node("LostInternet").activeSelf(); }, 1));
    EXPECT_TRUE(h.log().Contains("No internet connection"));
    EXPECT_FALSE(Node("NoVideo").activeSelf());
    // With no ad to show, the retry is refused again and the popup comes back.
    ASSERT_TRUE(engine::TapNode(Node("LostInternet/RetryButton"), h));
    ASSERT_TRUE(h.RunUntil([&] { return Node("LostInternet").activeSelf(); }, 1));
    // The visible popup alone could be the first one still open. The recorded placement proves
    // that the retry reached the controller.
    EXPECT_EQ(asked, std::vector<std::string>{"No internet connection recall"});
    EXPECT_EQ(paid, 0);
    // Rewarded ads removed: the retry pays the reward of the first request.
    zelk::GameSettings::Instance().remove_ads_rewarded = true;
    zelk::AdsManager::ActiveRemoveAdsPack();
    ASSERT_TRUE(engine::TapNode(Node("LostInternet/RetryButton"), h));
    // The reward travelled with the first refusal and was kept through the failed retry. Paying
    // exactly once shows that it was neither lost nor paid by both retries.
    ASSERT_TRUE(h.RunUntil([&] { return paid == 1; }, 1));
    EXPECT_EQ(asked, std::vector<std::string>(2, "No internet connection recall"));
    EXPECT_FALSE(Node("LostInternet").activeSelf());
}

TEST_F(UIManagerTest, TheUpgradeOffersShowThePriceOrTheAdButton) {
    // The first argument picks the button: true shows the price and false shows the ad. One offer
    // of each kind is set up so that both forms are tested side by side.
    ui->ShowUpgradeRuby(true, 60, 1);
    ui->ShowUpgradeLike(false, 52, 3);
    EXPECT_EQ(TextAt("Home/Upgrades/Ruby/PayButton/Price"), "60");
    EXPECT_EQ(TextAt("Home/Upgrades/Ruby/Level"), "LEVEL: 1");
    EXPECT_TRUE(Node("Home/Upgrades/Ruby/PayButton").activeSelf());
    EXPECT_FALSE(Node("Home/Upgrades/Ruby/AdButton").activeSelf());
    EXPECT_EQ(TextAt("Home/Upgrades/Like/Level"), "LEVEL: 3");
    EXPECT_FALSE(Node("Home/Upgrades/Like/PayButton").activeSelf());
    EXPECT_TRUE(Node("Home/Upgrades/Like/AdButton").activeSelf());
    for (const char* path : {"Home/Upgrades/Ruby/PayButton", "Home/Upgrades/Like/AdButton",
                             "Home/CustomizeButton", "Home/QueenButton"})
        EXPECT_TRUE(engine::TapNode(Node(path), h)) << path;
    // The like offer is taken through its ad button, and the level receives that as a separate
    // form of the call.
    EXPECT_EQ(level->calls, (std::vector<std::string>{"UpgradeRubyBonus", "UpgradeLikeBonus ad",
                                                      "GoCustomize", "GoQueenEvent"}));
    // A pay button once hidden stays hidden.
    ui->ShowUpgradeLike(true, 62, 4);
    EXPECT_FALSE(Node("Home/Upgrades/Like/PayButton").activeSelf());
    EXPECT_FALSE(Node("Home/Upgrades/Like/AdButton").activeSelf());
}

TEST_F(UIManagerTest, TheScoreBoardShowsTheThreeScoresAndGoesAway) {
    ui->ShowPoint(3, 5, 4);
    EXPECT_EQ(TextAt("Score/Points/Point_1/Text"), "3");
    EXPECT_EQ(TextAt("Score/Points/Point_2/Text"), "5");
    EXPECT_EQ(TextAt("Score/Points/Point_3/Text"), "4");
    h.RunFor(0.5);
    // The board is at -500 after half a second and back at -940 after 2.6 seconds in total, so the
    // two waits cover both its arrival and its departure.
    EXPECT_NEAR(Node("Score/Points").transform().localPosition.y, -500, 0.01);
    h.RunFor(2.1);
    EXPECT_NEAR(Node("Score/Points").transform().localPosition.y, -940, 0.01);
    EXPECT_NEAR(Node("Score/Points/Point_3").transform().localEulerAngles().y, 180, 0.5);
}

TEST(DesktopReachability, ADefaultRouteOnAnInterfaceThatIsUp) {
    const std::string folder = CATWALK_TEST_FIXTURES "/ui/";
    struct Case {
        const char* file;
        std::vector<std::string> up;
        sdk::NetworkReachability expected;
    };
    // The rows with route_wifi.txt differ only in which interface is up, so a default route counts
    // only if its own interface is in the list. A table that cannot be opened gives NotReachable,
    // not an error.
    const Case cases[] = {
        {"route_wifi.txt", {"wlan0"}, sdk::NetworkReachability::ReachableViaLocalAreaNetwork},
        {"route_wifi.txt", {"eth0"}, sdk::NetworkReachability::NotReachable},
        {"route_local_only.txt", {"wlan0"}, sdk::NetworkReachability::NotReachable},
        {"no_such_table.txt", {"wlan0"}, sdk::NetworkReachability::NotReachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(sdk::DesktopReachability(folder + c.file, c.up), c.expected);
    }
}

// A page on this machine: a free loopback port that accepts connections, or one that refuses
// them (bound, so that nobody else takes it, but not listening).
class LoopbackPage {
  public:
    explicit LoopbackPage(bool answers) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // Zeroing the address leaves port 0, which asks the system for any free port. That is why
        // getsockname has to follow bind: it writes the port actually given into the same
        // structure.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        auto* any = reinterpret_cast<sockaddr*>(&address);
        EXPECT_EQ(bind(fd_, any, size), 0);
        EXPECT_EQ(getsockname(fd_, any, &size), 0);
        if (answers) {
            // Nothing calls accept. For a listening socket the system completes the handshake
            // itself and queues the connection, so the probe's connect succeeds without a server
            // loop.
            EXPECT_EQ(listen(fd_, 4), 0);
        }
        // The port is held in network byte order and has to be converted before it is printed.
        uri = engine::Str("http://127.0.0.1:", ntohs(address.sin_port), "/");
    }
    ~LoopbackPage() { close(fd_); }
    // The object owns its descriptor. A copy would close the same number twice, and the second
    // close could hit an unrelated file.
    LoopbackPage(const LoopbackPage&) = delete;
    LoopbackPage& operator=(const LoopbackPage&) = delete;

    std::string uri;

  private:
    int fd_;
};

// The desktop's page fetch connects on the network's queue: drained on the main thread, the
// connect runs inside the drain, and the probe takes its answer in the next frame.
TEST(DesktopFetch, TheProbeConnectsOnTheNetworkQueueAndAnswersInTheNextFrame) {
    struct Case {
        bool answers;
        const char* logged;
    };
    const Case cases[] = {{true, "has internet connection"}, {false, "no internet connection"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // In this mode queued work waits until the test runs it, so the connect happens at a known
        // point between two frames.
        engine::testing::Harness h({.workerMode = engine::WorkerMode::Drained});
        LoopbackPage page(c.answers);
        sdk::Network::SetReachability(
            [] { return sdk::NetworkReachability::ReachableViaLocalAreaNetwork; });
        // The queue belongs to this pass's harness, so the pointer is cleared at the end of the
        // loop body, before the harness is destroyed.
        sdk::Network::SetQueue(&h.workerQueue());
        h.Boot([](engine::Scene&) {});
        InternetConnectionCheck& probe = InternetConnectionCheck::Instance();
        // The address must be replaced before the first frame, because that is when the probe asks
        // for its page.
        probe.uri = page.uri;
        h.Step();  // the probe starts and asks for the page
        // The return value is the number of jobs run. A result of 0 would mean the connect had
        // been made elsewhere, such as directly in the frame.
        EXPECT_EQ(h.workerQueue().RunDue(), 1) << "the fetch did not go to the queue";
        EXPECT_FALSE(h.log().Contains(c.logged)) << "answered outside a frame";
        h.Step();
        EXPECT_TRUE(h.log().Contains(c.logged));
        EXPECT_EQ(probe.hasConnection, c.answers);
        sdk::Network::SetQueue(nullptr);
        sdk::Network::SetReachability({});
    }
}

TEST(DesktopNetworkSettings, TheFirstKnownProgramOnThePathOpensOnItsNetworkPage) {
    namespace fs = std::filesystem;
    const fs::path bin = fs::path(CATWALK_TEST_OUTPUT) / "network_settings_bin";
    // Programs left by an earlier run would make the first check fail, since it expects a folder
    // with nothing known in it.
    fs::remove_all(bin);
    fs::create_directories(bin);
    EXPECT_TRUE(sdk::NetworkSettingsCommand(bin.string()).empty());
    // The files are created with gnome-control-center last, yet it is the one expected, so the
    // choice follows the command's own order of preference.
    for (const char* name : {"nm-connection-editor", "gnome-control-center"}) {
        std::ofstream(bin / name) << "#!/bin/sh\n";
        // A newly written file has no execute permission, so it is added here to make each one
        // look like a program. The test does not run them.
        fs::permissions(bin / name, fs::perms::owner_all);
    }
    // The first entry does not exist, so the search has to pass over a missing folder and go on to
    // the next.
    const std::string path = "/nonexistent:" + bin.string();
    EXPECT_EQ(sdk::NetworkSettingsCommand(path),
              (std::vector<std::string>{(bin / "gnome-control-center").string(), "wifi"}));
}

}  // namespace
