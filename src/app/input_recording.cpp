/*
 * Turns a session's input into lines of text, reads such a file back, and plays it on a headless
 * session. While recording, hooks on the engine and the network gather lines by frame, and
 * BeginFrame puts them in file order, sets the wall clock for the coming frame and appends in
 * batches. Reading checks line by line and builds one RecordedFrame per "f" line; the first bad
 * line refuses the whole file. Replay then steps through those frames while a platform backend
 * feeds each one's events from its poll. Writer and reader share one rule: the lines of frame n
 * stand after "f n" and before the next "f".
 */
#include "app/input_recording.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/app_session.h"
#include "app/background_pause.h"
#include "app/pause_menu.h"
#include "engine/core/check.h"
#include "engine/core/engine.h"
#include "engine/core/json_read.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/str.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "scenes/game_scenes.h"

namespace app {

namespace {

// Two words, so once the header is split the version is word 2, the seed word 4, the size words 6
// and 7, and the start word 9.
constexpr std::string_view kMagic = "catwalk-crown recording";
// Lines are appended about once a second of frames, so a crash loses at most that much.
constexpr int64_t kFramesPerAppend = 60;
// An hour of play takes a few MB; anything far bigger is not a recording.
constexpr size_t kMaxRecordingBytes = size_t(1) << 30;

// The wall clock of a recorded or replayed run during the frame of `seconds` about to run: the
// recording's start plus the real seconds of the frames up to this one, as the loop counts them.
engine::DateTime FrameWallClock(engine::DateTime start, double seconds) {
    // BeginFrame and ReplayRecording both take the time from here, before the frame runs;
    // computing it differently in either would part their dates. A negative length counts as 0, so
    // it cannot set the clock back.
    return start.AddSeconds(engine::Time::realtimeSinceStartup + std::max(0.0, seconds));
}

// [SECTION] Reading

std::vector<std::string_view> Words(std::string_view line) {
    // The words are views into the line, not copies, so they last only as long as its text, and
    // ReadLine can work out a word's offset from its pointer. Runs of spaces give no empty words:
    // "f 1  0.5" still splits into three.
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        size_t end = line.find(' ', i);
        if (end == std::string_view::npos) end = line.size();
        if (end > i) words.push_back(line.substr(i, end - i));
        i = end + 1;
    }
    return words;
}

// The whole word must be the number: "12x" stops at the x and fails, and errno catches a value too
// big for 64 bits. The copy is there because strtoll needs a terminated string, which a view does
// not promise. On failure `out` keeps its value.
bool ParseInt(std::string_view word, int64_t& out) {
    std::string text(word);
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0) return false;
    out = value;
    return true;
}

// As ParseInt, over the full unsigned range a seed may use. The minus sign is refused by hand
// because strtoull takes "-1" and wraps it to the largest value.
bool ParseUnsigned(std::string_view word, uint64_t& out) {
    std::string text(word);
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0) return false;
    out = value;
    return true;
}

// strtod accepts "nan" and "inf" and turns 1e999 into infinity. Both comparisons are false for a
// NaN, so writing the test as a negated range refuses it along with the infinities.
bool ParseReal(std::string_view word, double& out) {
    std::string text(word);
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' ||
        !(value > -std::numeric_limits<double>::infinity() &&
          value < std::numeric_limits<double>::infinity()))
        return false;
    out = value;
    return true;
}

// Parses straight to float, so the text is rounded once rather than first to double and then
// again. A value such as 1e39, fine as a double, becomes infinity here and is refused.
bool ParseFloat(std::string_view word, float& out) {
    std::string text(word);
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    if (text.empty() || *end != '\0' ||
        !(value > -std::numeric_limits<float>::infinity() &&
          value < std::numeric_limits<float>::infinity()))
        return false;
    out = value;
    return true;
}

// The range is checked on the 64-bit values, before they are narrowed to int. The lower bound of 1
// matters to replay as well: a frame's width of 0 means the size did not change, so no line may
// give it.
bool ParseSize(std::string_view w, std::string_view h, int& width, int& height) {
    int64_t x = 0, y = 0;
    if (!ParseInt(w, x) || !ParseInt(h, y) || x < 1 || y < 1 || x > 65536 || y > 65536)
        return false;
    width = static_cast<int>(x);
    height = static_cast<int>(y);
    return true;
}

// The header; an empty string, or what is wrong with it.
std::string ReadHeader(std::string_view line, Recording& out) {
    if (!line.starts_with(kMagic))
        return engine::Str("not a catwalk-crown recording (its first line does not begin \"",
                           kMagic, "\")");
    std::vector<std::string_view> w = Words(line);
    int64_t version = 0;
    // The version is judged before the rest of the header, so a file of another format is reported
    // by its version and not as a malformed line.
    if (w.size() < 3 || !ParseInt(w[2], version)) return "the header has no format version";
    if (version != kRecordingVersion)
        return engine::Str("format version ", w[2], "; this game reads version ",
                           kRecordingVersion);
    int64_t start = 0;
    // Fields are stored as they are parsed, so a refused header can leave some of them set;
    // ReadRecording drops the whole recording on an error.
    if (w.size() != 10 || w[3] != "seed" || !ParseUnsigned(w[4], out.seed) || w[5] != "screen" ||
        !ParseSize(w[6], w[7], out.screenWidth, out.screenHeight) || w[8] != "start" ||
        !ParseInt(w[9], start) || start < 0)
        return engine::Str("the header is not \"", kMagic, " ", kRecordingVersion,
                           " seed S screen W H start TICKS\"");
    out.start = engine::DateTime{start};
    return {};
}

// What each kind of line holds after its letter and frame number.
struct LineShape {
    char kind;
    // 0 stands for a varying count: typed text may hold spaces, so a "t" line can split into any
    // number of words from three up.
    size_t words;  // including the letter and the frame
    const char* usage;
};
constexpr LineShape kShapes[] = {
    {'f', 3, "f FRAME SECONDS"},  {'p', 5, "p FRAME X Y DOWN"}, {'k', 4, "k FRAME KEY DOWN"},
    {'t', 0, "t FRAME \"TEXT\""}, {'s', 4, "s FRAME W H"},      {'r', 3, "r FRAME REACHABILITY"},
    {'n', 3, "n FRAME REACHED"},  {'q', 2, "q FRAME"},          {'w', 4, "w FRAME X Y"},
    {'b', 3, "b FRAME FOCUSED"},
};

// Takes exactly "0" or "1", for buttons, keys, focus and fetch results alike; "01" or "true" is
// refused.
bool ParseDown(std::string_view word, bool& down) {
    if (word != "0" && word != "1") return false;
    down = word == "1";
    return true;
}

// One line after the header, onto `out`; an empty string, or what is wrong with it.
std::string ReadLine(std::string_view line, Recording& out) {
    std::vector<std::string_view> w = Words(line);
    const LineShape* shape = nullptr;
    // A blank line has no words and matches no shape, so it is refused as unknown. The newline
    // that ends the file makes no such line, since ReadRecording stops once nothing is left.
    for (const LineShape& s : kShapes)
        if (!w.empty() && w[0].size() == 1 && w[0][0] == s.kind) shape = &s;
    if (!shape) return engine::Str("unknown line \"", line.substr(0, 40), "\"");
    int64_t frame = 0;
    bool wordsFit = shape->words == 0 ? w.size() >= 3 : w.size() == shape->words;
    if (!wordsFit || !ParseInt(w[1], frame))
        return engine::Str("a \"", shape->kind, "\" line reads \"", shape->usage, "\"");

    // The number of frames read so far is also the number of the current one, as frames count from
    // 1. After two "f" lines, the next "f" must say 3 and a line of another kind must say 2.
    auto count = static_cast<int64_t>(out.frames.size());
    if (shape->kind == 'f') {
        double seconds = 0;
        if (frame != count + 1)
            return engine::Str("frame ", frame, " follows frame ", count,
                               " (frames count up from 1 by one)");
        if (!ParseReal(w[2], seconds) || seconds < 0)
            return engine::Str("frame ", frame, " has no length in seconds");
        out.frames.emplace_back().seconds = seconds;
        return {};
    }
    if (count == 0) return engine::Str("a \"", shape->kind, "\" line before the first frame");
    if (frame != count) return engine::Str("frame ", frame, " on a line of frame ", count);
    RecordedFrame& f = out.frames.back();
    // The "p" case sets no kind and so relies on a fresh feed being a pointer feed; the other
    // input cases set theirs.
    engine::InputFeed feed;
    feed.frame = frame;
    switch (shape->kind) {
        case 'p': {
            if (!ParseFloat(w[2], feed.position.x) || !ParseFloat(w[3], feed.position.y) ||
                !ParseDown(w[4], feed.down))
                return engine::Str("a \"p\" line reads \"", shape->usage, "\"");
            f.input.push_back(feed);
            break;
        }
        case 'k': {
            int64_t key = 0;
            // Key 0 and the Count marker itself are both refused, so the cast below gets a value
            // strictly between them.
            if (!ParseInt(w[2], key) || key <= 0 || key >= int64_t(engine::KeyCode::Count) ||
                !ParseDown(w[3], feed.down))
                return engine::Str("a \"k\" line reads \"", shape->usage, "\"");
            feed.kind = engine::InputFeed::Kind::Key;
            feed.key = static_cast<engine::KeyCode>(key);
            f.input.push_back(feed);
            break;
        }
        case 'w': {
            if (!ParseFloat(w[2], feed.position.x) || !ParseFloat(w[3], feed.position.y))
                return engine::Str("a \"w\" line reads \"", shape->usage, "\"");
            feed.kind = engine::InputFeed::Kind::Scroll;
            f.input.push_back(feed);
            break;
        }
        case 't': {
            // The text is cut from the line itself, from just after the frame number, because
            // joining the split words would lose repeated spaces. In `t 1 "a  b"` the number is at
            // offset 2 with length 1, so the JSON starts at offset 3, both inner spaces kept.
            std::string_view quoted = line.substr(size_t(w[1].data() - line.data()) + w[1].size());
            nlohmann::json text = engine::ParseJson(quoted);
            if (!text.is_string()) return "a \"t\" line's text is not a JSON string";
            feed.kind = engine::InputFeed::Kind::Text;
            feed.text = text.get<std::string>();
            f.input.push_back(std::move(feed));
            break;
        }
        case 's':
            if (!ParseSize(w[2], w[3], f.screenWidth, f.screenHeight))
                return engine::Str("a \"s\" line reads \"", shape->usage, "\"");
            break;
        case 'r': {
            int64_t value = 0;
            if (!ParseInt(w[2], value) || value < 0 ||
                value > int64_t(sdk::NetworkReachability::ReachableViaLocalAreaNetwork))
                return engine::Str("a \"r\" line reads \"", shape->usage, "\" (0, 1 or 2)");
            f.reachability.push_back(static_cast<sdk::NetworkReachability>(value));
            break;
        }
        case 'b': {
            bool focused = false;
            if (!ParseDown(w[2], focused))
                return engine::Str("a \"b\" line reads \"", shape->usage, "\" (0 or 1)");
            f.windowFocus.push_back(focused);
            break;
        }
        case 'n': {
            bool reached = false;
            if (!ParseDown(w[2], reached))
                return engine::Str("a \"n\" line reads \"", shape->usage, "\" (0 or 1)");
            f.fetchesDone.push_back(reached);
            break;
        }
        // Only "q" arrives here, as the other letters of kShapes have their own cases. A kind
        // added to that table needs a case too, or its lines would read as quits.
        default:
            f.quit = true;
            break;
    }
    return {};
}

// [SECTION] Playing back

// The platform and the network of a replay: each frame's poll feeds what the recording holds for
// that frame and answers the page fetches that came back in it; the network's reachability is
// answered in the recorded order. Nothing goes to the real network.
class ReplayPlatform final : public engine::PlatformBackend {
  public:
    // The recording is kept by reference and must outlive this object. The reachability answers of
    // all frames are joined into one list because they are given out by order of asking, not by
    // frame; this also covers questions asked before the first frame, which the recorder noted
    // under frame 1.
    explicit ReplayPlatform(const Recording& recording) : recording_(recording) {
        for (const RecordedFrame& frame : recording.frames)
            reachability_.insert(reachability_.end(), frame.reachability.begin(),
                                 frame.reachability.end());
        sdk::Network::SetReachability([this] {
            // Once the recorded answers are used up, further questions get the desktop's own
            // answer.
            if (nextReachability_ >= reachability_.size()) return sdk::DesktopReachability();
            return reachability_[nextReachability_++];
        });
        // The address is ignored: a request is known only by its place in the queue. It stays
        // unfinished until PollEvents reaches the matching "n" entry, and shared ownership lets
        // both the game and the queue hold it.
        sdk::Network::SetFetchPage([this](const std::string&) {
            fetches_.push_back(std::make_shared<sdk::PageRequest>());
            return fetches_.back();
        });
    }
    ~ReplayPlatform() override {
        // Both hooks capture `this`, so they must go before the object does.
        sdk::Network::SetReachability({});
        sdk::Network::SetFetchPage({});
    }
    ReplayPlatform(const ReplayPlatform&) = delete;
    ReplayPlatform& operator=(const ReplayPlatform&) = delete;

    void PollEvents() override {
        // The poll runs before the frame loop counts the frame: frame n polls at count n - 1.
        auto index = static_cast<size_t>(engine::Time::frameCount);
        // The extra frame ReplayRecording runs to deliver a quit polls past the end: after 3
        // recorded frames it arrives with index 3, and there is nothing to feed.
        if (index >= recording_.frames.size()) return;
        const RecordedFrame& frame = recording_.frames[index];
        // The size is set ahead of the frame's input. It then holds until another frame carries
        // one.
        if (frame.screenWidth > 0) {
            engine::Screen::width = frame.screenWidth;
            engine::Screen::height = frame.screenHeight;
        }
        for (const engine::InputFeed& feed : frame.input) {
            switch (feed.kind) {
                case engine::InputFeed::Kind::Pointer:
                    // Asked before the feed changes the button's state, so only the press itself
                    // counts: down, a move with the button held, then up is one tap.
                    if (feed.down && !engine::Input::GetMouseButton(0)) ++taps;
                    engine::Input::FeedPointer(feed.position, feed.down);
                    break;
                case engine::InputFeed::Kind::Key:
                    engine::Input::FeedKey(feed.key, feed.down);
                    break;
                case engine::InputFeed::Kind::Text:
                    engine::Input::FeedText(feed.text);
                    break;
                case engine::InputFeed::Kind::Scroll:
                    engine::Input::FeedScroll(feed.position);
                    break;
            }
        }
        for (bool focused : frame.windowFocus)
            engine::Application::SendWindowFocus(focused);
        for (bool reached : frame.fetchesDone) {
            if (fetches_.empty()) break;  // the game did not ask as it did when recorded
            // The result is filled in before `done`, so that whoever finds the request done can
            // read it.
            fetches_.front()->succeeded = reached;
            fetches_.front()->done = true;
            fetches_.pop_front();
        }
        if (frame.quit) engine::Application::Quit();
    }

    int taps = 0;  // presses fed

  private:
    const Recording& recording_;
    std::vector<sdk::NetworkReachability> reachability_;
    size_t nextReachability_ = 0;
    std::deque<std::shared_ptr<sdk::PageRequest>> fetches_;  // under way, oldest first
};

}  // namespace

std::optional<Recording> ReadRecording(const std::string& path, std::string& error) {
    std::string why;
    std::optional<std::string> text = engine::ReadFile(path, kMaxRecordingBytes, &why);
    if (!text) {
        error = engine::Str(path, ": ", why);
        return std::nullopt;
    }
    Recording recording;
    // The lines are views into `text`, which must stay alive until the loop ends; the Recording
    // keeps its own copies.
    std::string_view rest = *text;
    int number = 0;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a newline is still read, as the view then runs to the end of the
        // text.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        ++number;
        std::string problem = number == 1 ? ReadHeader(line, recording) : ReadLine(line, recording);
        if (!problem.empty()) {
            error = engine::Str(path, ": line ", number, ": ", problem);
            return std::nullopt;
        }
    }
    // Reached with 0 only for an empty file. A file of just a header is accepted and gives a
    // recording without frames.
    if (number == 0) {
        error = engine::Str(path, ": empty, not a catwalk-crown recording");
        return std::nullopt;
    }
    return recording;
}

// [SECTION] Recording

InputRecorder::~InputRecorder() {
    Stop();
}

bool InputRecorder::Start(const std::string& path, uint64_t seed) {
    CATWALK_ASSERT(
        engine::Time::frameCount == 0,
        "InputRecorder::Start: a recording holds a run from its first frame; start it before "
        "the session runs one");
    // An earlier recording is ended first, so its hooks are gone and the time read next is the
    // system's, not that recording's clock.
    Stop();
    start_ = engine::WallClock::Now();
    screenWidth_ = engine::Screen::width;
    screenHeight_ = engine::Screen::height;
    std::string header =
        engine::Str(kMagic, " ", kRecordingVersion, " seed ", seed, " screen ", screenWidth_, " ",
                    screenHeight_, " start ", start_.ticks, "\n");
    // The hooks go in only after the file is written and open, so a failure here leaves the
    // session's input and network as they were. Stop does nothing while the file is not open.
    if (!engine::WriteFileAtomic(path, header) || !file_.Open(path)) return false;
    clock_ = std::make_unique<engine::FakeWallClock>(start_);
    frame_ = 0;
    quitWritten_ = false;
    engine::SetInputFeedListener([this](const engine::InputFeed& feed) { Record(feed); });
    // The game asks on the main thread, within a frame (or before the first, noted with it).
    sdk::Network::SetReachability([this] {
        sdk::NetworkReachability answer = sdk::DesktopReachability();
        // Before the first frame the count is 0, but the reader refuses a line that precedes "f
        // 1", so such a question is filed under frame 1.
        int64_t frame = std::max<int64_t>(engine::Time::frameCount, 1);
        lines_.push_back({frame, engine::Str("r ", frame, " ", static_cast<int>(answer), "\n")});
        return answer;
    });
    sdk::Network::SetFetchPage([this](const std::string& uri) {
        // The game gets `seen`, not the real request. The real one may finish at a moment no line
        // could name; BeginFrame passes its result on at the start of a frame, which replay can
        // repeat.
        fetches_.push_back({sdk::DesktopFetchPage(uri), std::make_shared<sdk::PageRequest>()});
        return fetches_.back().seen;
    });
    // Heard in the frame that polled it, where the replay raises it again.
    focusListener_ = engine::Application::windowFocusChanged.Add([this](bool focused) {
        int64_t frame = std::max<int64_t>(engine::Time::frameCount, 1);
        lines_.push_back({frame, engine::Str("b ", frame, " ", focused ? 1 : 0, "\n")});
    });
    return true;
}

// Lines wait in `lines_` with their frame instead of going straight to the text, since BeginFrame
// has to place them after their "f" line. The word order here must match what ReadLine expects for
// each letter.
void InputRecorder::Record(const engine::InputFeed& f) {
    switch (f.kind) {
        case engine::InputFeed::Kind::Pointer:
            lines_.push_back({f.frame, engine::Str("p ", f.frame, " ", f.position.x, " ",
                                                   f.position.y, " ", f.down ? 1 : 0, "\n")});
            break;
        case engine::InputFeed::Kind::Key:
            lines_.push_back({f.frame, engine::Str("k ", f.frame, " ", static_cast<int>(f.key), " ",
                                                   f.down ? 1 : 0, "\n")});
            break;
        case engine::InputFeed::Kind::Scroll:
            lines_.push_back(
                {f.frame, engine::Str("w ", f.frame, " ", f.position.x, " ", f.position.y, "\n")});
            break;
        case engine::InputFeed::Kind::Text:
            // JSON quoting escapes newlines and quotes, so any typed text stays on one line. Bytes
            // that are not valid UTF-8 are replaced; the default handler would throw on them.
            lines_.push_back(
                {f.frame, engine::Str("t ", f.frame, " ",
                                      nlohmann::json(f.text).dump(
                                          -1, ' ', false, nlohmann::json::error_handler_t::replace),
                                      "\n")});
            break;
    }
}

void InputRecorder::WriteLinesBefore(int64_t frame) {
    // The partition is stable because order within a frame matters: a press must not end up after
    // its release. With lines of frames 4, 5, 4 and `frame` 5, both 4s are written in the order
    // they came and the 5 stays.
    auto later = std::stable_partition(lines_.begin(), lines_.end(),
                                       [frame](const Line& line) { return line.frame < frame; });
    for (auto it = lines_.begin(); it != later; ++it)
        pending_ += it->text;
    lines_.erase(lines_.begin(), later);
}

void InputRecorder::BeginFrame(double seconds) {
    if (!file_.IsOpen()) return;
    // The number the coming frame will have, as the engine has not counted it yet. The steps below
    // follow the file's order: the rest of the last frame, its new size, then the "f" line that
    // opens this one.
    int64_t frame = engine::Time::frameCount + 1;
    // What the last frame was fed, and the size it gave the screen (a window resized in its poll).
    WriteLinesBefore(frame);
    bool resized = engine::Screen::width != screenWidth_ || engine::Screen::height != screenHeight_;
    screenWidth_ = engine::Screen::width;
    screenHeight_ = engine::Screen::height;
    // A size that changed since the last call belongs to the frame already run, so it is written
    // before the new "f" line. Before the first frame there is none to take it, and the "s" line
    // follows "f 1" instead.
    if (resized && frame_ > 0)
        pending_ += engine::Str("s ", frame_, " ", screenWidth_, " ", screenHeight_, "\n");
    pending_ += engine::Str("f ", frame, " ", seconds, "\n");
    if (resized && frame_ == 0)
        pending_ += engine::Str("s ", frame, " ", screenWidth_, " ", screenHeight_, "\n");
    // Asked between frames: this frame delivers it.
    if (engine::Application::QuitRequested() && !quitWritten_) {
        pending_ += engine::Str("q ", frame, "\n");
        quitWritten_ = true;
    }
    // Fetches that came back since the last frame are seen by this one, in the order asked.
    while (!fetches_.empty() && fetches_.front().asked->done) {
        bool reached = fetches_.front().asked->succeeded;
        fetches_.front().seen->succeeded = reached;
        fetches_.front().seen->done = true;
        fetches_.erase(fetches_.begin());
        lines_.push_back({frame, engine::Str("n ", frame, " ", reached ? 1 : 0, "\n")});
    }
    frame_ = frame;
    clock_->Set(FrameWallClock(start_, seconds));
    // The append at frame 60 holds everything up to frame 59 and the "f" line of 60; what frame 60
    // is fed goes out at 120. `pending_` holds only whole lines, so a batch does not end in the
    // middle of one.
    if (frame % kFramesPerAppend == 0) Append();
}

void InputRecorder::Append() {
    if (pending_.empty()) return;
    file_.Append(pending_);
    pending_.clear();
}

void InputRecorder::Stop() {
    // Makes a second call harmless, which the destructor relies on after an explicit Stop.
    if (!file_.IsOpen()) return;
    engine::SetInputFeedListener({});
    engine::Application::windowFocusChanged.Remove(focusListener_);
    sdk::Network::SetReachability({});
    sdk::Network::SetFetchPage({});
    // If no frame was begun there is no "f" line to hang anything on, and the file keeps only its
    // header.
    if (frame_ > 0) {
        // Lines of frames after the last one belong to no frame.
        WriteLinesBefore(frame_ + 1);
        // A quit asked for during the last frame has no later BeginFrame to write it, so it goes
        // under that last frame.
        if (engine::Application::QuitRequested() && !quitWritten_)
            pending_ += engine::Str("q ", frame_, "\n");
    }
    lines_.clear();
    // Fetches still under way get no "n" line, and the game's side of them stays unfinished, just
    // as it will in the replay.
    fetches_.clear();
    Append();
    file_.Sync();
    file_.Close();
    clock_.reset();
}

// [SECTION] Replay

int ReplayRecording(const Recording& recording) {
    // Seeded before the session exists, so that whatever it draws while starting up and loading
    // scenes already comes from the recorded seed.
    engine::Random::InitState(recording.seed);
    // Both outlive the session, whose engine polls the one and whose SDK threads read the other.
    engine::FakeWallClock clock(recording.start);
    ReplayPlatform platform(recording);
    AppSession session(AppSession::Kind::Headless);
    session.Init();
    // Set after Init and before the scenes load, the same point at which the recorder noted the
    // size, so the scenes are built for the recorded screen.
    engine::Screen::width = recording.screenWidth;
    engine::Screen::height = recording.screenHeight;
    engine::SetPlatformBackend(&platform);
    session.LoadScenes(RegisterGameScenes);
    // The recorded window paused on the player's P and in the background as this one does; its
    // keys that stood in for clicks were recorded as the taps they made.
    PauseMenu::Create();
    // Held in an optional so that it can be ended by hand below, before the session shuts down.
    std::optional<BackgroundPause> background(std::in_place);
    auto step = [&](double seconds) {
        // The clock moves before the step, as BeginFrame did ahead of the recorded frame, so code
        // in the frame reads the same time.
        clock.Set(FrameWallClock(recording.start, seconds));
        session.Step(seconds);
    };
    // A stop signal ends the replay at the frame that delivers its quit.
    for (const RecordedFrame& frame : recording.frames) {
        // Both conditions are needed. A signal alone lets frames run on until the quit has been
        // raised, and a recorded quit alone does not cut off the frames that follow it.
        if (engine::StopSignal() != 0 && engine::Application::QuitRequested()) break;
        step(frame.seconds);
    }
    // A recording cut short (the game was killed) ends as a quit would have ended it.
    if (!engine::Application::QuitRequested()) {
        engine::Application::Quit();
        step(kFrameSeconds);
    }
    std::printf("replayed %zu frames (%.2f s of game time) with %d tap(s), seed %llu\n",
                recording.frames.size(), engine::Time::realtimeSinceStartup, platform.taps,
                static_cast<unsigned long long>(recording.seed));
    background.reset();
    session.Shutdown();
    return 0;
}

}  // namespace app
