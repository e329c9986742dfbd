// What enters the engine as input, for recordings of a run (the app's --record): every feed
// the window backend makes and every tap made by code (engine::TapNode, the scripted player),
// each with the frame that reads it. Played back through the same Feed* calls, the same feeds at
// the same frames give the same input state in every frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/input/input.h"

namespace engine {

struct InputFeed {
    enum class Kind { Pointer, Key, Text, Scroll };
    Kind kind = Kind::Pointer;
    // The Time::frameCount of the frame whose input this is (see input.h: a feed made while a
    // frame polls events belongs to it, any other to the next frame).
    int64_t frame = 0;
    Vec2 position;      // Pointer: screen pixels, as fed; Scroll: the wheel's notches
    bool down = false;  // Pointer: the button; Key: pressed
    KeyCode key = KeyCode::None;
    std::string text;  // Text: UTF-8
};

// Calls `listener` with every feed from now on; an empty function stops. Key feeds that change
// nothing (auto-repeat, unmapped keys) are not reported. Main thread, like the feeds.
void SetInputFeedListener(std::function<void(const InputFeed&)> listener);

}  // namespace engine
