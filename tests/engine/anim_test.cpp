/*
 * Checks the animation runtime: controllers and clips parsed from JSON, an Animator that moves
 * through their states, and the poses it writes to a rig. The fixture's tests set parameters or
 * call Play or CrossFade, mostly step the animator by hand with Update, then read back the state
 * name, the normalized time and the node transforms. A parameter change takes effect at the next
 * Update, and Update(0) applies it without moving time. The tests of sampling and parsing need no
 * scene, while the last two load shipped assets, so they run frames until the load is done.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

// A rig of two nodes, Body and Body/Arm. Idle and Walk hold constant poses so that a blend of
// the two reads directly (arm x 0 and 10, body yaw 0 and 90); Ramp keys a mid pose that linear
// keys would not give; Jump is a one-shot of half a second.
constexpr const char* kController = R"({
  "name": "Test",
  "parameters": [
    {"name": "Go", "type": "trigger"},
    {"name": "Hit", "type": "trigger"},
    {"name": "Hold", "type": "bool"},
    {"name": "Pace", "type": "float", "default": 1},
    {"name": "Mode", "type": "int"}],
  "clips": [
    {"name": "Idle", "length": 1, "loop": true, "curves": [
      {"node": "Body/Arm", "position": [[0, 0, 0, 0]]},
      {"node": "Body", "rotation": [[0, 0, 0, 0]]}]},
    {"name": "Walk", "length": 1, "loop": true, "curves": [
      {"node": "Body/Arm", "position": [[0, 10, 0, 0]]},
      {"node": "Body", "rotation": [[0, 0, 90, 0]]}]},
    {"name": "Jump", "length": 0.5, "curves": [
      {"node": "Body/Arm", "position": [[0, 20, 0, 0]]}]},
    {"name": "Ramp", "length": 1, "loop": true, "curves": [
      {"node": "Body/Arm", "position": [[0, 0, 0, 0], [0.5, 4, 0, 0], [1, 0, 0, 0]]},
      {"node": "Body", "rotation": [[0, 0, 0, 0], [0.5, 0, 90, 0], [1, 0, 0, 0]]}]}],
  "layers": [{
    "states": [
      {"name": "Idle", "clip": "Idle", "transitions": [
        {"to": "Jump", "conditions": [{"parameter": "Go", "mode": "if"}]},
        {"to": "Walk", "conditions": [{"parameter": "Hold", "mode": "if"}]}]},
      {"name": "Walk", "clip": "Walk", "speedParameter": "Pace", "transitions": [
        {"to": "Idle", "conditions": [{"parameter": "Hold", "mode": "ifNot"}]},
        {"to": "Ramp", "exitTime": 0.5,
         "conditions": [{"parameter": "Mode", "mode": "equals", "threshold": 1}]}]},
      {"name": "Jump", "clip": "Jump", "transitions": [{"to": "Idle", "exitTime": 1}]},
      {"name": "Ramp", "clip": "Ramp"},
      {"name": "Hit", "clip": "Idle"}],
    "anyStateTransitions": [
      {"to": "Hit", "canTransitionToSelf": true,
       "conditions": [{"parameter": "Hit", "mode": "if"}]}]}]
})";

// A parse failure is reported with the parser's own message but does not stop the test, since
// EXPECT is not fatal; the caller then goes on with a null controller.
std::shared_ptr<AnimatorController> ParseController(const std::string& text) {
    std::string error;
    auto controller = AnimatorController::Parse(text, &error);
    EXPECT_TRUE(controller) << error;
    return controller;
}

// Fails like ParseController: the error text goes into the report and null is returned.
std::shared_ptr<AnimationClip> ParseClip(const std::string& text) {
    std::string error;
    auto clip = AnimationClip::Parse(text, &error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

// Builds a fresh rig, controller and animator for each test, so parameters, log entries and state
// times never carry over from one test to the next.
class AnimTest : public ::testing::Test {
  protected:
    // The scene is booted empty before objects are created in it. Node names matter: clips address
    // their nodes by path below the animator's object, so "Body/Arm" in the JSON resolves to these
    // two children of Rig. The animator starts in Idle, the first state listed.
    void SetUp() override {
        h.Boot([](Scene&) {});
        rig = GameObject::Create("Rig");
        body = GameObject::Create("Body", &rig->transform());
        arm = GameObject::Create("Arm", &body->transform());
        controller = ParseController(kController);
        animator = rig->AddComponent<Animator>();
        animator->SetController(controller);
    }

    // Clips write local positions, so the value compares directly with the x of a key, whatever
    // the parents do.
    float ArmX() const { return arm->transform().localPosition.x; }
    // How far the body's rotation is from a yaw of `degrees`.
    float BodyOffYaw(float degrees) const {
        // Comparing by angle gives one number to test against a tolerance, and spares the tests
        // from reading Euler angles back out of a quaternion.
        return AngleBetween(body->transform().localRotation, Quat::Euler({0, degrees, 0}));
    }
    std::string State() const { return animator->GetCurrentStateName(0); }

    // Declared first and so destroyed last, after the fixture's reference to the controller is
    // gone.
    engine::testing::Harness h;
    // Plain pointers into the harness's scene; the fixture does not delete them.
    GameObject* rig = nullptr;
    GameObject* body = nullptr;
    GameObject* arm = nullptr;
    // Kept besides the animator's own so that a test can wrap it in an override or hand the same
    // controller to a second animator.
    std::shared_ptr<AnimatorController> controller;
    Animator* animator = nullptr;
};

// Idle leaves for Jump on Go, and Jump has only an exit time back, so the state names show how
// often the trigger fired.
TEST_F(AnimTest, TriggerFiresOneTransitionAndIsConsumed) {
    animator->SetTrigger("Go");
    animator->Update(0.01f);
    EXPECT_EQ(State(), "Jump");
    // A trigger can be read through GetBool; false here means the transition used it up.
    EXPECT_FALSE(animator->GetBool("Go"));
    // Jump lasts 0.5, so 0.3 is normalized 0.6 and the next 0.3 brings it to 1.2, past the exit
    // time of 1.
    animator->Update(0.3f);
    animator->Update(0.3f);  // past the one-shot's end: back to Idle by exit time
    // Several updates are needed: a trigger left set would send Idle back to Jump on one of them.
    for (int i = 0; i < 3; ++i) {
        animator->Update(0.1f);
        EXPECT_EQ(State(), "Idle");
    }

    // Set and reset with no update between them, so no transition ever sees the trigger.
    animator->SetTrigger("Go");
    animator->ResetTrigger("Go");
    animator->Update(0.1f);
    EXPECT_EQ(State(), "Idle");

    // An any-state transition to itself would restart the state on every update if its trigger
    // stayed set.
    animator->SetTrigger("Hit");
    animator->Update(0.1f);
    EXPECT_EQ(State(), "Hit");
    animator->Update(0.25f);
    // The update that enters a state leaves it at time 0 and does not spend its own step there.
    // The 0.1 is therefore not counted, and 0.25 of a clip of length 1 gives 0.25.
    EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.25f, 1e-5f);
    animator->SetTrigger("Hit");
    animator->Update(0.1f);
    // Hit may transition to itself, so the second trigger restarts it: without the restart the
    // time would be 0.35.
    EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.0f, 1e-5f);
}

// Unlike a trigger, a bool is not used up by the transition it causes. Walk runs past its exit
// time of 0.5 here, yet does not go on to Ramp because that transition also needs Mode to be 1,
// and Mode starts at 0.
TEST_F(AnimTest, BoolHoldsStateUntilItTurnsFalse) {
    animator->SetBool("Hold", true);
    for (int i = 0; i < 5; ++i)
        animator->Update(0.3f);
    EXPECT_EQ(State(), "Walk");
    EXPECT_FLOAT_EQ(ArmX(), 10);
    animator->SetBool("Hold", false);
    animator->Update(0.1f);
    EXPECT_EQ(State(), "Idle");
    EXPECT_FLOAT_EQ(ArmX(), 0);
}

// Each comparing mode is tried on both sides of its answer. The rows with value equal to threshold
// pin greater and less as strict: 0.5 is neither above nor below 0.5.
TEST_F(AnimTest, ConditionModesCompareAsNamed) {
    struct Case {
        const char* type;
        const char* mode;
        float threshold;
        float value;
        bool fires;
    };
    const Case cases[] = {
        {"float", "greater", 0.5f, 0.6f, true},
        {"float", "greater", 0.5f, 0.5f, false},
        {"float", "less", 0.5f, 0.4f, true},
        {"float", "less", 0.5f, 0.5f, false},
        {"int", "equals", 2, 2, true},
        {"int", "equals", 2, 3, false},
        {"int", "notEqual", 2, 3, true},
        {"int", "notEqual", 2, 2, false},
        {"int", "greater", 2, 3, true},
        {"int", "greater", 2, 2, false},
        {"int", "less", 2, 1, true},
        {"int", "less", 2, 2, false},
        {"bool", "if", 0, 1, true},
        {"bool", "if", 0, 0, false},
        {"bool", "ifNot", 0, 0, true},
        {"bool", "ifNot", 0, 1, false},
    };
    // Each row gets its own controller with a single condition between A and B, so the state after
    // one update tells whether the condition held.
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.type, " ", c.mode, " ", c.threshold, " with ", c.value));
        std::string type = c.type;
        auto rowController =
            ParseController(Str(R"({"parameters": [{"name": "P", "type": ")", type, R"("}],
                "clips": [{"name": "C", "length": 1}],
                "layers": [{"states": [
                  {"name": "A", "clip": "C", "transitions": [{"to": "B", "conditions": [
                    {"parameter": "P", "mode": ")",
                                c.mode, R"(", "threshold": )", c.threshold, R"(}]}]},
                  {"name": "B", "clip": "C"}]}]})"));
        // Setting the new controller also starts over in its first state, A, even when the row
        // before ended in B. The parameter is set afterwards because it belongs to the new
        // controller.
        animator->SetController(rowController);
        // The setter has to match the declared type, since one of another type only warns and
        // leaves the value as it was. For bool rows the number stands for true when it is not 0.
        if (type == "float") animator->SetFloat("P", c.value);
        if (type == "int") animator->SetInteger("P", static_cast<int>(c.value));
        if (type == "bool") animator->SetBool("P", c.value != 0);
        animator->Update(0.1f);
        EXPECT_EQ(State(), c.fires ? "B" : "A");
    }
}

TEST(AnimationClipTest, ClipTimeWrapsLoopsAndClampsOneShots) {
    struct Case {
        bool loop;
        float time;
        float clipTime;
    };
    const Case cases[] = {{true, 1.25f, 0.25f}, {true, -0.25f, 0.75f}, {true, 2.0f, 0.0f},
                          {false, 1.5f, 1.0f},  {false, -1.0f, 0.0f},  {false, 0.4f, 0.4f}};
    for (const Case& c : cases) {
        AnimationClip clip;
        clip.length = 1;
        clip.loop = c.loop;
        EXPECT_NEAR(clip.ClipTime(c.time), c.clipTime, 1e-5f) << c.loop << " " << c.time;
    }
}

// A read clip samples its rotations by spans worked out once; every sample must be the very
// rotation the keys give, bit for bit: keys far apart, keys close enough to blend linearly, a
// key on the other side of the sphere (the shorter arc turns it), and the held ends.
TEST(AnimationClipTest, RotationSpansSampleExactlyWhatTheKeysGive) {
    std::string error;
    // No length is given and the parse must still succeed; a clip with neither a length nor curves
    // is refused, as BadDocumentsSayWhere checks. The pair at 0.4 and 0.5 differs by hundredths of
    // a degree and the pair after it by about 180 in yaw.
    auto clip = AnimationClip::Parse(R"({"name": "Turns", "curves": [{"node": "N", "rotation": [
        [0, 0, 0, 0], [0.4, 10, 80, 0], [0.5, 10.01, 80.02, 0], [0.9, 0, 260, 30], [1.2, 5, 5, 5]]}]})",
                                     &error);
    ASSERT_NE(clip, nullptr) << error;
    const AnimationCurve& curve = clip->curves.at(0);
    // One span lies between each two neighbouring keys: five keys make four spans.
    ASSERT_EQ(curve.rotationSpans.size(), curve.rotation.size() - 1);
    // Starts before the first key and ends after the last one at 1.2, so the held ends are sampled
    // too. The uneven step keeps the samples from falling mostly on key times.
    for (float time = -0.1f; time <= 1.3f; time += 0.0137f) {
        // The same curve is sampled both ways, through the spans and straight from the keys. The
        // bytes are compared because a tolerance would hide a different rounding, and even a
        // quaternion of opposite sign, which is the same rotation, has to fail.
        Quat spans = SampleRotation(curve, time), keys = SampleKeys(curve.rotation, time);
        EXPECT_EQ(std::memcmp(&spans, &keys, sizeof(Quat)), 0) << "at " << time;
    }
}

// A sample that starts from a hint is the sample without one, bit for bit, whatever the hint
// (none, a stale one, one past the keys), and leaves the hint at the key after `time`: times
// on keys, between them, two keys at one time and the held ends.
TEST(AnimationClipTest, HintedSamplesAreTheSamplesWithoutAHint) {
    std::string error;
    auto clip = AnimationClip::Parse(R"({"name": "Hops", "curves": [{"node": "N",
        "position": [[0, 0, 0, 0], [0.25, 1, 2, 3], [0.5, 4, 0, 1], [0.5, 9, 9, 9], [1, 2, 2, 2]],
        "rotation": [[0, 0, 0, 0], [0.3, 10, 80, 0], [0.6, 0, 260, 30], [1, 5, 5, 5]]}]})",
                                     &error);
    ASSERT_NE(clip, nullptr) << error;
    const AnimationCurve& curve = clip->curves.at(0);
    const float times[] = {-0.1f, 0, 0.1f, 0.25f, 0.3f, 0.49f, 0.5f, 0.7f, 0.99f, 1, 1.5f};
    // Works out the samples without a hint once per time, as the reference for each starting hint
    // below.
    for (float time : times) {
        const Vec3 position = SampleKeys(curve.position, time);
        const Quat rotation = SampleRotation(curve, time);
        // Position has five keys and rotation four, so the starts run from the first key to beyond
        // the end of both: 5 and 6 are past the position keys, 4 to 6 past the rotation keys.
        for (uint32_t start = 0; start <= 6; ++start) {
            // The sampler rewrites the hint it is given, so each start needs fresh copies, one per
            // curve, because the two curves have different key times.
            uint32_t positionHint = start, rotationHint = start;
            Vec3 p = SampleKeys(curve.position, time, positionHint);
            Quat r = SampleRotation(curve, time, rotationHint);
            EXPECT_EQ(std::memcmp(&p, &position, sizeof p), 0) << time << " from " << start;
            EXPECT_EQ(std::memcmp(&r, &rotation, sizeof r), 0) << time << " from " << start;
            // Strictly between the ends there is a key after the time and one at or before it, so
            // both neighbours can be read; at 1 and later no key follows. At 0.5 the position hint
            // must be 4: keys 2 and 3 both lie at 0.5, and the hint has to pass the two of them.
            if (time > 0 && time < 1) {
                EXPECT_GT(curve.position[positionHint].time, time) << time << " from " << start;
                EXPECT_LE(curve.position[positionHint - 1].time, time) << time;
                EXPECT_GT(curve.rotation[rotationHint].time, time) << time << " from " << start;
                EXPECT_LE(curve.rotation[rotationHint - 1].time, time) << time;
            }
        }
    }
}

// Halfway between two keys the pose is halfway too: at 0.25 x is 2 of 4 and the yaw 45 of 90.
TEST_F(AnimTest, PlayAtNormalizedTimePosesAtOnce) {
    struct Case {
        float normalizedTime;
        float armX;
        float yaw;
    };
    // Ramp's keys: x 0, 4, 0 and yaw 0, 90, 0 at 0, 0.5, 1; it loops.
    const Case cases[] = {{0, 0, 0}, {0.25f, 2, 45}, {0.5f, 4, 90}, {1.25f, 2, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normalizedTime);
        // From the second row on Ramp is already playing, so a given time has to move a running
        // state as well as start a new one.
        animator->Play("Ramp", -1, c.normalizedTime);
        // A step of 0 writes the pose for the new time without advancing it.
        animator->Update(0);
        EXPECT_EQ(State(), "Ramp");
        // The normalized time keeps its whole rounds, 1.25 here, while the pose wraps to the one
        // at 0.25.
        EXPECT_NEAR(animator->GetCurrentNormalizedTime(), c.normalizedTime, 1e-5f);
        EXPECT_NEAR(ArmX(), c.armX, 1e-4f);
        EXPECT_NEAR(BodyOffYaw(c.yaw), 0, 0.1f);
    }

    // Without a time, the playing state keeps its time and another one starts from 0.
    animator->Play("Ramp", 0, 0.25f);
    // These calls are read back with no update between them: Play changes the state's time at
    // once, and only the pose waits for Update.
    animator->Play("Ramp");
    EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.25f, 1e-5f);
    animator->Play("Jump");
    EXPECT_EQ(animator->GetCurrentNormalizedTime(), 0);
}

// The poses are constant, so the weight reads straight off the arm: 0.1 into a fade of 0.2 is
// half, giving 5 between 0 and 10, and a yaw of 45 between 0 and 90.
TEST_F(AnimTest, CrossFadeBlendsTheTwoPoses) {
    animator->CrossFade("Walk", 0.2f);
    animator->Update(0.1f);
    EXPECT_TRUE(animator->IsInTransition());
    // While the fade runs, the reported state is still the one being left.
    EXPECT_EQ(State(), "Idle");
    EXPECT_NEAR(ArmX(), 5, 1e-4f);
    EXPECT_NEAR(BodyOffYaw(45), 0, 0.1f);

    animator->SetBool("Hold", true);  // keeps Walk once there
    // Brings the fade to its full 0.2, so Walk takes over as the current state and its pose counts
    // whole.
    animator->Update(0.1f);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_EQ(State(), "Walk");
    EXPECT_NEAR(ArmX(), 10, 1e-4f);
    EXPECT_NEAR(BodyOffYaw(90), 0, 0.1f);
}

// Covers both kinds of exit time: at the end of a one-shot, with no condition, and partway through
// a loop, with one.
TEST_F(AnimTest, ExitTimeWaitsForTheSourceStateTime) {
    // A one-shot leaves once it reached its end.
    animator->SetTrigger("Go");
    // Enters Jump without using time, so the steps below count from its start: 0.4 is normalized
    // 0.8 and still short of 1, and the next 0.2 makes 1.2.
    animator->Update(0);
    animator->Update(0.4f);
    EXPECT_EQ(State(), "Jump");
    animator->Update(0.2f);
    EXPECT_EQ(State(), "Idle");

    // A loop offers its exit time once per round: conditions met after 0.5 wait for 1.5.
    animator->SetBool("Hold", true);
    animator->Update(0);
    EXPECT_EQ(State(), "Walk");
    // Passes the exit point at 0.5 while Mode is still 0, so this round's chance is gone.
    animator->Update(0.7f);
    animator->SetInteger("Mode", 1);
    // Reaches 1.2 with the condition met. Being later than 0.5 is not enough; the point itself has
    // to be crossed again.
    animator->Update(0.5f);
    EXPECT_EQ(State(), "Walk");
    EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 1.2f, 1e-4f);
    // Goes from 1.2 to 1.6 across 1.5, the exit point of the second round.
    animator->Update(0.4f);
    EXPECT_EQ(State(), "Ramp");
}

// An override replaces clips by clip name, not by state name, and leaves the states and
// transitions of its base as they are.
TEST_F(AnimTest, OverrideSwapsOneClipByNameAndKeepsTheRest) {
    auto strut = ParseClip(R"({"name": "Strut", "length": 1, "loop": true,
                               "curves": [{"node": "Body/Arm", "position": [[0, 30, 0, 0]]}]})");
    auto override = std::make_shared<AnimatorOverrideController>(controller);
    override->SetClip("Walk", strut);
    animator->SetController(override);
    animator->SetBool("Hold", true);  // stay in Walk

    animator->Play("Walk");
    animator->Update(0);
    EXPECT_FLOAT_EQ(ArmX(), 30);
    EXPECT_NEAR(BodyOffYaw(0), 0, 0.1f);  // Strut keys no body: the rest pose, not Walk's 90
    // Hit has no transition of its own, whereas the Idle state would leave for Walk at once
    // because Hold is set.
    animator->Play("Hit");                // plays the clip "Idle"
    animator->Update(0);
    EXPECT_FLOAT_EQ(ArmX(), 0);

    // Changes reach an animator already running the override.
    override->SetClip("Idle", strut);
    animator->Update(0);
    EXPECT_FLOAT_EQ(ArmX(), 30);
    // Null takes the replacement away, and the base controller's clip plays again with x at 0.
    override->SetClip("Idle", nullptr);
    animator->Update(0);
    EXPECT_FLOAT_EQ(ArmX(), 0);

    // The revision stays the same when a name matches no clip of the base: the call warns and
    // changes nothing.
    uint64_t revision = override->revision();
    override->SetClip("Nope", strut);
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "\"Nope\""));
    EXPECT_EQ(override->revision(), revision);

    // The base controller is shared, not changed.
    auto* other = GameObject::Create("Other");
    GameObject* otherArm =
        GameObject::Create("Arm", &GameObject::Create("Body", &other->transform())->transform());
    auto* plain = other->AddComponent<Animator>();
    plain->SetController(controller);
    plain->SetBool("Hold", true);
    plain->Play("Walk");
    plain->Update(0);
    EXPECT_FLOAT_EQ(otherArm->transform().localPosition.x, 10);
}

// Covers names that do not exist and names of another type; neither may be converted or created on
// the way.
TEST_F(AnimTest, UnknownNamesWarnAndChangeNothing) {
    struct Case {
        const char* what;
        // Holds the whole call, so that setters, Play, CrossFade and a getter can share one table.
        std::function<void(Animator&)> call;
        const char* warning;
    };
    const Case cases[] = {
        {"trigger", [](Animator& a) { a.SetTrigger("Gone"); }, "no trigger parameter \"Gone\""},
        {"bool", [](Animator& a) { a.SetBool("Gone", true); }, "no bool parameter \"Gone\""},
        {"float", [](Animator& a) { a.SetFloat("Gone", 2); }, "no float parameter \"Gone\""},
        {"int", [](Animator& a) { a.SetInteger("Gone", 1); }, "no int parameter \"Gone\""},
        {"bool as float", [](Animator& a) { a.SetFloat("Hold", 1); },
         "no float parameter \"Hold\""},
        {"float as bool", [](Animator& a) { a.SetBool("Pace", true); },
         "no bool parameter \"Pace\""},
        {"play", [](Animator& a) { a.Play("Gone"); }, "no state \"Gone\""},
        {"play on layer", [](Animator& a) { a.Play("Gone", 0, 0.5f); }, "no state \"Gone\""},
        {"cross-fade", [](Animator& a) { a.CrossFade("Gone", 0.1f); }, "no state \"Gone\""},
        {"getter", [](Animator& a) { EXPECT_EQ(a.GetInteger("Gone"), 0); }, "\"Gone\""},
    };
    // Moves Idle to 0.3 first, so that a call that wrongly restarted the state would show in the
    // time.
    animator->Update(0.3f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this an earlier row's warning could satisfy a later one, as several share the
        // same text.
        h.log().Clear();
        c.call(*animator);
        EXPECT_TRUE(h.log().Contains(LogLevel::Warning, c.warning));
        EXPECT_EQ(State(), "Idle");
        EXPECT_FALSE(animator->IsInTransition());
        EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.3f, 1e-5f);
        // Pace and Hold still have their defaults, so the rows that use them with the wrong type
        // wrote nothing.
        EXPECT_EQ(animator->GetFloat("Pace"), 1);
        EXPECT_FALSE(animator->GetBool("Hold"));
    }
    EXPECT_FALSE(animator->HasState("Gone"));
    EXPECT_TRUE(animator->HasState("Ramp", 0));
}

// Here the frames drive the animator, not a direct Update.
TEST_F(AnimTest, OnlyEnabledActiveAnimatorsAdvanceWithTheFrame) {
    h.Step(0.1);
    EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.1f, 1e-5f);
    animator->SetEnabled(false);
    h.Step(0.1);
    // Enabled again before the rig is switched off, so each of the two switches has to stop the
    // time by itself.
    animator->SetEnabled(true);
    rig->SetActive(false);
    h.Step(0.1);
    EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.1f, 1e-5f);
    rig->SetActive(true);
    animator->speed = 2;
    h.Step(0.1);
    // The time survived both pauses at 0.1, and one step of 0.1 at speed 2 adds 0.2.
    EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.3f, 1e-5f);
}

// The second layer at weight 0.5 moves the arm halfway from the first layer's 10 to its own 30,
// which gives 20. It keys no rotation for Body, so the first layer's yaw of 90 stays untouched.
TEST_F(AnimTest, LaterLayersOverrideTheirNodesByWeight) {
    animator->SetController(ParseController(R"({
      "clips": [
        {"name": "Walk", "length": 1, "curves": [
          {"node": "Body/Arm", "position": [[0, 10, 0, 0]]},
          {"node": "Body", "rotation": [[0, 0, 90, 0]]}]},
        {"name": "Raise", "length": 1, "curves": [
          {"node": "Body/Arm", "position": [[0, 30, 0, 0]]},
          {"node": "Body/Tail", "position": [[0, 1, 0, 0]]}]}],
      "layers": [
        {"states": [{"name": "Walk", "clip": "Walk"}]},
        {"name": "Arms", "weight": 0.5, "states": [{"name": "Raise", "clip": "Raise"}]}]})"));
    // Repeated so that a warning given on each update would be counted more than once at the end.
    for (int i = 0; i < 3; ++i)
        animator->Update(0.1f);
    EXPECT_NEAR(ArmX(), 20, 1e-4f);
    EXPECT_NEAR(BodyOffYaw(90), 0, 0.1f);
    animator->SetLayerWeight(1, 1);
    // A new weight shows at the next update, even one of no length; at weight 1 the layer's 30
    // replaces the 10 entirely.
    animator->Update(0);
    EXPECT_NEAR(ArmX(), 30, 1e-4f);
    // The rig has no tail: warned about once, the rest still plays.
    EXPECT_EQ(h.log().Count("\"Body/Tail\", which is not in the rig"), 1);
}

// Errors name the place as a path with indices from 0, so "curves/0/position/1" is the second key
// of the first curve, whose time of 0.2 comes after 0.5.
TEST(AnimationParseTest, BadDocumentsSayWhere) {
    struct Case {
        bool clip;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {true, R"({"curves": []})", "name: missing"},
        {true,
         R"({"name": "A", "curves": [{"node": "N",
                                      "position": [[0.5, 0, 0, 0], [0.2, 0, 0, 0]]}]})",
         "curves/0/position/1: key times must be in ascending order"},
        {true, R"({"name": "A", "curves": [{"node": "N", "rotation": [[0, 0, 0]]}]})",
         "curves/0/rotation/0: expected [t, x, y, z]"},
        {true, R"({"name": "A"})", "length: must be above zero"},
        {true, "{\"name\": ", "parse error"},
        {false, R"({"layers": []})", "layers: a controller needs a layer"},
        {false,
         R"({"layers": [{"states": [{"name": "A",
                                     "transitions": [{"to": "B", "exitTime": 1}]}]}]})",
         "layers/0/states/0/transitions/0/to: no state \"B\""},
        {false, R"({"parameters": [{"name": "B", "type": "bool"}],
                    "layers": [{"states": [{"name": "A", "transitions": [{"to": "A",
                      "conditions": [{"parameter": "B", "mode": "greater",
                                      "threshold": 1}]}]}]}]})",
         "cannot test the bool parameter \"B\""},
        {false, R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "A",
                      "conditions": [{"parameter": "X", "mode": "if"}]}]}]}]})",
         "conditions/0/parameter: no parameter \"X\""},
        {false, R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "A"}]}]}]})",
         "needs conditions or an exit time"},
        {false, R"({"layers": [{"states": [{"name": "A", "clip": "Anim/Missing.clip.json"}]}]})",
         "\"Anim/Missing.clip.json\" is no clip of \"clips\" and cannot be loaded: no such file"},
        {false, R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})",
         "layers/0/states/1/name: a second state \"A\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        bool parsed = c.clip ? AnimationClip::Parse(c.text, &error) != nullptr
                             : AnimatorController::Parse(c.text, &error) != nullptr;
        EXPECT_FALSE(parsed);
        // A part of the message is enough, so a row can pin the path, the reason or both without
        // fixing the rest of the wording.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The shipped character: the prefab's Animator loads its controller by address, every clip
// binds to the 13 rig nodes, and the states the game asks for play.
TEST(AnimContentTest, CharacterRigWalksAndCelebrates) {
    engine::testing::Harness h;
    h.Boot([](Scene&) {});
    auto prefab = Assets::LoadAsync<Prefab>("Anim/Character.prefab");
    // Loading finishes over later frames, so the test runs them until it is done, up to a limit of
    // 1. The asserts guard the pointers used next.
    ASSERT_TRUE(h.RunUntil([&] { return prefab.IsDone(); }, 1));
    ASSERT_TRUE(prefab.Result());
    GameObject* character = Instantiate(*prefab.Result());
    auto* animator = character->GetComponent<Animator>();
    ASSERT_TRUE(animator);
    // The controller has a load of its own that can end after the prefab's, so it is waited for
    // separately.
    ASSERT_TRUE(h.RunUntil([&] { return animator->controller() != nullptr; }, 1));
    h.Step();
    // Has to come before the missing controller below, which logs an error on purpose.
    EXPECT_FALSE(h.log().Contains(LogLevel::Warning, "Animator"));
    EXPECT_FALSE(h.log().Contains(LogLevel::Error, ""));
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle 0");

    Transform* leg = character->transform().Find("Hips/Leg_L");
    ASSERT_TRUE(leg);
    animator->SetBool("Walking", true);
    h.RunFor(0.5);
    EXPECT_EQ(animator->GetCurrentStateName(), "Walk");
    // Copied, not referenced, because the leg keeps moving. Comparing two moments of the walk
    // shows that the clip really turns the leg, which the state's name alone would not.
    Quat stride = leg->localRotation;
    h.RunFor(0.25);
    EXPECT_GT(AngleBetween(stride, leg->localRotation), 10);

    animator->SetTrigger("CatWalk 0");
    h.RunFor(0.5);
    EXPECT_EQ(animator->GetCurrentStateName(), "CatWalk 0");
    animator->SetTrigger("WinTrigger");
    h.RunFor(0.5);
    EXPECT_EQ(animator->GetCurrentStateName(), "Win 0");

    // A controller that fails to load leaves the running one in place.
    auto running = animator->controller();
    animator->SetController(std::string("Anim/Missing.controller.json"));
    h.RunFor(0.1);
    EXPECT_EQ(animator->controller(), running);
    EXPECT_TRUE(h.log().Contains(LogLevel::Error, "Anim/Missing.controller.json"));
}

// A copy of an animator made while its controller loads can ask for the same one.
TEST(AnimContentTest, PendingControllerAddressLastsWhileItsLoadIsUnderWay) {
    engine::testing::Harness h;
    h.Boot([](Scene&) {});
    auto* animator = GameObject::Create("Rig")->AddComponent<Animator>();
    EXPECT_EQ(animator->pendingControllerAddress(), "");
    animator->SetController(std::string("Anim/Character.controller.json"));
    // Read before any frame has run: the address is known from the moment of the call until the
    // load ends.
    EXPECT_EQ(animator->pendingControllerAddress(), "Anim/Character.controller.json");
    ASSERT_TRUE(h.RunUntil([&] { return animator->controller() != nullptr; }, 1));
    EXPECT_EQ(animator->pendingControllerAddress(), "");

    // A failed load and a controller set directly both end the wait.
    animator->SetController(std::string("Anim/Missing.controller.json"));
    // The frames let the load fail; the address is cleared although no new controller arrived.
    h.RunFor(0.1);
    EXPECT_EQ(animator->pendingControllerAddress(), "");
    animator->SetController(std::string("Anim/Character.controller.json"));
    // Hands back the controller loaded earlier while a new load has only just been asked for. With
    // no frame in between, the call itself must clear the address.
    animator->SetController(animator->controller());
    EXPECT_EQ(animator->pendingControllerAddress(), "");
}

}  // namespace
}  // namespace engine
