// Recordings of a run's input, so that a run in the window (a player's bug report) can be
// played again headless and end the same: `--record FILE` writes the seed, the screen size, the
// wall-clock time at the start, every frame's length, everything fed to the engine's input
// (engine/input/input_feed.h) with its frame, and the network's answers (reachability, and the
// frame in which each page fetch came back and how); `--headless --replay FILE` feeds it all back
// at the same frames on the same clock, without asking the network.
//
// The file is text, one line each, written as the game runs (a crash leaves it usable up to the
// last second or so):
//   catwalk-crown recording 1 seed 7 screen 540 960 start 639123456789012345
//   f 1 0.016712             frame 1 ran 0.016712 s
//   p 1 270.5 480.5 1        the pointer at x, y (screen pixels, origin bottom left), button down
//   k 1 30 0                 key released (the engine::KeyCode value)
//   t 1 "Anna"               text typed (a JSON string)
//   s 1 1080 1920            the screen took this size
//   r 1 2                    the network's reachability was asked: sdk::NetworkReachability 2
//   n 1 0                    the oldest page fetch under way came back: 1 reached, 0 failed
//   w 1 0 -1                 the mouse wheel turned by x, y notches
//   b 1 0                    the window went to the background (0) or came back (1)
//   q 1                      the game was asked to quit
// The header's "start" is the wall clock in 100 ns ticks (engine::DateTime). Every line after it
// belongs to the frame of the "f" line before it and repeats that frame's number; frames count
// from 1 without gaps.
//
// Both runs read the wall clock as the recording's start plus the frames' seconds, so dates
// (daily and online rewards, notifications) come out the same at the same frames.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/wallclock.h"
#include "engine/input/input_feed.h"
#include "engine/platform/platform.h"
#include "sdk/network/network.h"

namespace app {

inline constexpr int kRecordingVersion = 1;

struct RecordedFrame {
    double seconds = 0;   // as the frame loop was given it
    int screenWidth = 0;  // the screen's size from this frame on; 0 when unchanged
    int screenHeight = 0;
    std::vector<engine::InputFeed> input;                // in the order it was fed
    std::vector<sdk::NetworkReachability> reachability;  // answers given, in order
    std::vector<bool> fetchesDone;  // page fetches that came back, oldest first: reached?
    std::vector<bool> windowFocus;  // the window went to the background (false), came back
    bool quit = false;              // asked to quit in this frame
};

struct Recording {
    uint64_t seed = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    engine::DateTime start;
    std::vector<RecordedFrame> frames;  // frames[i] is frame i + 1
};

// The recording in `path`; nullopt with `error` set to one line saying what is wrong
// ("... is not a recording", "line 12: ...") when it cannot be read.
std::optional<Recording> ReadRecording(const std::string& path, std::string& error);

// Writes a recording of the running session. Start it after the session's Init and before its
// scenes load; call BeginFrame before every frame.
class InputRecorder {
  public:
    InputRecorder() = default;
    // Stop().
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Replaces `path` with the header of a recording of seed `seed` at the current screen size,
    // starting now by the wall clock; from then on the wall clock is the recording's and every
    // input feed is recorded. False (logged) when the file cannot be written.
    bool Start(const std::string& path, uint64_t seed);
    // Before each frame, with the seconds it will run.
    void BeginFrame(double seconds);
    // Writes what is left and makes the file durable; the wall clock is the system's again.
    void Stop();

  private:
    struct Line {
        int64_t frame;
        std::string text;
    };
    struct Fetch {
        std::shared_ptr<sdk::PageRequest> asked;  // the desktop's
        std::shared_ptr<sdk::PageRequest> seen;   // the game's, answered at a frame's start
    };
    void Record(const engine::InputFeed& feed);
    // Moves the lines of frames before `frame` to the text to append, in the order they came.
    void WriteLinesBefore(int64_t frame);
    void Append();

    engine::AppendFile file_;
    std::unique_ptr<engine::FakeWallClock> clock_;
    engine::DateTime start_;
    std::string pending_;         // text not yet appended
    std::vector<Line> lines_;     // by frame, not yet in `pending_`
    std::vector<Fetch> fetches_;  // under way, oldest first
    int64_t frame_ = 0;           // the last frame begun
    int focusListener_ = 0;       // on engine::Application::windowFocusChanged
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    bool quitWritten_ = false;
};

// Plays `recording` on the game's own scenes headless, on the data directory already claimed:
// the seed, screen size and wall clock from its header, each frame with its recorded length and
// input, then the quit (asked for after the last frame when the recording has none). Prints a
// summary line; returns the exit status (0).
int ReplayRecording(const Recording& recording);

}  // namespace app
