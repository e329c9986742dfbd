// The game clock's holds: the clock runs only while nobody holds it, each owner releases only
// its own hold, a hold dies with its owner, and the base scale comes back once all are gone.
#include "engine/core/time_holds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.h"

namespace {

using engine::Time;
using engine::TimeHold;
using engine::TimeHolds;

struct TimeHoldsTest : ::testing::Test {
    void SetUp() override { Time::Reset(); }
    void TearDown() override { Time::Reset(); }
};

TEST_F(TimeHoldsTest, TheClockRunsOnlyOnceEveryOwnerHasReleasedItsOwnHold) {
    TimeHold offer("offer"), gate("gate"), ad("ad");
    struct Step {
        TimeHold* hold;
        bool take;
        std::vector<std::string> owners;  // after the step
    };
    const Step steps[] = {
        {&offer, true, {"offer"}},
        {&gate, true, {"offer", "gate"}},
        {&gate, true, {"offer", "gate"}},  // holding twice is one hold
        {&gate, false, {"offer"}},         // the gate lets go: the offer still holds
        {&gate, false, {"offer"}},         // a second release takes nobody else's hold
        {&ad, false, {"offer"}},           // nor does one never taken
        {&ad, true, {"offer", "ad"}},
        {&offer, false, {"ad"}},
        {&ad, false, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.hold->owner() + (step.take ? " holds" : " releases"));
        if (step.take)
            step.hold->Hold();
        else
            step.hold->Release();
        EXPECT_EQ(TimeHolds::Owners(), step.owners);
        EXPECT_EQ(Time::timeScale, step.owners.empty() ? 1.0f : 0.0f);
    }
}

TEST_F(TimeHoldsTest, AHoldDiesWithItsOwnerAndTheBaseScaleComesBack) {
    TimeHolds::SetBaseScale(0.5f);
    EXPECT_EQ(Time::timeScale, 0.5f);
    auto popup = std::make_unique<TimeHold>("popup");
    popup->Hold();
    TimeHolds::SetBaseScale(2);  // a new speed waits for the pause to end
    EXPECT_EQ(Time::timeScale, 0);
    popup.reset();
    EXPECT_FALSE(TimeHolds::IsAnyHeld());
    EXPECT_EQ(Time::timeScale, 2);
}

}  // namespace
