/*
 * Feeds raw pointer, key and text events into the static Input state and checks what a script
 * reads from it frame by frame. Events go in through the Feed calls, and the next harness.Step()
 * turns them into press and release edges, held state, movement, touches and typed text. Most
 * blocks are therefore feed, step, expect; a further step with nothing fed shows which answers
 * last for a single frame. Input outlives the fixture, so it is reset both before and after each
 * test.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

// A window backend whose event poll runs whatever the test queued for it.
struct ScriptedPlatform : PlatformBackend {
    std::function<void()> onPoll;
    void PollEvents() override {
        // The exchange empties onPoll before the call, so a queued script runs in one poll only.
        if (onPoll) std::exchange(onPoll, nullptr)();
    }
};

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        harness.Boot([](Scene&) {});
    }
    void TearDown() override {
        // A test's backend is a local of its body and already gone by now, so the pointer to it
        // must be dropped here.
        SetPlatformBackend(nullptr);
        Input::Reset();
    }

    engine::testing::Harness harness;
};

TEST_F(InputTest, PointerPressHoldAndReleaseAreEdgesOfOneFrame) {
    Input::FeedPointer({100, 200}, false);
    harness.Step();
    // The first position ever reported is where the pointer is, not a movement.
    EXPECT_EQ(Input::mouseDelta(), (Vec2{0, 0}));
    EXPECT_EQ(Input::touchCount(), 0);

    Input::FeedPointer({100, 200}, true);
    harness.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    // Two moves within one frame merge: the last position stands, and the delta runs from the
    // previous frame's, 130 - 100 = 30 and 190 - 200 = -10.
    Input::FeedPointer({120, 195}, true);
    Input::FeedPointer({130, 190}, true);
    harness.Step();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), (Vec2{130, 190}));
    EXPECT_EQ(Input::mouseDelta(), (Vec2{30, -10}));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 30 * Input::mouseSensitivity);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -10 * Input::mouseSensitivity);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{30, -10}));

    harness.Step();
    EXPECT_EQ(Input::mouseDelta(), (Vec2{0, 0}));
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);

    Input::FeedPointer({130, 190}, false);
    harness.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // A released touch stays listed for the frame that reports Ended and leaves the list one frame
    // later.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

    harness.Step();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::touchCount(), 0);

    // A finger landing somewhere else has not dragged there.
    Input::FeedPointer({600, 900}, true);
    harness.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mouseDelta(), (Vec2{0, 0}));
}

TEST_F(InputTest, QuickTapWithinOneFrameShowsBothEdges) {
    // Both edges must survive although the button is already up when the frame starts; the held
    // state follows the last event.
    Input::FeedPointer({10, 10}, true);
    Input::FeedPointer({10, 10}, false);
    harness.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    harness.Step();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, InputPolledByTheBackendCountsInThatFrameAndInputFedInsideAFrameInTheNext) {
    // Sees what the frame's Update sees, and feeds a key from inside the frame once.
    struct Watcher : Component {
        std::vector<std::string> seen;
        bool feedKey = false;
        void Update() override {
            if (Input::GetMouseButtonDown(0)) seen.push_back("press");
            if (Input::GetKeyDown(KeyCode::Space)) seen.push_back("space");
            // Fed after this frame's GetKeyDown check, and once only because the exchange clears
            // the flag.
            if (std::exchange(feedKey, false)) Input::FeedKey(KeyCode::Space, true);
        }
    };
    ScriptedPlatform platform;
    SetPlatformBackend(&platform);
    auto* watcher = GameObject::Create("Watcher")->AddComponent<Watcher>();
    harness.Step();

    platform.onPoll = [] { Input::FeedPointer({5, 5}, true); };
    harness.Step();
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{"press"}));

    // The first step feeds the key, the second reports it, and the third would add another "space"
    // if the edge lasted too long.
    watcher->feedKey = true;
    harness.Step();
    harness.Step();
    harness.Step();
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{"press", "space"}));
}

TEST_F(InputTest, KeysHaveEdgesAndRepeatsAreNotNewPresses) {
    Input::FeedKey(KeyCode::A, true);
    Input::FeedKey(KeyCode::Return, true);
    harness.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_FALSE(Input::GetKey(KeyCode::B));

    // A second down event with no release between, as key repeat sends: the key stays held without
    // a new edge.
    Input::FeedKey(KeyCode::A, true);
    Input::FeedKey(KeyCode::Return, false);
    harness.Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Return));
    EXPECT_FALSE(Input::GetKey(KeyCode::Return));

    harness.Step();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Return));
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
}

TEST_F(InputTest, TypedTextIsGatheredPerFrame) {
    Input::FeedText("Ca");
    // The last two bytes are one UTF-8 character, which must come through unchanged when the
    // pieces are joined.
    Input::FeedText("t\xC3\xA9");
    harness.Step();
    EXPECT_EQ(Input::inputString(), "Cat\xC3\xA9");
    harness.Step();
    EXPECT_EQ(Input::inputString(), "");
}

}  // namespace
}  // namespace engine
