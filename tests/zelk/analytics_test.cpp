/*
 * Checks the event names, parameters and user properties that GAManager passes to the analytics
 * service, by reading them back from the service's recorder. The recorder is shared between tests,
 * so the fixture clears it before each one and looks at the newest event after a call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/harness.h"
#include "sdk/analytics/analytics.h"
#include "zelk/services/ga_manager.h"

namespace zelk {
namespace {

using sdk::Analytics;
using sdk::Parameter;

class GAManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { Analytics::Recorder().Clear(); }
    void TearDown() override { Analytics::Flush(); }

    // With nothing recorded this gives a default event, so a lost event fails a comparison instead
    // of calling back() on an empty vector.
    sdk::AnalyticsEvent Last() {
        std::vector<sdk::AnalyticsEvent> events = Analytics::Recorder().events();
        return events.empty() ? sdk::AnalyticsEvent{} : events.back();
    }

    engine::testing::Harness h;
};

// One argument is a checkpoint on path 0; two are the path and then the checkpoint. Two digits are
// the least width, not a limit: 7 becomes 07, while 123 stays 123.
TEST_F(GAManagerTest, CheckpointNamesArePaddedToTwoDigitsAndNeverCut) {
    GAManager::Checkpoint(7);
    EXPECT_EQ(Last().name, "checkpoint_00_07");
    EXPECT_TRUE(Last().parameters.empty());

    struct Case {
        int path, checkpoint;
        const char* name;
    };
    for (const Case& c : {Case{1, 10, "checkpoint_01_10"}, Case{1, 3, "checkpoint_01_03"},
                          Case{0, 5, "checkpoint_00_05"}, Case{1, 123, "checkpoint_01_123"}}) {
        GAManager::Checkpoint(c.path, c.checkpoint);
        EXPECT_EQ(Last().name, c.name);
    }
}

TEST_F(GAManagerTest, UserPropertiesAreSentAsText) {
    GAManager::SetUserProperty("sound", true);
    GAManager::SetUserProperty("paid", false);
    GAManager::SetUserProperty("level", 42);
    // 1LL << 40 is 1099511627776, too large for 32 bits, so a narrowing to int on the way would
    // show.
    GAManager::SetUserProperty("played", 1LL << 40);
    // A literal converts to bool more readily than to std::string, so without an overload that
    // takes it directly this would be sent as "True".
    GAManager::SetUserProperty("name", "Queen");  // a literal, not a bool

    auto properties = Analytics::Recorder().userProperties();
    EXPECT_EQ(properties["sound"], "True");
    EXPECT_EQ(properties["paid"], "False");
    EXPECT_EQ(properties["level"], "42");
    EXPECT_EQ(properties["played"], "1099511627776");
    EXPECT_EQ(properties["name"], "Queen");
}

TEST_F(GAManagerTest, ParametersArriveInTheOrderGiven) {
    GAManager::LogEvent("level_complete", {{"topic", "Party"}, {"rate", 2.5}});
    sdk::AnalyticsEvent e = Last();
    EXPECT_EQ(e.name, "level_complete");
    // Comparing whole vectors checks the order and the count along with the values.
    EXPECT_EQ(e.parameters, (std::vector<Parameter>{{"topic", "Party"}, {"rate", 2.5}}));
}

// The amount goes out as a floating-point value, 150 as 150.0. The last parameter is called source
// when earning and item_name when spending.
TEST_F(GAManagerTest, CurrencyEventsUseTheServicesPredefinedNames) {
    GAManager::VirtualCurrencyEarn("ruby", 150, "level_reward");
    sdk::AnalyticsEvent earn = Last();
    EXPECT_EQ(earn.name, "earn_virtual_currency");
    EXPECT_EQ(earn.parameters, (std::vector<Parameter>{{"virtual_currency_name", "ruby"},
                                                       {"value", 150.0},
                                                       {"source", "level_reward"}}));

    GAManager::VirtualCurrencySpent("ruby", 300, "model_12");
    sdk::AnalyticsEvent spend = Last();
    EXPECT_EQ(spend.name, "spend_virtual_currency");
    EXPECT_EQ(spend.parameters,
              (std::vector<Parameter>{
                  {"virtual_currency_name", "ruby"}, {"value", 300.0}, {"item_name", "model_12"}}));
}

}  // namespace
}  // namespace zelk
