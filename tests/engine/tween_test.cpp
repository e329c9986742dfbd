/*
 * Checks tweens, sequences and paths by stepping the harness and comparing the driven values with
 * figures worked out by hand. Most tests drive a `Probe`, a float that also counts its writes, or
 * a transform, and then look at the value, the callbacks and the number of active tweens. The
 * easing tests call `Evaluate` directly and need no harness. Frame lengths are mostly powers of
 * two, so times add up without rounding and many results can be compared exactly. Tweens write
 * through references to locals, so those locals must live as long as the tween can still run.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

// Compares axis by axis with an absolute tolerance, so a failure names the axis that is off.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A float behind a getter and a setter, tweened linearly unless the test says otherwise.
struct Probe {
    float value = 0;
    // Tells a value that was not written from one that was written unchanged; a test for "not
    // touched" needs this and not `value`.
    int sets = 0;
    // Both lambdas keep `this`, so the probe must stay at its address until the tween has ended or
    // been killed. Linear ease makes the value equal to the fraction of time played when it runs
    // from 0 to 1.
    Tween To(float end, float duration) {
        return tween::To([this] { return value; },
                         [this](float v) {
                             value = v;
                             ++sets;
                         },
                         end, duration)
            .SetEase(Ease::Linear);
    }
};

class TweenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness.Boot([](Scene&) {});
    }
    // Runs whole frames of equal length; the time played is `frames * seconds` before any time
    // scale.
    void Steps(int frames, double seconds) {
        for (int i = 0; i < frames; ++i)
            harness.Step(seconds);
    }

    testing::Harness harness;
};

// [SECTION] Easing

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number and takes `InOutBounce` as its last member. An ease added behind it
    // would not be covered.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        SCOPED_TRACE(::testing::Message() << "ease #" << i);
        Ease ease = static_cast<Ease>(i);
        EXPECT_EQ(Evaluate(ease, 0), 0);
        EXPECT_EQ(Evaluate(ease, 1), 1);
        // Progress outside 0 to 1 is clamped before or by the curve, so even the eases that
        // overshoot inside the range give exactly 0 and 1 here.
        EXPECT_EQ(Evaluate(ease, -0.5f), 0);
        EXPECT_EQ(Evaluate(ease, 1.5f), 1);
    }
    EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.3f), 0.3f);
}

// One known point per family is enough to check three curves, because Out and InOut are derived
// from In. For Cubic, In at one half is 0.125, so Out there is 0.875, and InOut is 0.0625 at one
// quarter and 0.9375 at three quarters.
TEST(Ease, OutAndInOutFollowTheirInCurve) {
    struct Family {
        const char* name;
        Ease in, out, inOut;
        float inAtHalf;  // worked out from the curve's formula
    };
    // The middle values follow from the formulas: Quad is 0.5 squared, Expo is 2 to the power of
    // -5, and Back comes out negative at about -0.0877 because it first pulls away from the end.
    const Family families[] = {
        {"Sine", Ease::InSine, Ease::OutSine, Ease::InOutSine, 1 - std::sqrt(0.5f)},
        {"Quad", Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, 0.25f},
        {"Cubic", Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, 0.125f},
        {"Quart", Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, 0.0625f},
        {"Quint", Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, 0.03125f},
        {"Expo", Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, 0.03125f},
        {"Circ", Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, 1 - std::sqrt(0.75f)},
        {"Back", Ease::InBack, Ease::OutBack, Ease::InOutBack, 2.70158f / 8 - 1.70158f / 4},
        {"Elastic", Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, -1.0f / 64},
        {"Bounce", Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, 1 - 0.765625f},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        EXPECT_NEAR(Evaluate(f.in, 0.5f), f.inAtHalf, 1e-5f);
        EXPECT_NEAR(Evaluate(f.out, 0.5f), 1 - f.inAtHalf, 1e-5f);
        // InOut plays the In curve at double speed and half height in its first half, so a quarter
        // of the way matches In at one half, divided by two.
        EXPECT_NEAR(Evaluate(f.inOut, 0.25f), f.inAtHalf / 2, 1e-5f);
        EXPECT_NEAR(Evaluate(f.inOut, 0.75f), 1 - f.inAtHalf / 2, 1e-5f);
        // Away from the middle too: Out mirrors In, InOut is symmetric about its middle.
        EXPECT_NEAR(Evaluate(f.out, 0.2f), 1 - Evaluate(f.in, 0.8f), 1e-5f);
        EXPECT_NEAR(Evaluate(f.inOut, 0.875f), 1 - Evaluate(f.inOut, 0.125f), 1e-5f);
    }
}

// [SECTION] Timing

TEST_F(TweenTest, ZeroLengthSnapsOnTheNextUpdate) {
    struct Case {
        float timeScale;
        int loops;
        float endX;  // an even number of yoyo rounds ends back at the start
    };
    // The four cases are a plain tween, one under a stopped clock, an endless one, and a two-round
    // yoyo that ends where it began. A length of zero must not divide by zero or wait for time
    // that doesn't pass.
    for (Case c : {Case{1, 1, 3}, Case{0, 1, 3}, Case{1, -1, 3}, Case{1, 2, 1}}) {
        SCOPED_TRACE(::testing::Message() << "timeScale " << c.timeScale << " loops " << c.loops);
        // The scale is global and would carry over from the case before, so each case sets its
        // own.
        Time::timeScale = c.timeScale;
        Transform& t = GameObject::Create("Card")->transform();
        t.localPosition = {1, 0, 0};
        int completed = 0;
        Tween move =
            tween::LocalMove(t, {3, 0, 0}, 0).SetLoops(c.loops, LoopType::Yoyo).OnComplete([&] {
                ++completed;
            });
        // Making the tween moves nothing, even at length zero; the jump belongs to the next
        // update.
        EXPECT_EQ(t.localPosition.x, 1);
        harness.Step(1.0 / 64);
        EXPECT_EQ(t.localPosition.x, c.endX);
        // Holds for the endless case too: with no length there is no round to repeat, so it
        // completes once and goes inactive.
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(move.IsActive());
    }
}

TEST_F(TweenTest, DelayWaitsAndTheStartIsReadWhenItEnds) {
    float value = 0;
    Tween t = tween::To([&] { return value; }, [&](float v) { value = v; }, 10, 1).SetDelay(0.375f);
    harness.Step(0.25);
    EXPECT_EQ(value, 0);
    // Moved by someone else during the delay: the tween starts from there.
    value = 2;
    harness.Step(0.25);  // the delay ends an eighth of a second into this frame
    // Elapsed time leaves the delay out: 0.5 s played minus 0.375 s of delay. The surplus of the
    // frame counts toward the tween and isn't lost.
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.125f);
    // Default ease OutQuad: 1 - (1 - 0.125)^2 of the way.
    EXPECT_FLOAT_EQ(value, 2 + 8 * 0.234375f);
    // One more second takes the elapsed time to 1.125, past the length of 1, and the value stops
    // on the end exactly.
    Steps(4, 0.25);
    EXPECT_EQ(value, 10);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, LoopsFollowTheirPattern) {
    // `dt` and `round` are seconds, and `loops` below zero means endless. The finite cases run
    // longer than their rounds last, 64 frames against at most 48, so the frames after completion
    // are checked as well.
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        double dt;
        double round;
        int frames;
    };
    // Power-of-two frames add up exactly; the 60 Hz runs, whose frames straddle the ends of
    // rounds, show that hundreds of rounds do not drift.
    const Case cases[] = {
        {"restart x3", 3, LoopType::Restart, 1.0 / 64, 0.25, 64},
        {"yoyo x3", 3, LoopType::Yoyo, 1.0 / 64, 0.25, 64},
        {"yoyo x2", 2, LoopType::Yoyo, 1.0 / 64, 0.25, 64},
        {"endless restart", -1, LoopType::Restart, 1.0 / 60, 0.27, 60 * 60 + 7},
        {"endless yoyo", -1, LoopType::Yoyo, 1.0 / 60, 0.27, 60 * 300 + 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Narrowed to float and widened again, so the model below uses the same rounded length as
        // the tween. Otherwise the two would drift apart over the long runs.
        const double round = static_cast<float>(c.round);
        Probe p;
        int completed = 0;
        Tween t = p.To(1, static_cast<float>(round)).SetLoops(c.loops, c.type).OnComplete([&] {
            ++completed;
        });
        const double total = c.loops < 0 ? INFINITY : c.loops * round;
        const double dt = static_cast<float>(c.dt);  // the frame loop keeps seconds as float
        int turns = 0;
        float previous = 0, direction = 1;
        for (int frame = 1; frame <= c.frames; ++frame) {
            harness.Step(c.dt);
            double time = frame * dt;
            // `n` is the round being played, counted from 0. Once the total has passed it stays on
            // the last round with progress 1, so an odd last round of a yoyo gives 0 and an even
            // one gives 1.
            int n = time >= total ? c.loops - 1 : static_cast<int>(time / round);
            double progress = time >= total ? 1 : (time - n * round) / round;
            if (c.type == LoopType::Yoyo && n % 2 == 1) progress = 1 - progress;
            double error = std::abs(p.value - progress);
            // Restart wraps from 1 to 0: measure around the circle.
            if (c.type == LoopType::Restart) error = std::min(error, 1 - error);
            // Stops at the first bad frame, since thousands would follow it. One 60 Hz frame
            // covers about 0.06 of a round, so the limit is far below an error of a single frame.
            ASSERT_LT(error, 5e-3) << "frame " << frame;
            ASSERT_EQ(completed, time >= total ? 1 : 0) << "frame " << frame;
            float d = p.value - previous;
            // A turn is a change in the sign of the step. Steps of zero, as after the end, don't
            // count.
            if (d * direction < 0) {
                ++turns;
                direction = -direction;
            }
            previous = p.value;
        }
        EXPECT_EQ(t.IsActive(), c.loops < 0);
        if (c.loops < 0 && c.type == LoopType::Yoyo) {
            // One turn per finished round: 18007 frames are about 300.12 s, which holds 1111 full
            // rounds of 0.27 s. A skipped or doubled round would change the number even if the
            // final value looked right.
            EXPECT_EQ(turns, static_cast<int>(c.frames * dt / round));
        }
        // The endless tweens still point at `p`, which goes out of scope here. Without the kill,
        // the next case would step them into a dead object.
        t.Kill();
    }
}

TEST_F(TweenTest, AdvancesOnItsOwnClock) {
    Probe scaled, unscaled, paused;
    scaled.To(1, 1);
    unscaled.To(1, 1).SetUpdate(true);
    Tween p = paused.To(1, 1);
    p.Pause();
    Time::timeScale = 0;
    // With the scale at zero, half a second passes for the unscaled tween alone.
    Steps(2, 0.25);
    EXPECT_EQ(scaled.value, 0);
    EXPECT_EQ(unscaled.value, 0.5f);
    Time::timeScale = 2;
    // At double scale this frame is worth 0.25 s to the scaled tween and 0.125 s to the unscaled
    // one.
    harness.Step(0.125);
    EXPECT_EQ(scaled.value, 0.25f);
    EXPECT_EQ(unscaled.value, 0.625f);
    // A paused tween isn't even written with its old value, so other code may change the target
    // meanwhile.
    EXPECT_EQ(paused.sets, 0);
    EXPECT_FALSE(p.IsPlaying());
    p.Play();
    harness.Step(0.125);
    // Resuming doesn't catch up: only the frame after `Play` counts, 0.125 s at double scale.
    EXPECT_EQ(paused.value, 0.25f);
}

// [SECTION] Killing and callbacks

TEST_F(TweenTest, KillCompletesOnlyWhenAsked) {
    struct Case {
        const char* name;
        bool complete;
        int loops;
        double played;
        float expected;
    };
    // A plain kill leaves the value where it is, a quarter of the way to 4. Completing a finite
    // yoyo jumps to where its last round would end, here 0. An endless one has no last round, so
    // it takes the end value 4, although it was at 3 on its way back.
    const Case cases[] = {
        {"kill", false, 1, 0.25, 1},
        {"complete", true, 1, 0.25, 4},
        {"complete yoyo x2 ends at the start", true, 2, 0.25, 0},
        {"complete endless yoyo on its way back", true, -1, 1.25, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p;
        int completed = 0, killed = 0;
        Tween t = p.To(4, 1)
                      .SetLoops(c.loops, LoopType::Yoyo)
                      .OnComplete([&] { ++completed; })
                      .OnKill([&] { ++killed; });
        Steps(static_cast<int>(c.played / 0.25), 0.25);
        t.Kill(c.complete);
        EXPECT_EQ(p.value, c.expected);
        EXPECT_EQ(completed, c.complete ? 1 : 0);
        EXPECT_EQ(killed, 1);
        EXPECT_FALSE(t.IsActive());
        // A further frame must not write to the probe again.
        harness.Step(0.25);
        EXPECT_EQ(p.value, c.expected);
        // The handle is dead by now, so asking for completion runs no callback a second time.
        t.Kill(true);
        EXPECT_EQ(completed + killed, (c.complete ? 1 : 0) + 1);
    }
}

TEST_F(TweenTest, CallbacksMayKillAndMakeTweens) {
    Probe a, b, c, d;
    // The callbacks capture these handles by reference and read them when they run, so `td` may be
    // assigned after the lambda that kills it.
    Tween tb, td;
    a.To(1, 0.25f).OnComplete([&] {
        tb = b.To(1, 1);
        td.Kill();
    });
    Tween tc = c.To(1, 1);
    // The tween kills itself from its own update callback, while the update that called it is
    // still going on.
    tc.OnUpdate([&] {
        if (c.value >= 0.5f) tc.Kill();
    });
    td = d.To(1, 1);

    // Tweens are stepped in the order they were made. `a` ends in this frame, and its callback
    // kills `d`, which is further down the list, and adds `b` to the list being walked.
    harness.Step(0.25);
    // b was made during the update: it waits for the next one. d was killed before its turn.
    EXPECT_EQ(b.sets, 0);
    EXPECT_EQ(d.sets, 0);
    EXPECT_EQ(tween::ActiveTweenCount(), 2);  // c and b
    // `b` gets its first step here, and `c` reaches 0.5 and kills itself after writing that value.
    harness.Step(0.25);
    EXPECT_EQ(b.value, 0.25f);
    EXPECT_EQ(c.value, 0.5f);
    EXPECT_FALSE(tc.IsActive());
    harness.Step(0.25);
    EXPECT_EQ(c.value, 0.5f);
    EXPECT_EQ(tween::ActiveTweenCount(), 1);

    // A sequence killed by its own callback runs nothing after it.
    int after = 0;
    Sequence s = tween::NewSequence();
    // Both callbacks sit at time 0 and fall due in the same step, so the second is skipped only if
    // the sequence notices its own death between them.
    s.InsertCallback(0, [&] { s.Kill(); }).InsertCallback(0, [&] { ++after; });
    harness.Step(0.25);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(s.IsActive());

    // An empty handle accepts the whole chain and does nothing, so callers needn't test a handle
    // before using it.
    Tween none;
    none.SetEase(Ease::InBack).OnComplete([] {}).Kill(true);
    EXPECT_FALSE(none.IsActive());
}

TEST_F(TweenTest, DiesSilentlyWithItsTarget) {
    GameObject* model = GameObject::Create("Model");
    GameObject* other = GameObject::Create("Other");
    Probe alpha;
    int callbacks = 0;
    auto count = [&] { ++callbacks; };
    // Deaths are tied to the model in three ways: by the transform a tween moves, by an explicit
    // `SetTarget`, and through a child of a sequence. Unlike `Kill`, the loss of the target runs
    // neither `OnComplete` nor `OnKill`.
    Tween move = tween::LocalMove(model->transform(), {5, 0, 0}, 1).OnComplete(count).OnKill(count);
    Tween fade = alpha.To(1, 1).SetTarget(model).OnComplete(count).OnKill(count);
    Sequence seq = tween::NewSequence();
    seq.Append(tween::Scale(model->transform(), 2, 1)).OnComplete(count).OnKill(count);
    // The control: it moves another object and must survive.
    Tween keep = tween::LocalMove(other->transform(), {1, 0, 0}, 1);

    harness.Step(0.25);
    Destroy(model);  // at the end of the next frame
    // The model still exists during this step, so the tweens advance once more, to 0.5. The next
    // step finds it gone.
    harness.Step(0.25);
    harness.Step(0.25);
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(alpha.value, 0.5f);  // untouched since the frame the model went
    EXPECT_TRUE(keep.IsActive());
    EXPECT_EQ(tween::ActiveTweenCount(), 1);
}

TEST_F(TweenTest, KillAllFindsTheTweensOfATarget) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    Tween moveA = tween::LocalMove(a->transform(), {1, 0, 0}, 1);
    Sequence seqA = tween::NewSequence();
    seqA.Append(tween::Scale(a->transform(), 2, 1));
    Tween moveB = tween::LocalMove(b->transform(), {1, 0, 0}, 1);
    harness.Step(0.25);

    // Two and not three: the scale tween belongs to the sequence and isn't counted by itself. The
    // `true` completes them, so both values stand at their ends below.
    EXPECT_EQ(tween::KillAll(a, true), 2);
    EXPECT_EQ(a->transform().localPosition, (Vec3{1, 0, 0}));
    EXPECT_EQ(a->transform().localScale, (Vec3{2, 2, 2}));
    EXPECT_FALSE(moveA.IsActive());
    EXPECT_FALSE(seqA.IsActive());
    EXPECT_TRUE(moveB.IsActive());
    // Ends what is left regardless of target, here the tween on `b`.
    tween::KillAllTweens();
    EXPECT_EQ(tween::ActiveTweenCount(), 0);
}

// [SECTION] Sequences

TEST_F(TweenTest, SequenceRunsItsTimelineInOrder) {
    Transform& t = GameObject::Create("Runner")->transform();
    Probe x, y, z, w;
    std::vector<std::pair<double, std::string>> timeline;
    // Returns a callback that notes the game time and a label. The label is copied into it,
    // because it runs long after `mark` has returned; `timeline` is held by reference.
    auto mark = [&](std::string what) {
        return [&timeline, what] { timeline.emplace_back(Time::time, what); };
    };
    Sequence s = tween::NewSequence();
    // Before the prepend, the move and `x` start at 0, the callback and `y` at 1.5, and `z` at 1.
    // `PrependInterval` shifts all of them by 0.25. `Join` then starts `w` together with `z`, the
    // tween added last, at 1.25. The "start" callback is inserted after the shift and so stays at
    // 0. `y` runs from 1.75 to 2.75, which gives the duration.
    s.Append(tween::LocalMoveX(t, 1, 1).SetEase(Ease::Linear).OnComplete(mark("move")))
        .Join(x.To(1, 0.5f).OnComplete(mark("x")))
        .AppendInterval(0.5f)
        .AppendCallback(mark("callback"))
        .Append(y.To(1, 1).OnComplete(mark("y")))
        .Insert(1, z.To(1, 0.25f).OnComplete(mark("z")))
        .PrependInterval(0.25f)
        .Join(w.To(1, 0.25f).OnComplete(mark("w")))
        .InsertCallback(0, mark("start"))
        .OnComplete(mark("sequence"));
    EXPECT_FLOAT_EQ(s.Duration(), 2.75f);

    // At 0.5 s the move and `x` have both played for 0.25 s: a quarter of one and half of the
    // other.
    Steps(2, 0.25);
    EXPECT_FLOAT_EQ(t.localPosition.x, 0.25f);
    EXPECT_FLOAT_EQ(x.value, 0.5f);
    Steps(4, 0.25);
    EXPECT_EQ(y.sets, 0);
    // y starts at 1.75 and reads its start value then.
    y.value = 5;
    // At 2.25 s `y` is halfway from 5 to 1. Had its start been read when the sequence was built,
    // it would show 0.5.
    Steps(3, 0.25);
    EXPECT_FLOAT_EQ(y.value, 3);
    Steps(2, 0.25);

    // Times are those of the frame that passes the point, so the callback at 0 is noted at 0.25,
    // the end of the first step. Where two share a time, the order counts: `z` before `w`, and a
    // child before its sequence.
    const std::vector<std::pair<double, std::string>> expected = {
        {0.25, "start"}, {0.75, "x"},        {1.25, "move"}, {1.5, "z"},
        {1.5, "w"},      {1.75, "callback"}, {2.75, "y"},    {2.75, "sequence"},
    };
    EXPECT_EQ(timeline, expected);
    EXPECT_EQ(y.value, 1);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(tween::ActiveTweenCount(), 0);
}

// Two half-second children are played one after the other, and the pair of values after each
// quarter second shows where the playhead is and which way it runs.
TEST_F(TweenTest, SequenceLoopsReplayItsChildren) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        Ease ease;
        int callbacks;
        std::vector<std::pair<float, float>> every250ms;  // (a, b)
    };
    // The fourth frame falls on the end of a round. A restart has already rewound both values to 0
    // there, while a yoyo stands at its far end with both at 1. The callback runs once per forward
    // pass, so the way back doesn't count. In the eased case, 9/16 puts `b` 1/16 s into its half
    // second, which is 0.125.
    const Case cases[] = {
        {"restart x2",
         2,
         LoopType::Restart,
         Ease::Linear,
         2,
         {{0.5f, 0}, {1, 0}, {1, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}}},
        {"yoyo x2",
         2,
         LoopType::Yoyo,
         Ease::Linear,
         1,
         {{0.5f, 0}, {1, 0}, {1, 0.5f}, {1, 1}, {1, 0.5f}, {1, 0}, {0.5f, 0}, {0, 0}}},
        // InQuad over the whole: the playhead is at 1/16, 1/4, 9/16, 1.
        {"eased",
         1,
         LoopType::Restart,
         Ease::InQuad,
         1,
         {{0.125f, 0}, {0.5f, 0}, {1, 0.125f}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe a, b;
        int callbacks = 0;
        Sequence s = tween::NewSequence();
        s.Append(a.To(1, 0.5f))
            .Append(b.To(1, 0.5f))
            .InsertCallback(0.25f, [&] { ++callbacks; })
            .SetLoops(c.loops, c.type)
            .SetEase(c.ease);
        for (size_t i = 0; i < c.every250ms.size(); ++i) {
            harness.Step(0.25);
            EXPECT_FLOAT_EQ(a.value, c.every250ms[i].first) << "frame " << i + 1;
            EXPECT_FLOAT_EQ(b.value, c.every250ms[i].second) << "frame " << i + 1;
        }
        EXPECT_EQ(callbacks, c.callbacks);
        EXPECT_FALSE(s.IsActive());
    }
}

TEST_F(TweenTest, OvershootingSequenceRunsEachCallbackOncePerPass) {
    // OutElastic swings the playhead past the end and back several times.
    Probe a, b;
    int callbacks = 0, bDone = 0;
    // The ease acts on the playhead of the whole sequence, so an overshoot reaches the end early
    // and then drives `b` backwards. `b` itself has completed by then, and its callback and the
    // sequence's own must not run again in that pass.
    Sequence s = tween::NewSequence();
    s.Append(a.To(1, 0.5f))
        .Append(b.To(1, 0.5f).OnComplete([&] { ++bDone; }))
        .AppendCallback([&] { ++callbacks; })
        .SetEase(Ease::OutElastic);
    float lowestAfterEnd = 1;
    for (int frame = 0; frame < 64; ++frame) {
        harness.Step(1.0 / 64);
        // Tracking starts once `b` has completed, so the low values on its way up don't count.
        if (bDone > 0) lowestAfterEnd = std::min(lowestAfterEnd, b.value);
    }
    EXPECT_LT(lowestAfterEnd, 0.99f);  // it did swing back
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(bDone, 1);
    // The swings have to settle on the end itself and not close to it.
    EXPECT_EQ(b.value, 1);
}

// [SECTION] What tweens move

TEST_F(TweenTest, TransformTweensReachTheirTargets) {
    // An end component marked kKeep must stay where it started.
    constexpr float kKeep = NAN;
    // `start` makes the tweens on a fresh child, and `probe` reads the one property that they
    // should change. An empty `mid` means the halfway point of a straight line.
    struct Case {
        const char* name;
        std::function<std::vector<Tween>(Transform&)> start;
        std::function<Vec3(const Transform&)> probe;
        Vec3 end;
        std::optional<Vec3> mid;  // halfway between the start and the end unless given
        float tolerance;
    };
    auto world = [](const Transform& t) { return t.position(); };
    auto local = [](const Transform& t) { return t.localPosition; };
    auto scale = [](const Transform& t) { return t.localScale; };
    auto worldEuler = [](const Transform& t) { return t.eulerAngles(); };
    auto localEuler = [](const Transform& t) { return t.localEulerAngles(); };
    using Tweens = std::vector<Tween>;
    const Case cases[] = {
        {"Move",
         [](Transform& t) {
             // World-space tweens have to allow for the parent, which is shifted, turned and
             // doubled in size: the position written locally is not the number given here.
             return Tweens{tween::Move(t, {20, 4, 6}, 1)};
         },
         world,
         {20, 4, 6},
         {},
         1e-4f},
        {"MoveY",
         [](Transform& t) { return Tweens{tween::MoveY(t, 9, 1)}; },
         world,
         {kKeep, 9, kKeep},
         {},
         1e-4f},
        {"LocalMove",
         [](Transform& t) {
             return Tweens{tween::LocalMove(t, {4, 5, 6}, 1)};
         },
         local,
         {4, 5, 6},
         {},
         1e-5f},
        {"LocalMoveX and LocalMoveZ at once",
         [](Transform& t) {
             // Two tweens share one position and run together, so each must write its own axis and
             // leave the others as they are.
             return Tweens{tween::LocalMoveX(t, 7, 1), tween::LocalMoveZ(t, -3, 1)};
         },
         local,
         {7, kKeep, -3},
         {},
         1e-5f},
        {"Scale",
         [](Transform& t) { return Tweens{tween::Scale(t, 3, 1)}; },
         scale,
         {3, 3, 3},
         {},
         1e-5f},
        // Half of the punch, at the top of the fifth of nine swings.
        {"PunchScale",
         [](Transform& t) {
             // A punch returns to where it began, so the end equals the start. The default
             // midpoint would also be 1 and prove nothing, hence the explicit one.
             return Tweens{tween::PunchScale(t, {1, 1, 1}, 1, 9)};
         },
         scale,
         {1, 1, 1},
         Vec3{1.5f, 1.5f, 1.5f},
         1e-5f},
        {"Rotate",
         [](Transform& t) {
             // Starts from the parent's 30 degrees, so the midpoint is 75. The rotation cases turn
             // about a single axis, where halfway in Euler angles is also halfway in rotation.
             // Their tolerance is in degrees and wider, as the angles are computed back from a
             // rotation.
             return Tweens{tween::Rotate(t, {0, 120, 0}, 1)};
         },
         worldEuler,
         {0, 120, 0},
         {},
         1e-2f},
        {"LocalRotate",
         [](Transform& t) {
             return Tweens{tween::LocalRotate(t, {0, 0, 60}, 1)};
         },
         localEuler,
         {0, 0, 60},
         {},
         1e-2f},
        {"LocalRotateQuaternion",
         [](Transform& t) {
             return Tweens{tween::LocalRotateQuaternion(t, Quat::AngleAxis(80, {1, 0, 0}), 1)};
         },
         localEuler,
         {80, 0, 0},
         {},
         1e-2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Under a moved, turned and scaled parent, so that world and local differ.
        GameObject* parent = GameObject::Create("Parent");
        parent->transform().localPosition = {10, 0, 0};
        parent->transform().SetLocalEulerAngles({0, 30, 0});
        parent->transform().localScale = {2, 2, 2};
        Transform& t = GameObject::Create("Child", &parent->transform())->transform();
        t.localPosition = {1, 2, 3};
        // Read through the same probe before a tween starts, so start and end are in the same
        // space.
        Vec3 from = c.probe(t);
        // The marker is NaN, which doesn't equal itself, so it must be found with `isnan` and not
        // with `==`.
        auto keep = [](float want, float start) { return std::isnan(want) ? start : want; };
        Vec3 end{keep(c.end.x, from.x), keep(c.end.y, from.y), keep(c.end.z, from.z)};
        // Linear ease puts half the distance at half the time, which the midpoint check relies on.
        for (Tween& each : c.start(t))
            each.SetEase(Ease::Linear);
        Steps(2, 0.25);
        ExpectNear(c.probe(t), c.mid.value_or(Lerp(from, end, 0.5f)), c.tolerance);
        Steps(2, 0.25);
        ExpectNear(c.probe(t), end, c.tolerance);
        EXPECT_EQ(tween::ActiveTweenCount(), 0);
        DestroyImmediate(parent);
    }
}

TEST_F(TweenTest, ToDrivesVectorsAndColoursOntoTheirEndsExactly) {
    // Starts and ends for which start + (end - start) * 1 misses the end by a rounding error.
    Color color{0.7f, 0.9f, 0, 1};
    Vec3 point{0.2f, 3.3f, 100.1f};
    const Color colorEnd{0.1f, 0.35f, 0.5f, 0.3f};
    const Vec3 pointEnd{-0.9f, 0.1f, 0.3f};
    tween::To([&] { return color; }, [&](Color c) { color = c; }, colorEnd, 1)
        .SetEase(Ease::Linear);
    tween::To([&] { return point; }, [&](Vec3 v) { point = v; }, pointEnd, 1).SetEase(Ease::Linear);
    // Half a second is the midpoint: 0.9 to 0.35 gives 0.625, 1 to 0.3 gives 0.65, and 3.3 to 0.1
    // gives 1.7.
    Steps(2, 0.25);
    EXPECT_FLOAT_EQ(color.g, 0.625f);
    EXPECT_FLOAT_EQ(color.a, 0.65f);
    EXPECT_FLOAT_EQ(point.y, 1.7f);
    Steps(2, 0.25);
    // Compared exactly on purpose: the last step has to store the end value itself, not the result
    // of the interpolation.
    EXPECT_EQ(color, colorEnd);
    EXPECT_EQ(point, pointEnd);
}

TEST_F(TweenTest, PathPassesThroughItsWaypoints) {
    // Spans of very different lengths, so an uneven speed would show.
    const std::vector<Vec3> waypoints = {{4, 0, 0}, {4, 1, 0}, {0, 1, 0}};
    // Projects the point onto each span, clamps the result to the span and keeps the smallest
    // distance. The polyline starts at the origin, where the walker is made, as the waypoints
    // leave the start out. Consecutive points must differ, or the division is by zero.
    auto distanceToPolyline = [&](Vec3 p) {
        float best = INFINITY;
        Vec3 a = Vec3::Zero();
        for (Vec3 b : waypoints) {
            float t = Clamp01(Dot(p - a, b - a) / Dot(b - a, b - a));
            best = std::min(best, Distance(p, Lerp(a, b, t)));
            a = b;
        }
        return best;
    };
    for (PathType type : {PathType::Linear, PathType::CatmullRom}) {
        SCOPED_TRACE(type == PathType::Linear ? "linear" : "catmull-rom");
        Transform& t = GameObject::Create("Walker")->transform();
        // The object moves through world positions here, and it has no parent, so local and world
        // agree.
        tween::Path(t, waypoints, 1, type).SetEase(Ease::Linear);
        std::vector<Vec3> samples = {t.position()};
        for (int frame = 0; frame < 1024; ++frame) {
            harness.Step(1.0 / 1024);
            samples.push_back(t.position());
        }
        EXPECT_EQ(samples.back(), waypoints.back());
        for (Vec3 w : waypoints) {
            float nearest = INFINITY;
            for (Vec3 s : samples)
                nearest = std::min(nearest, Distance(s, w));
            // The straight path is 4 + 1 + 4 = 9 long, so one of the 1024 frames covers about
            // 0.009, and a path through the waypoint leaves a sample well within the limit.
            EXPECT_LT(nearest, 0.01f);
        }
        float farthest = 0, shortest = INFINITY, longest = 0;
        for (size_t i = 1; i < samples.size(); ++i) {
            farthest = std::max(farthest, distanceToPolyline(samples[i]));
            float step = Distance(samples[i - 1], samples[i]);
            shortest = std::min(shortest, step);
            longest = std::max(longest, step);
        }
        if (type == PathType::Linear) {
            EXPECT_LT(farthest, 1e-4f);
        } else {
            EXPECT_GT(farthest, 0.05f);  // it curves
        }
        // Checks for even speed. Equal time per span would make steps on the short span a quarter
        // of those on the long ones. The limit isn't closer to 1 because a step across a
        // right-angled corner is cut short, to about 0.71 of a full step at worst.
        EXPECT_GT(shortest, 0.6f * longest);
    }
}

// [SECTION] Misuse

// A tween inside a sequence is the sequence's to drive, and a tween goes into one sequence
// only: each misuse stops the game saying what to do instead. The tweens are made inside the
// death test, so only its child holds them.
TEST(TweenMisuse, ControllingATweenInsideASequenceStopsTheGame) {
    struct Case {
        const char* label;
        std::function<void(Tween& inside)> misuse;
        const char* message;  // a fragment of what the check prints
    };
    const Case cases[] = {
        {"Kill", [](Tween& inside) { inside.Kill(); },
         "Tween::Kill: this tween plays inside a sequence; kill the sequence"},
        {"Pause", [](Tween& inside) { inside.Pause(); },
         "Tween::Pause: this tween plays inside a sequence; pause that"},
        {"added to a second sequence", [](Tween& inside) { tween::NewSequence().Append(inside); },
         "Sequence: add a tween that was just made and is not in another sequence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The block runs in a child process that must die and print text matching the message. The
        // parent's tween list isn't touched, so the cases don't affect one another.
        EXPECT_DEATH(
            {
                Probe probe;
                Tween inside = probe.To(1, 1);
                tween::NewSequence().Append(inside);
                c.misuse(inside);
            },
            c.message);
    }
}
// A routine that awaits a tween's completion goes on in the tween step that completes it; a
// tween that is killed without completing leaves it waiting, and an empty handle lets it pass.
TEST_F(TweenTest, ARoutineAwaitsATweensCompletion) {
    struct Waiter : Component {
        std::vector<std::string> trace;
        // Both parameters are taken by value and live in the coroutine frame, so they survive the
        // wait although the caller's temporaries don't.
        Routine Await(Tween tween, std::string name) {
            // Keeps the signal alive while the routine is suspended, even when the tween has ended
            // and dropped it. Awaiting through a temporary pointer would not make that ownership
            // plain.
            std::shared_ptr<Signal<>> completion = tween.Completion();
            Signal<>& done = *completion;
            co_await done;
            trace.push_back(name);
        }
    };
    GameObject* object = GameObject::Create("Waiter");
    auto* waiter = object->AddComponent<Waiter>();
    float a = 0, b = 0;
    waiter->StartRoutine(
        waiter->Await(tween::To([&] { return a; }, [&](float v) { a = v; }, 1, 0.5f), "a"));
    Tween killed = tween::To([&] { return b; }, [&](float v) { b = v; }, 1, 0.5f);
    waiter->StartRoutine(waiter->Await(killed, "killed"));
    waiter->StartRoutine(waiter->Await(Tween{}, "empty"));
    // The empty handle's signal lets the routine pass inside `StartRoutine`, before a frame has
    // run; the other two are suspended.
    EXPECT_EQ(waiter->trace, std::vector<std::string>{"empty"});
    killed.Kill();
    // A full second is twice the length of either tween, so a missing "killed" means that it will
    // not come, not that it is late.
    Steps(10, 0.1);
    EXPECT_EQ(waiter->trace, (std::vector<std::string>{"empty", "a"}));
    EXPECT_EQ(a, 1);
}

}  // namespace
}  // namespace engine
