// Recordings of a run's input: what the recorder writes reads back frame by frame, with every
// feed in the frame that read it and the frame lengths exact, the wall clock follows the frames,
// and a file that is not a recording is refused naming the line at fault.
#include "app/input_recording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/core/str.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/testing/harness.h"
#include "sdk/network/network.h"

namespace {

using engine::InputFeed;

// Code inside frame 3 feeds a release (read by frame 4), finds the screen resized, as a window's
// poll would, and asks whether the network is reachable.
struct InFrameFeeder : engine::Component {
    void Update() override {
        if (engine::Time::frameCount != 3) return;
        engine::Input::FeedPointer({11, 21}, false);
        engine::Screen::width = 720;
        engine::Screen::height = 1280;
        // The answer is kept because the expected text is built from it, which spares the test
        // from assuming a network state.
        reachability = static_cast<int>(sdk::Network::Reachability());
    }
    // Static because the test keeps no pointer to the component; -1 means that frame 3 has not
    // asked yet.
    static inline int reachability = -1;
};

std::string Describe(const app::RecordedFrame& frame) {
    std::string out = engine::Str(frame.seconds);
    // A width of 0 marks a frame without a change of size, so nothing is printed for it.
    if (frame.screenWidth > 0)
        out += engine::Str(" s ", frame.screenWidth, "x", frame.screenHeight);
    for (sdk::NetworkReachability r : frame.reachability)
        out += engine::Str(" r ", static_cast<int>(r));
    for (const InputFeed& f : frame.input) {
        switch (f.kind) {
            case InputFeed::Kind::Pointer:
                out +=
                    engine::Str(" p ", f.position.x, ",", f.position.y, f.down ? " down" : " up");
                break;
            case InputFeed::Kind::Key:
                out += engine::Str(" k ", static_cast<int>(f.key), f.down ? " down" : " up");
                break;
            case InputFeed::Kind::Text:
                out += engine::Str(" t [", f.text, "]");
                break;
            case InputFeed::Kind::Scroll:
                out += engine::Str(" w ", f.position.x, ",", f.position.y);
                break;
        }
    }
    for (bool focused : frame.windowFocus)
        out += engine::Str(" b ", focused ? 1 : 0);
    if (frame.quit) out += " q";
    return out;
}

TEST(InputRecording, WhatIsRecordedReadsBackInTheFramesThatReadIt) {
    engine::testing::Harness h;
    h.Boot([](engine::Scene&) {
        engine::GameObject::Create("Feeder")->AddComponent<InFrameFeeder>();
    });
    // Saved before the run because frame 3 overwrites the global screen size. The header must
    // carry these first values, and they are put back once the recorder is gone.
    const int width = engine::Screen::width, height = engine::Screen::height;
    const engine::DateTime start = engine::WallClock::Now();
    const std::string path = h.dataDir() + "/run.rec";
    {
        // The recorder lives in its own block so that it is gone before the file is read and
        // before the wall clock is checked again.
        app::InputRecorder recorder;
        ASSERT_TRUE(recorder.Start(path, 42));
        // Lengths chosen to catch rounding: 1/60 and 1/3 have no finite decimal form, 0.1 + 1e-12
        // turns into 0.1 if digits are dropped, and 0 is a frame in which no time passes.
        const double lengths[] = {1.0 / 60, 1.0 / 3, 0.0, 0.1 + 1e-12, 0.25};
        for (int frame = 1; frame <= 5; ++frame) {
            // Fed between frames: read by the frame that comes next.
            if (frame == 1) engine::Input::FeedPointer({10.25f, 20.5f}, true);
            if (frame == 2) {
                engine::Input::FeedKey(engine::KeyCode::A, true);
                engine::Input::FeedText("a \"b\"\n");
                engine::Input::FeedScroll({0, -1.5f});
            }
            // Raised while frame 4 polls, as the window's backend raises it.
            if (frame == 4) engine::Application::SendWindowFocus(false);
            if (frame == 5) engine::Application::Quit();
            // Comes after this frame's feeds and before the Step that reads them, with the same
            // length as that Step, so the file and the run agree on the frame.
            recorder.BeginFrame(lengths[frame - 1]);
            h.Step(lengths[frame - 1]);
            EXPECT_EQ(engine::WallClock::Now(),
                      start.AddSeconds(engine::Time::realtimeSinceStartup));
        }
        // Read by no frame.
        engine::Input::FeedPointer({1, 1}, true);
    }
    EXPECT_EQ(engine::WallClock::Now(), start) << "the harness's clock is back";
    engine::Screen::width = width;
    engine::Screen::height = height;

    std::string error;
    std::optional<app::Recording> recording = app::ReadRecording(path, error);
    ASSERT_TRUE(recording) << error;
    EXPECT_EQ(recording->seed, 42u);
    EXPECT_EQ(recording->screenWidth, width);
    EXPECT_EQ(recording->screenHeight, height);
    EXPECT_EQ(recording->start, start);
    std::vector<std::string> frames;
    for (const app::RecordedFrame& f : recording->frames)
        frames.push_back(Describe(f));
    const int keyA = static_cast<int>(engine::KeyCode::A);
    // The release fed during frame 3 stands under frame 4 as "p 11,21 up", while the new size and
    // the reachability stay with frame 3. The press at 1,1, fed after the last frame, appears
    // nowhere.
    EXPECT_EQ(frames, (std::vector<std::string>{
                          engine::Str(1.0 / 60, " p 10.25,20.5 down"),
                          engine::Str(1.0 / 3, " k ", keyA, " down t [a \"b\"\n] w 0,-1.5"),
                          engine::Str("0 s 720x1280 r ", InFrameFeeder::reachability),
                          engine::Str(0.1 + 1e-12, " p 11,21 up b 0"),
                          "0.25 q",
                      }));
}

TEST(InputRecording, ABadFileIsRefusedNamingTheLineAtFault) {
    const std::string header = "catwalk-crown recording 1 seed 7 screen 540 960 start 0\n";
    struct Case {
        std::string text;
        std::string problem;
    };
    // Each problem is a fragment to look for in the error, not the whole of it. Some lines have
    // the right shape and fail on a value alone: "k 1 999 1" for its key, "r 1 3" for its
    // reachability.
    const Case cases[] = {
        {"", "empty"},
        {"hello\n", "line 1: not a catwalk-crown recording"},
        {"catwalk-crown recording 2 seed 7 screen 540 960 start 0\n", "line 1: format version 2"},
        {"catwalk-crown recording 1 seed 7 screen 540 start 0\n", "line 1: the header is not"},
        {header + "f 2 0.1\n", "line 2: frame 2 follows frame 0"},
        {header + "p 1 1 1 1\n", "line 2: a \"p\" line before the first frame"},
        {header + "f 1 -0.5\n", "line 2: frame 1 has no length"},
        {header + "f 1 0.1\np 1 x 1 1\n", "line 3: a \"p\" line reads \"p FRAME X Y DOWN\""},
        {header + "f 1 0.1\nf 2 0.1\nk 1 3 1\n", "line 4: frame 1 on a line of frame 2"},
        {header + "f 1 0.1\nk 1 999 1\n", "line 3: a \"k\" line reads"},
        {header + "f 1 0.1\nt 1 hello\n", "line 3: a \"t\" line's text is not a JSON string"},
        {header + "f 1 0.1\nzoom 1\n", "line 3: unknown line \"zoom 1\""},
        {header + "f 1 0.1\nr 1 3\n", "line 3: a \"r\" line reads \"r FRAME REACHABILITY\""},
        {header + "f 1 0.1\nn 1 yes\n", "line 3: a \"n\" line reads \"n FRAME REACHED\""},
    };
    engine::testing::TempDir dir;
    const std::string path = dir.path() + "/bad.rec";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(engine::WriteFileAtomic(path, c.text));
        std::string error;
        EXPECT_FALSE(app::ReadRecording(path, error));
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // error begins with the file's path.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        // Most of the texts contain line breaks, and none of them may be carried into the message.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
    std::string error;
    // A file that cannot be opened is reported in the same way, with its path first.
    EXPECT_FALSE(app::ReadRecording(dir.path() + "/missing.rec", error));
    EXPECT_NE(error.find("missing.rec: "), std::string::npos) << error;
}

}  // namespace
