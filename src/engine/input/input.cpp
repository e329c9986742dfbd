#include "engine/input/input.h"

#include "engine/input/input_feed.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/core/check.h"
#include "engine/core/frame_hooks.h"
#include "engine/core/time.h"

namespace engine {

namespace {

constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

// What one frame sees happen in it.
struct FrameEdges {
    bool pressed = false;
    bool released = false;
    Vec2 delta;
    Vec2 scroll;
    std::bitset<kKeyCount> keysDown;
    std::bitset<kKeyCount> keysUp;
    std::string text;
};

struct InputState {
    Vec2 position;
    bool hasPosition = false;  // false until the first pointer feed, which is not movement
    bool down = false;
    std::bitset<kKeyCount> keysHeld;
    FrameEdges current;  // what the running (or last) frame reads
    FrameEdges next;     // fed after that frame polled its events
    // Time::frameCount while the current frame polls events; -1 before the first frame.
    int64_t pollingFrame = -1;
};

// Outlives Input::Reset: a recording spans engine restarts of its run.
std::function<void(const InputFeed&)>& FeedListener() {
    static std::function<void(const InputFeed&)> listener;
    return listener;
}

// Every feed, early or late in a frame, is read by the frame after the one Time::frameCount
// counts: the poll runs before the count advances, and code inside a frame feeds the next one.
void Report(InputFeed feed) {
    feed.frame = Time::frameCount + 1;
    FeedListener()(feed);
}

InputState& State() {
    static InputState s;
    return s;
}

// The frame loop runs BeginInputFrame, then the backend's event poll, and only then advances
// Time::frameCount. So a feed made while frameCount still reads what it read at BeginInputFrame
// comes from the poll and belongs to this frame; any other feed waits for the next frame.
FrameEdges& Incoming() {
    InputState& s = State();
    return Time::frameCount == s.pollingFrame ? s.current : s.next;
}

// KeyCode::None (a key the backend does not map) and out-of-range values are no key at all.
bool IsKey(KeyCode key) {
    int i = static_cast<int>(key);
    return i > 0 && i < kKeyCount;
}

}  // namespace

namespace detail {
void BeginInputFrame() {
    InputState& s = State();
    s.current = std::exchange(s.next, FrameEdges{});
    s.pollingFrame = Time::frameCount;
}
void ResetInput() {
    Input::Reset();
}
}  // namespace detail

// [SECTION] Pointer

Vec2 Input::mousePosition() {
    return State().position;
}

Vec2 Input::mouseDelta() {
    return State().current.delta;
}

Vec2 Input::mouseScrollDelta() {
    return State().current.scroll;
}

bool Input::GetMouseButton(int button) {
    return button == 0 && State().down;
}

bool Input::GetMouseButtonDown(int button) {
    return button == 0 && State().current.pressed;
}

bool Input::GetMouseButtonUp(int button) {
    return button == 0 && State().current.released;
}

int Input::touchCount() {
    const InputState& s = State();
    return s.down || s.current.released ? 1 : 0;
}

Touch Input::GetTouch(int index) {
    CATWALK_ASSERT(index >= 0 && index < touchCount(),
                   "Input::GetTouch: no such touch; check Input::touchCount() first");
    const InputState& s = State();
    Touch t;
    t.position = s.position;
    t.deltaPosition = s.current.delta;
    if (s.current.pressed) {
        t.phase = TouchPhase::Began;
    } else if (s.current.released && !s.down) {
        t.phase = TouchPhase::Ended;
    } else if (s.current.delta != Vec2{}) {
        t.phase = TouchPhase::Moved;
    }
    return t;
}

float Input::GetAxis(std::string_view axisName) {
    Vec2 delta = State().current.delta;
    if (axisName == "Mouse X") return delta.x * mouseSensitivity;
    CATWALK_ASSERT(axisName == "Mouse Y",
                   "Input::GetAxis: unknown axis; the axes are \"Mouse X\" and \"Mouse Y\"");
    return delta.y * mouseSensitivity;
}

// [SECTION] Keys and text

bool Input::GetKey(KeyCode key) {
    return IsKey(key) && State().keysHeld[static_cast<int>(key)];
}

bool Input::GetKeyDown(KeyCode key) {
    return IsKey(key) && State().current.keysDown[static_cast<int>(key)];
}

bool Input::GetKeyUp(KeyCode key) {
    return IsKey(key) && State().current.keysUp[static_cast<int>(key)];
}

const std::string& Input::inputString() {
    return State().current.text;
}

// [SECTION] Feed

void Input::FeedPointer(Vec2 screenPos, bool down) {
    if (FeedListener()) {
        InputFeed feed;
        feed.position = screenPos;
        feed.down = down;
        Report(std::move(feed));
    }
    InputState& s = State();
    FrameEdges& in = Incoming();
    // A finger touching down somewhere new has not moved there.
    bool landing = down && !s.down;
    if (s.hasPosition && !landing) in.delta = in.delta + (screenPos - s.position);
    s.position = screenPos;
    s.hasPosition = true;
    if (landing) in.pressed = true;
    if (!down && s.down) in.released = true;
    s.down = down;
}

void Input::FeedKey(KeyCode key, bool down) {
    if (!IsKey(key)) return;
    InputState& s = State();
    int i = static_cast<int>(key);
    if (s.keysHeld[i] == down) return;
    s.keysHeld[i] = down;
    (down ? Incoming().keysDown : Incoming().keysUp)[i] = true;
    if (FeedListener()) {
        InputFeed feed;
        feed.kind = InputFeed::Kind::Key;
        feed.down = down;
        feed.key = key;
        Report(std::move(feed));
    }
}

void Input::FeedText(std::string utf8) {
    if (FeedListener()) {
        InputFeed feed;
        feed.kind = InputFeed::Kind::Text;
        feed.text = utf8;
        Report(std::move(feed));
    }
    Incoming().text += utf8;
}

void Input::FeedScroll(Vec2 notches) {
    if (FeedListener()) {
        InputFeed feed;
        feed.kind = InputFeed::Kind::Scroll;
        feed.position = notches;
        Report(std::move(feed));
    }
    FrameEdges& in = Incoming();
    in.scroll = in.scroll + notches;
}

void SetInputFeedListener(std::function<void(const InputFeed&)> listener) {
    FeedListener() = std::move(listener);
}

void Input::Reset() {
    State() = InputState{};
}

}  // namespace engine
