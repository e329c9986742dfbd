// The connectivity panel on the shipped layout: the gate the checks open every five seconds,
// the frozen game without a network and its return from the network settings, the probe that
// waits for its fetch, and the fallbacks of a refused rewarded ad; and the desktop network it
// stands on: reachability, the page fetch on the network's queue and the network settings.
#include "ui/connectivity_panel.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ads_game/my_ad_controller.h"
#include "engine/core/str.h"
#include "engine/testing/ui_test_tap.h"
#include "game_play_ui_test.h"
#include "shell/internet_connection_check.h"
#include "zelk/ads/ads_manager.h"

namespace {

using ConnectivityPanelTest = GamePlayUITest;

TEST_F(ConnectivityPanelTest, ARefusedRewardedAdShowsTheNoVideoPopup) {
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

TEST_F(ConnectivityPanelTest, TheConnectivityCheckOpensTheGateEveryFiveSeconds) {
    ui.connectivity->StartCheckingInternet();
    EXPECT_EQ(level->calls, std::vector<std::string>{"MarkHadInternet"});
    h.RunFor(5.1);
    EXPECT_EQ(level->calls.size(), 2u);
}

TEST_F(ConnectivityPanelTest, WithoutANetworkTheGameWaitsFrozenUntilOneComesBack) {
    reachable = false;
    ui.connectivity->StartCheckingInternet();
    EXPECT_TRUE(Node("NoInternet").activeSelf());
    EXPECT_EQ(engine::Time::timeScale, 0);
    // The check goes on in real seconds while the game is frozen.
    h.RunFor(5.1);
    EXPECT_TRUE(level->calls.empty());
    reachable = true;
    h.RunFor(5.1);
    EXPECT_FALSE(Node("NoInternet").activeSelf());
    EXPECT_EQ(engine::Time::timeScale, 1);
    EXPECT_EQ(level->calls, std::vector<std::string>{"MarkHadInternet"});
}

TEST_F(ConnectivityPanelTest, BackFromTheNetworkSettingsTheGameResumes) {
    reachable = false;
    ui.connectivity->StartCheckingInternet();
    ASSERT_TRUE(engine::TapNode(Node("NoInternet/RetryButton"), h));
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_TRUE(ui.connectivity->justLostInternet);
    ui.connectivity->OnApplicationPause(true);
    EXPECT_EQ(engine::Time::timeScale, 0);
    ui.connectivity->OnApplicationPause(false);
    EXPECT_EQ(engine::Time::timeScale, 1);
    EXPECT_FALSE(Node("NoInternet").activeSelf());
    EXPECT_FALSE(ui.connectivity->justLostInternet);
    EXPECT_EQ(level->calls, std::vector<std::string>{"MarkHadInternet"});
}

TEST_F(ConnectivityPanelTest, AProbeWaitsForTheFetchUnderWay) {
    // A network slower than the probe's cadence: pages answer only when the test says so.
    std::vector<std::shared_ptr<sdk::PageRequest>> fetches;
    sdk::Network::SetFetchPage([&fetches](const std::string&) {
        fetches.push_back(std::make_shared<sdk::PageRequest>());
        return fetches.back();
    });
    InternetConnectionCheck& probe = InternetConnectionCheck::Instance();
    h.Step();
    const size_t before = fetches.size();
    for (int i = 0; i < 3; ++i) {
        probe.ConnectionCheck();
        h.RunFor(6);  // more than a probe's cadence
    }
    ASSERT_GE(fetches.size(), 1u);
    EXPECT_LE(fetches.size() - before, 1u) << "a fetch was started while one was under way";
    fetches.back()->succeeded = true;
    fetches.back()->done = true;
    h.Step();
    EXPECT_TRUE(probe.hasConnection);
    const size_t answered = fetches.size();
    probe.ConnectionCheck();
    EXPECT_EQ(fetches.size(), answered + 1) << "the next probe fetches again";
}

TEST_F(ConnectivityPanelTest, ARefusedRewardedAdWhileOfflineOffersARetryThatAsksAgain) {
    reachable = false;
    h.RunFor(0.1);  // the probe started online has answered
    InternetConnectionCheck::Instance().ConnectionCheck();
    ASSERT_FALSE(InternetConnectionCheck::Instance().hasConnection);
    // The retries reach the game's ad controller; their placements are kept on the way.
    struct PassingAds final : GameAds {
        std::vector<std::string> asked;
        bool ShowRewarded(AdPlacement placement, std::function<void()> onReward) override {
            asked.emplace_back(PlacementName(placement));
            return GameAds::Default().ShowRewarded(placement, std::move(onReward));
        }
        bool ShowInterstitial(AdPlacement placement, std::function<void()> preShow) override {
            return GameAds::Default().ShowInterstitial(placement, std::move(preShow));
        }
    } passing;
    std::vector<std::string>& asked = passing.asked;
    ui.connectivity->ads = &passing;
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
    EXPECT_EQ(asked, std::vector<std::string>{"No internet connection recall"});
    EXPECT_EQ(paid, 0);
    // Rewarded ads removed: the retry pays the reward of the first request.
    zelk::GameSettings::Instance().remove_ads_rewarded = true;
    zelk::AdsManager::ActiveRemoveAdsPack();
    ASSERT_TRUE(engine::TapNode(Node("LostInternet/RetryButton"), h));
    ASSERT_TRUE(h.RunUntil([&] { return paid == 1; }, 1));
    EXPECT_EQ(asked, std::vector<std::string>(2, "No internet connection recall"));
    EXPECT_FALSE(Node("LostInternet").activeSelf());
}

TEST(DesktopReachability, ADefaultRouteOnAnInterfaceThatIsUp) {
    const std::string folder = CATWALK_TEST_FIXTURES "/ui/";
    struct Case {
        const char* file;
        std::vector<std::string> up;
        sdk::NetworkReachability expected;
    };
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

// A page on this machine: a free loopback port whose server answers one GET with 200, or one
// that refuses connections (bound, so that nobody else takes it, but not listening).
class LoopbackPage {
  public:
    explicit LoopbackPage(bool answers) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        auto* any = reinterpret_cast<sockaddr*>(&address);
        EXPECT_EQ(bind(fd_, any, size), 0);
        EXPECT_EQ(getsockname(fd_, any, &size), 0);
        if (answers) {
            EXPECT_EQ(listen(fd_, 4), 0);
            server_ = std::thread([fd = fd_] {
                int client = accept(fd, nullptr, nullptr);
                if (client < 0) return;
                char request[2048];
                (void)!read(client, request, sizeof request);
                const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
                (void)!write(client, answer, sizeof answer - 1);
                close(client);
            });
        }
        uri = engine::Str("http://127.0.0.1:", ntohs(address.sin_port), "/");
    }
    ~LoopbackPage() {
        shutdown(fd_, SHUT_RDWR);  // wakes an accept still waiting
        if (server_.joinable()) server_.join();
        close(fd_);
    }
    LoopbackPage(const LoopbackPage&) = delete;
    LoopbackPage& operator=(const LoopbackPage&) = delete;

    std::string uri;

  private:
    int fd_;
    std::thread server_;
};

// The desktop's page fetch runs on the network's queue: drained on the main thread, the GET
// runs inside the drain, and the probe takes its answer in the next frame.
TEST(DesktopFetch, TheProbeFetchesOnTheNetworkQueueAndAnswersInTheNextFrame) {
    struct Case {
        bool answers;
        const char* logged;
    };
    const Case cases[] = {{true, "has internet connection"}, {false, "no internet connection"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        engine::testing::Harness h({.workerMode = engine::WorkerMode::Drained});
        LoopbackPage page(c.answers);
        sdk::Network::SetReachability(
            [] { return sdk::NetworkReachability::ReachableViaLocalAreaNetwork; });
        sdk::Network::SetQueue(&h.workerQueue());
        h.Boot([](engine::Scene&) {});
        InternetConnectionCheck& probe = InternetConnectionCheck::Instance();
        probe.uri = page.uri;
        h.Step();  // the probe starts and asks for the page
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
    fs::remove_all(bin);
    fs::create_directories(bin);
    EXPECT_TRUE(sdk::NetworkSettingsCommand(bin.string()).empty());
    for (const char* name : {"nm-connection-editor", "gnome-control-center"}) {
        std::ofstream(bin / name) << "#!/bin/sh\n";
        fs::permissions(bin / name, fs::perms::owner_all);
    }
    const std::string path = "/nonexistent:" + bin.string();
    EXPECT_EQ(sdk::NetworkSettingsCommand(path),
              (std::vector<std::string>{(bin / "gnome-control-center").string(), "wifi"}));
}

}  // namespace
