/*
 * Drives routines on a component frame by frame through a test harness and checks when their steps
 * run, what they wait for and what stops them. The fixture boots a scene holding one `Tracer` and
 * points it at the fixture's `trace`, so a test reads back the order of steps from that vector.
 * Routine bodies add to it, either through `Note` or directly from lambdas, while the harness
 * moves the clock. Tests of stopping use counters and `RunningRoutineCount` instead, since an
 * endless routine has no last entry to look for.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/testing/harness.h"

using namespace engine;

namespace {

// A component whose routines write what they do into a shared trace.
struct Tracer : Component {
    // Must be set before a routine of this component starts: `Note` dereferences it unchecked, and
    // the first step already runs inside `StartRoutine`.
    std::vector<std::string>* trace = nullptr;
    void Note(const std::string& s) { trace->push_back(s); }

    Routine Steps() {
        Note("first");
        co_await NextFrame();
        Note("second");
        co_await Wait(0.5f);
        Note("after wait");
    }
    // `tag` is taken by value, so the coroutine frame owns a copy that is still there when the
    // routine resumes a frame later.
    Routine Inner(std::string tag) {
        Note(tag + " in");
        co_await NextFrame();
        Note(tag + " out");
    }
    Routine Outer() {
        Note("outer in");
        co_await Inner("a");
        co_await Inner("b");
        Note("outer out");
    }
    Routine Throws() {
        Note("before throw");
        co_await NextFrame();
        // Thrown after a suspension, so the error surfaces while the harness steps a frame and not
        // in the caller of `StartRoutine`.
        throw std::runtime_error("broken step");
    }
    // Waits for two signals in turn, the second inside a nested routine.
    Routine Awaits(Signal<int>& first, Signal<int>& second) {
        // The result of `co_await` is the value passed to `Raise`. Both signals are held by
        // reference, so they must outlive the wait.
        Note("waits " + std::to_string(co_await first));
        co_await Nested(second);
        Note("done");
    }
    Routine Nested(Signal<int>& signal) {
        Note("nested " + std::to_string(co_await signal));
        co_return;
    }
    // Adds one inside `StartRoutine` and one more per frame, so a count that stands still means
    // the routine has stopped.
    Routine Forever(int* count) {
        for (;;) {
            ++*count;
            co_await NextFrame();
        }
    }
};

struct RoutineTest : ::testing::Test {
    engine::testing::Harness h;
    std::vector<std::string> trace;
    Tracer* tracer = nullptr;

    void SetUp() override {
        h.Boot([this](Scene&) {
            tracer = GameObject::Create("Tracer")->AddComponent<Tracer>();
            tracer->trace = &trace;
        });
    }
};

TEST_F(RoutineTest, FirstStepRunsInsideStartRoutineAndLaterStepsFollowTheClock) {
    RoutineHandle handle = tracer->StartRoutine(tracer->Steps());
    EXPECT_EQ(trace, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(handle.IsValid());
    h.Step(0.1);
    EXPECT_EQ(trace.back(), "second");
    // The half-second wait began in the step above: 0.45 s is too little, and the 0.1 s that
    // follows brings it to 0.55.
    h.RunFor(0.45);
    EXPECT_EQ(trace.back(), "second");
    h.RunFor(0.1);
    EXPECT_EQ(trace.back(), "after wait");
    EXPECT_FALSE(handle.IsValid());
}

TEST_F(RoutineTest, ScaledWaitStandsStillAtTimeScaleZeroButRealtimeWaitDoesNot) {
    bool scaledDone = false, realtimeDone = false;
    // The coroutine reaches its captures through the closure object, so the lambda needs a name
    // that lives until the routine ends. A temporary lambda would be gone at the first resume.
    auto scaled = [&]() -> Routine {
        co_await Wait(1.0f);
        scaledDone = true;
    };
    auto realtime = [&]() -> Routine {
        co_await WaitRealtime(1.0f);
        realtimeDone = true;
    };
    tracer->StartRoutine(scaled());
    tracer->StartRoutine(realtime());
    Time::timeScale = 0;
    // Three seconds end the realtime wait three times over, while the scaled one has counted
    // nothing and still needs its full second once the scale is back at 1.
    h.RunFor(3.0);
    EXPECT_FALSE(scaledDone);
    EXPECT_TRUE(realtimeDone);
    Time::timeScale = 1;
    h.RunFor(1.1);
    EXPECT_TRUE(scaledDone);
}

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndInOrder) {
    tracer->StartRoutine(tracer->Outer());
    // Two frame waits lie between start and end, one in each `Inner`, and 0.2 s leaves room for
    // both.
    h.RunFor(0.2);
    EXPECT_EQ(trace, (std::vector<std::string>{"outer in", "a in", "a out", "b in", "b out",
                                               "outer out"}));
}

TEST_F(RoutineTest, DestroyingOrDeactivatingTheOwnerStopsItsRoutines) {
    struct Case {
        const char* name;
        void (*stop)(Tracer&);
    };
    const Case cases[] = {
        {"destroy", [](Tracer& t) { Destroy(&t.gameObject()); }},
        {"destroy component", [](Tracer& t) { Destroy(&t); }},
        {"deactivate", [](Tracer& t) { t.gameObject().SetActive(false); }},
        {"deactivate parent",
         [](Tracer& t) {
             auto* parent = GameObject::Create("Parent");
             t.transform().SetParent(&parent->transform());
             parent->SetActive(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* t = GameObject::Create("Owner")->AddComponent<Tracer>();
        int count = 0;
        t->StartRoutine(t->Forever(&count));
        h.Step();
        c.stop(*t);
        h.Step();
        // The baseline is read one frame after the stop, because `Destroy` takes effect at the end
        // of a frame and the routine may count once more before that.
        int stoppedAt = count;
        h.RunFor(0.2);
        EXPECT_EQ(count, stoppedAt);
    }
    // Checked after the loop, so it covers the routines of all four owners together.
    EXPECT_EQ(RunningRoutineCount(), 0);
}

TEST_F(RoutineTest, AnErrorEndsOnlyThatRoutineAndIsLogged) {
    int count = 0;
    tracer->StartRoutine(tracer->Throws());
    tracer->StartRoutine(tracer->Forever(&count));
    h.RunFor(0.2);
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "broken step"));
    // The count is 1 right after the start, so passing 5 shows that the loop went on for several
    // frames beside the failed routine.
    EXPECT_GT(count, 5);
    EXPECT_EQ(RunningRoutineCount(), 1);
}

TEST_F(RoutineTest, StopRoutineEndsOneRoutineAndEmptiesTheHandle) {
    int a = 0, b = 0;
    RoutineHandle ha = tracer->StartRoutine(tracer->Forever(&a));
    tracer->StartRoutine(tracer->Forever(&b));
    tracer->StopRoutine(ha);
    EXPECT_FALSE(ha.IsValid());
    h.RunFor(0.1);
    // The single count comes from the first step inside `StartRoutine`; the routine was stopped
    // before a frame could resume it.
    EXPECT_EQ(a, 1);
    EXPECT_GT(b, 1);
}

TEST_F(RoutineTest, WaitsResumeInTheirPlaceInTheFrame) {
    struct Probe : Component {
        std::vector<std::string>* trace = nullptr;
        void Update() override { trace->push_back("update"); }
        void LateUpdate() override { trace->push_back("late"); }
    };
    auto* probe = tracer->gameObject().AddComponent<Probe>();
    probe->trace = &trace;
    bool flag = false;
    auto routine = [&]() -> Routine {
        co_await WaitFixedStep();
        trace.push_back("fixed");
        co_await EndOfFrame();
        trace.push_back("end of frame");
        co_await WaitUntil([&] { return flag; });
        trace.push_back("until");
    };
    h.Step();  // Start runs
    trace.clear();
    tracer->StartRoutine(routine());
    // The frame is long enough to contain a fixed step, which the first wait needs. That wait
    // resumes before `Update`, and the end-of-frame wait resumes after `LateUpdate`.
    h.Step(0.02);
    EXPECT_EQ(trace, (std::vector<std::string>{"fixed", "update", "late", "end of frame"}));
    trace.clear();
    h.Step();
    flag = true;
    h.Step();
    // The first frame finds the flag false and adds no "until". The second finds it true and
    // resumes the routine between `Update` and `LateUpdate`.
    EXPECT_EQ(trace, (std::vector<std::string>{"update", "late", "update", "until", "late"}));
}

TEST_F(RoutineTest, InactiveOwnerCannotStartARoutine) {
    tracer->gameObject().SetActive(false);
    RoutineHandle handle = tracer->StartRoutine(tracer->Steps());
    EXPECT_FALSE(handle.IsValid());
    // `Steps()` was called, yet "first" is absent: calling a routine only creates it, and its body
    // waits for a successful `StartRoutine`.
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "inactive"));
}

}  // namespace

TEST_F(RoutineTest, ASignalResumesItsRoutineInsideRaiseAndAnEarlyRaisePassesAtOnce) {
    Signal<int> first, second;
    second.Raise(7);  // before anyone waits: the wait will pass at once
    tracer->StartRoutine(tracer->Awaits(first, second));
    EXPECT_TRUE(trace.empty());
    for (int frame = 0; frame < 3; ++frame)
        h.Step();  // the frame never resumes a signal's wait
    EXPECT_TRUE(trace.empty());
    // Runs the rest of the routine before returning: it resumes with 3, the nested wait takes the
    // stored 7 without suspending, and "done" follows. The marker pushed after the call proves
    // that order.
    first.Raise(3);
    trace.push_back("raise returned");
    EXPECT_EQ(trace, (std::vector<std::string>{"waits 3", "nested 7", "done", "raise returned"}));
    first.Raise(4);  // raised already: nothing more
    EXPECT_EQ(trace.size(), 4u);
    EXPECT_EQ(RunningRoutineCount(), 0);
}

TEST_F(RoutineTest, ASignalRaisedAfterItsRoutineStoppedResumesNothing) {
    Signal<int> first, second;
    RoutineHandle handle = tracer->StartRoutine(tracer->Awaits(first, second));
    StopRoutine(handle);
    first.Raise(1);
    EXPECT_TRUE(trace.empty());
    // Destroying the owner stops a waiting routine just the same.
    first.Reset();
    // The signal was raised with 1 above, so without the `Reset` this routine would pass at once
    // and write "waits 1".
    tracer->StartRoutine(tracer->Awaits(first, second));
    // The immediate form is needed because no frame runs before the next `Raise`. `tracer` must
    // not be used after this.
    DestroyImmediate(&tracer->gameObject());
    first.Raise(2);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(RunningRoutineCount(), 0);
}
