// The framework's ad events: the ads manager's notifications turned into analytics events, in
// the local file and at an OTLP collector (tools/otlp-test-receiver on 127.0.0.1).
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/platform.h"
#include "engine/testing/harness.h"
#include "sdk/analytics/analytics.h"
#include "sdk/analytics/otlp_export.h"
#include "server_process.h"
#include "zelk/services/ga_manager.h"
#include "zelk/services/notification_center.h"
#include "zelk/services/services_settings.h"

namespace zelk {
namespace {

using sdk::Analytics;
using sdk::Parameter;
using services_test::ServerProcess;
using services_test::SourcePath;

// A report as the ads layer posts it, and the reader it hands GAManager.
struct TestReport {
    std::string unit;
    // Set only for failures. ReadTestReport copies the message only when a code is present, so a
    // message without a code is dropped.
    std::optional<int> code;
    std::string message;
    // Selects the fixed impression fields that ReadTestReport fills in; the report itself carries
    // no amounts.
    bool revenue = false;
};
TestReport Unit(const char* unit) {
    return {unit, std::nullopt, "", false};
}
TestReport Failure(const char* unit, int code, const char* message) {
    return {unit, code, message, false};
}
TestReport Revenue(const char* unit) {
    return {unit, std::nullopt, "", true};
}
// The reader GAManager calls to understand a notification's data. The pointer form of any_cast
// gives null on a type mismatch instead of throwing, so data that is not a TestReport, such as the
// placement string of an ad call, yields nullopt.
std::optional<AdAnalyticsReport> ReadTestReport(const Notification& n) {
    const auto* r = std::any_cast<TestReport>(&n.data);
    if (!r) return std::nullopt;
    AdAnalyticsReport report;
    report.adUnitId = r->unit;
    if (r->code) {
        report.errorCode = *r->code;
        report.errorMessage = r->message;
    }
    if (r->revenue) {
        report.adPlatform = "Primary";
        report.adSource = "HouseAds";
        // The unit fills both adUnitId and adUnitName, so a test using this reader cannot tell
        // which of the two an event's ad_unit_name came from.
        report.adUnitName = r->unit;
        report.adFormat = "INTER";
        report.value = 0.0025;
        report.currency = "USD";
    }
    return report;
}

class AdAnalyticsTest : public ::testing::Test {
  protected:
    // The harness is a member with an initializer, so it already exists when this body runs.
    AdAnalyticsTest() {
        ServicesSettings::ResetInstance();
        Analytics::Recorder().Clear();
    }
    ~AdAnalyticsTest() override {
        // Members are destroyed only after this body, so the harness is ended by hand: the flush
        // and the settings reset then run once it is gone, and whatever its teardown logs is
        // flushed too.
        h.reset();
        Analytics::Flush();
        ServicesSettings::ResetInstance();
    }
    // GAManager observing an ads centre of the test's own.
    void Observe() {
        // The pointer is not owned by the fixture. It stays null until Observe() runs, so Post()
        // must come after it.
        center = engine::GameObject::Create("Ads Center")->AddComponent<NotificationCenter>();
        GAManager::Instance().ObserveAdEvents(*center, ReadTestReport);
        Analytics::Recorder().Clear();  // the session's own events
    }
    void Post(const char* name, std::any data) {
        center->PostNotification(nullptr, name, std::move(data));
    }
    std::vector<std::string> EventNames() {
        std::vector<std::string> names;
        for (const sdk::AnalyticsEvent& e : Analytics::Recorder().events())
            names.push_back(e.name);
        return names;
    }

    std::unique_ptr<engine::testing::Harness> h = std::make_unique<engine::testing::Harness>();
    NotificationCenter* center = nullptr;
};

TEST_F(AdAnalyticsTest, EachNotificationSendsItsEventInItsShape) {
    Observe();
    const TestReport unit = Unit("UNIT-1");
    const TestReport error = Failure("UNIT-1", 204, "No fill");
    struct Case {
        const char* notification;
        // Holds either a std::string, for the two ad call notifications, or a TestReport, for the
        // others; the type must match exactly for the receiver's any_cast to find it.
        std::any data;
        const char* event;
        std::vector<Parameter> parameters;
    };
    const std::vector<Parameter> unitParams = {{"ad_unit_name", "UNIT-1"}};
    const std::vector<Parameter> errorParams = {
        {"ad_unit_name", "UNIT-1"}, {"error_code", int64_t(204)}, {"error_msg", "No fill"}};
    // The native load failure posts the same failure report as the other failures, yet its event
    // is expected to carry the unit name alone, without code and message.
    const Case cases[] = {
        {"OnInterAdCall",
         std::string("home_inter"),
         "ad_inter_call",
         {{"placement", "home_inter"}}},
        {"OnRewardedAdCall",
         std::string("x2_rubies"),
         "ad_rewarded_call",
         {{"placement", "x2_rubies"}}},
        {"OnInterAdLoadSuccess", unit, "ad_inter_load_success", unitParams},
        {"OnInterAdShowSuccess", unit, "ad_inter_show_success", unitParams},
        {"OnInterAdClicked", unit, "ad_inter_click", unitParams},
        {"OnRewardedAdLoadSuccess", unit, "ad_rewarded_load_success", unitParams},
        {"OnRewardedAdShowSuccess", unit, "ad_rewarded_show_success", unitParams},
        {"OnRewardedAdClicked", unit, "ad_rewarded_click", unitParams},
        {"OnRewardedAdReceivedReward", unit, "ad_rewarded_complete", unitParams},
        {"OnNativeAdLoadSuccess", unit, "ad_native_load_success", unitParams},
        {"OnNativeAdLoadFailed", error, "ad_native_load_fail", unitParams},
        {"OnInterAdLoadFailed", error, "ad_inter_load_fail", errorParams},
        {"OnInterAdShowFailed", error, "ad_inter_show_fail", errorParams},
        {"OnRewardedAdLoadFailed", error, "ad_rewarded_load_fail", errorParams},
        {"OnRewardedAdShowFailed", error, "ad_rewarded_show_fail", errorParams},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notification);
        // Cleared for each case, so the count below covers this notification alone.
        Analytics::Recorder().Clear();
        Post(c.notification, c.data);
        h->Step();
        std::vector<sdk::AnalyticsEvent> events = Analytics::Recorder().events();
        // Guards the indexing below; a failure here leaves the whole test, not just this case.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, c.event);
        // A vector comparison, so the order of the parameters counts as well as their names and
        // values.
        EXPECT_EQ(events[0].parameters, c.parameters);
    }
    // The log is not cleared between cases, so both lines may come from anywhere in the loop
    // above. The first text has no "Ad" in it, unlike the posted OnInterAdShowFailed.
    EXPECT_TRUE(h->log().Contains("GAManager:OnInterShowFailed"));
    EXPECT_TRUE(h->log().Contains("GAManager:OnRewardedAdReceivedReward"));

    // Every impression sends its own event, then the service's ad_impression, alike.
    for (const char* impression :
         {"OnAppOpenAdImpression", "OnBannerAdImpression", "OnMRecAdImpression",
          "OnRewardedAdImpression", "OnNativeAdImpression", "OnInterAdImpression"}) {
        SCOPED_TRACE(impression);
        Analytics::Recorder().Clear();
        Post(impression, Revenue("UNIT-2"));
        h->Step();
        std::vector<sdk::AnalyticsEvent> events = Analytics::Recorder().events();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1].name, "ad_impression");
        EXPECT_EQ(events[0].parameters, events[1].parameters);
        EXPECT_EQ(events[0].parameters, (std::vector<Parameter>{{"ad_platform", "Primary"},
                                                                {"ad_source", "HouseAds"},
                                                                {"ad_unit_name", "UNIT-2"},
                                                                {"ad_format", "INTER"},
                                                                {"value", 0.0025},
                                                                {"currency", "USD"}}));
    }
}

TEST_F(AdAnalyticsTest, NotificationsOutsideTheTableSendNothing) {
    Observe();
    for (const char* name : {"OnAppOpenAdLoadSuccess", "OnAppOpenAdClose", "OnBannerAdClick",
                             "OnInterAdClosed", "OnRewardedAdClosed", "OnNativeAdClicked",
                             "OnRewardedAdSkipped", "OnRewardedAdNotAvailable"}) {
        // Without this registration an empty recorder could mean merely that the notification was
        // never delivered; with it, GAManager itself has to ignore the name.
        center->AddObserver(&GAManager::Instance(), name);  // even when registered for it
        Post(name, Unit("UNIT-1"));
    }
    h->Step();
    EXPECT_TRUE(EventNames().empty());
}

TEST_F(AdAnalyticsTest, AnInterstitialShownWithAnImpressionArrivesInOrderLocallyAndAtTheCollector) {
    engine::testing::TempDir folder;
    const std::string received = folder.path() + "/received.jsonl";
    // Port 0 lets the system choose a free port, so the address is known only from the started
    // process, through url().
    ServerProcess receiver(
        {"python3", SourcePath("tools/otlp-test-receiver"), "--out", received, "--port", "0"});
    ASSERT_FALSE(receiver.url().empty());
    // Set before Observe(), which is where this test first touches GAManager.
    ServicesSettings::Instance().analyticsExportUrl = receiver.url();
    Observe();

    Post("OnInterAdLoadSuccess", Unit("INTER"));
    Post("OnInterAdCall", std::string("home_inter"));
    Post("OnInterAdShowSuccess", Unit("INTER"));
    Post("OnInterAdImpression", Revenue("INTER"));
    Post("OnInterAdClosed", Unit("INTER"));
    h->Step();
    // Five posts give five events, though not one each: the impression sends two,
    // ad_inter_impression and then ad_impression, and the closing sends none.
    const std::vector<std::string> expected = {"ad_inter_load_success", "ad_inter_call",
                                               "ad_inter_show_success", "ad_inter_impression",
                                               "ad_impression"};
    EXPECT_EQ(EventNames(), expected);

    // The local file, in order.
    ASSERT_TRUE(Analytics::Flush());
    std::vector<std::string> local;
    std::string text = engine::ReadFile(engine::DataPath(Analytics::kFileName)).value_or("");
    // Takes only lines that end in a newline: for "a\nb" it reads "a", then finds no further
    // newline at start 2 and stops, so a half-written last line is never parsed.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        nlohmann::json line = nlohmann::json::parse(text.substr(start, end - start));
        // A user property line has no "event" key and reads as an empty name. The prefix test then
        // drops it along with the session's own events, which Observe() cleared from the recorder
        // but not from the file.
        std::string event = line.value("event", "");
        if (event.rfind("ad_", 0) == 0) local.push_back(event);
    }
    EXPECT_EQ(local, expected);

    // The collector: valid OTLP (the receiver refuses anything else), in sequence order.
    sdk::AnalyticsExport::Flush(std::chrono::seconds(10));
    // The flush result is not looked at; records that failed to arrive show up as a difference
    // between this list and the expected one.
    std::vector<std::string> remote;
    std::string lines = engine::ReadFile(received).value_or("");
    for (size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos;
         start = end + 1) {
        nlohmann::json record = nlohmann::json::parse(lines.substr(start, end - start));
        std::string name = record["name"];
        if (name.rfind("ad_", 0) == 0) remote.push_back(name);
        if (name == "ad_impression") {
            // Compared exactly, so the amount must come through the export without rounding. If no
            // ad_impression arrives these checks never run, and the comparison of names below
            // fails instead.
            EXPECT_EQ(record["attributes"]["value"], 0.0025);
            EXPECT_EQ(record["attributes"]["ad_unit_name"], "INTER");
        }
    }
    EXPECT_EQ(remote, expected);
}

}  // namespace
}  // namespace zelk
