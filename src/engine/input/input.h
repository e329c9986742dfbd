// Input: the pointer (mouse, or a single touch), its per-frame movement, keys and typed text.
//
// The window backend feeds what the OS reports through the Feed* calls, and tests feed the
// same calls. Presses and releases are edges, true for exactly one frame: input the backend
// feeds while the frame polls events belongs to that frame; input fed at any other time
// (between frames, or by code running inside a frame) belongs to the next frame. Held states
// and the pointer position are always the latest fed.
//
// Positions are screen pixels with the origin at the bottom left and y up, like the UI canvas;
// the backend converts from the window's top-left origin.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

// clang-format off
enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Escape, Return, Backspace, Tab,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Count  // number of key codes, not a key
};
// clang-format on

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;  // movement this frame
    TouchPhase phase = TouchPhase::Stationary;
};

class Input {
  public:
    // [SECTION] Pointer

    static Vec2 mousePosition();
    // Pointer movement this frame in pixels. A press that lands somewhere new (a finger
    // touching down) is not movement.
    static Vec2 mouseDelta();
    // Button 0 is the pointer's only button; other buttons are never pressed.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    // The pointer as a touch: one while it is down and in the frame it is released, else zero.
    // A press and release within one frame reads as Began.
    static int touchCount();
    static Touch GetTouch(int index);

    // "Mouse X" / "Mouse Y": this frame's pointer movement in pixels times mouseSensitivity.
    // Any other name is a programming error.
    static float GetAxis(std::string_view axisName);
    // The mouse wheel's turn this frame, in notches: x to the right, y away from the player
    // (a list scrolls back towards its top).
    static Vec2 mouseScrollDelta();
    static inline float mouseSensitivity = 0.1f;

    // [SECTION] Keys and text

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // UTF-8 text typed this frame, for input fields.
    static const std::string& inputString();

    // [SECTION] Feed (window backend, tests)

    // The pointer is at `screenPos` with its button `down`.
    static void FeedPointer(Vec2 screenPos, bool down);
    // Repeats of a held key (keyboard auto-repeat) are not new presses.
    static void FeedKey(KeyCode key, bool down);
    static void FeedText(std::string utf8);
    // The wheel turned by `notches` (added up over a frame).
    static void FeedScroll(Vec2 notches);

    // Forgets everything: nothing held, no edges, pointer at the origin. For engine start and
    // tests, since input state outlives an engine restart.
    static void Reset();
};

}  // namespace engine
