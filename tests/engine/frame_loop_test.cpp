// The fixed steps of the frame loop: how many run for the scaled time that passed, what they
// see, the cap on one long frame, and the leftover time that a capped frame drops.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/testing/harness.h"

namespace {

using engine::Time;

// Records every fixed step: the delta it saw and whether it was inside a fixed step.
struct StepLog : engine::Component {
    std::vector<float> deltas;
    bool allInFixedStep = true;
    void FixedUpdate() override {
        deltas.push_back(Time::deltaTime);
        allInFixedStep = allInFixedStep && Time::inFixedStep;
    }
};

class FrameLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.Boot([this](engine::Scene&) {
            steps = engine::GameObject::Create("Steps")->AddComponent<StepLog>();
        });
        h.Step();  // Start has run; the counts below begin from here
        steps->deltas.clear();
    }
    void TearDown() override { Time::timeScale = 1; }

    engine::testing::Harness h;
    StepLog* steps = nullptr;
};

TEST_F(FrameLoopTest, FixedStepsFollowScaledTime) {
    struct Case {
        float timeScale;
        double frame;  // real seconds per frame
        int frames;
        size_t fixedSteps;
    };
    // 0.02 s per fixed step: a second of play is 50 steps whatever the frame rate.
    const Case cases[] = {
        {1, 1.0 / 60, 60, 50},    {1, 1.0 / 30, 30, 50},  {1, 0.005, 200, 50},
        {0.5f, 1.0 / 60, 60, 25}, {2, 1.0 / 60, 60, 100}, {0, 1.0 / 60, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << ", frame " << c.frame);
        steps->deltas.clear();
        Time::timeScale = c.timeScale;
        double fixedTimeBefore = Time::fixedTime;
        for (int f = 0; f < c.frames; ++f)
            h.Step(c.frame);
        // One step either way: the accumulator carries a fraction between cases.
        EXPECT_NEAR(double(steps->deltas.size()), double(c.fixedSteps), 1.0);
        EXPECT_NEAR(Time::fixedTime - fixedTimeBefore, 0.02 * double(steps->deltas.size()), 1e-4);
        for (float delta : steps->deltas)
            EXPECT_FLOAT_EQ(delta, Time::fixedDeltaTime);
        EXPECT_TRUE(steps->allInFixedStep);
        EXPECT_FALSE(Time::inFixedStep);
    }
}

TEST_F(FrameLoopTest, ALongFrameRunsAtMostItsCapAndDropsTheRest) {
    // A frame is simulated for at most maximumDeltaTime (1/3 s) of real time; sped up ten
    // times that is 3.3 s of game time, far more steps than one frame may run.
    Time::timeScale = 10;
    h.Step(2.0);
    int cap = static_cast<int>(Time::maximumDeltaTime / Time::fixedDeltaTime) + 1;
    EXPECT_EQ(steps->deltas.size(), size_t(cap));
    EXPECT_FLOAT_EQ(Time::deltaTime, Time::maximumDeltaTime * 10);

    // What the cap left over is dropped, not caught up on later: a short frame at normal
    // speed then runs no step at all.
    steps->deltas.clear();
    Time::timeScale = 1;
    h.Step(0.01);
    EXPECT_TRUE(steps->deltas.empty());
    h.Step(0.01);
    EXPECT_EQ(steps->deltas.size(), 1u);
}

}  // namespace
