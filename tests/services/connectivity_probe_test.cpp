// The connectivity probe over real HTTP: pages served on 127.0.0.1 by a test server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/testing/harness.h"
#include "sdk/network/network.h"
#include "server_process.h"
#include "shell/internet_connection_check.h"
#include "zelk/services/services_settings.h"

namespace {

using services_test::MisbehavingServer;
using services_test::ServerProcess;

constexpr const char* kNoConnection = "InternetConnectionCheck: no internet connection";
constexpr const char* kConnected = "InternetConnectionCheck: has internet connection";

class ConnectivityProbeTest : public ::testing::Test {
  protected:
    ConnectivityProbeTest() {
        zelk::ServicesSettings::ResetInstance();
        zelk::ServicesSettings::Instance().probeTimeoutSeconds = 1;
    }
    ~ConnectivityProbeTest() override {
        h.reset();
        sdk::Network::SetReachability(nullptr);
        sdk::Network::SetFetchPage(nullptr);
        zelk::ServicesSettings::ResetInstance();
    }
    void Reachable(bool reachable) {
        sdk::Network::SetReachability([reachable] {
            return reachable ? sdk::NetworkReachability::ReachableViaLocalAreaNetwork
                             : sdk::NetworkReachability::NotReachable;
        });
    }
    // The probe on `uri`, run until its first probe has an answer (or 15 s of wall time).
    InternetConnectionCheck& Probe(const std::string& uri) {
        zelk::ServicesSettings::Instance().connectivityCheckUri = uri;
        InternetConnectionCheck& check = InternetConnectionCheck::Instance();
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!h->log().Contains(kNoConnection) && !h->log().Contains(kConnected) &&
               std::chrono::steady_clock::now() < until) {
            h->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return check;
    }

    std::unique_ptr<engine::testing::Harness> h = std::make_unique<engine::testing::Harness>();
};

TEST_F(ConnectivityProbeTest, NoReachabilityMeansNoConnectionWithoutARequest) {
    Reachable(false);
    std::atomic_int requests{0};
    sdk::Network::SetFetchPage([&requests](const std::string& uri) {
        ++requests;
        return sdk::DesktopFetchPage(uri);
    });
    ServerProcess page(MisbehavingServer("page"));
    InternetConnectionCheck& check = InternetConnectionCheck::Instance();
    check.hasConnection = true;  // as a previous probe left it
    check.uri = page.url();
    h->RunFor(12);  // three probes
    EXPECT_FALSE(check.hasConnection);
    EXPECT_EQ(requests.load(), 0);
    EXPECT_EQ(h->log().Count("InternetConnectionCheck: ConnectionCheck"), 3);
}

TEST_F(ConnectivityProbeTest, OnlyATwoHundredAnswerWithinTheTimeOutIsAConnection) {
    Reachable(true);
    struct Case {
        const char* mode;
        bool connected;
    };
    for (const Case& c : {Case{"page", true}, Case{"status500", false}, Case{"silent", false},
                          Case{"redirect", false}, Case{"huge", true}}) {
        SCOPED_TRACE(c.mode);
        ServerProcess server(MisbehavingServer(c.mode));
        ASSERT_FALSE(server.url().empty());
        EXPECT_EQ(Probe(server.url()).hasConnection, c.connected);
        EXPECT_EQ(h->log().Count(c.connected ? kConnected : kNoConnection), 1);
        h.reset();
        h = std::make_unique<engine::testing::Harness>();
    }
}

TEST_F(ConnectivityProbeTest, AnAddressNobodyServesIsNoConnection) {
    Reachable(true);
    std::string closed;
    {
        ServerProcess gone(MisbehavingServer("page"));
        closed = gone.url();
    }  // stopped: its port refuses connections now
    EXPECT_FALSE(Probe(closed).hasConnection);
    EXPECT_TRUE(h->log().Contains(kNoConnection));
}

}  // namespace
