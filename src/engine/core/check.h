// Misuse checks: a call made in the wrong state (a programmer's mistake, not bad data) stops the
// game at once and says how to fix the call. They are part of every build, Release included:
// NDEBUG does not remove them, so the checks the tests run are the checks the game runs.
//
// CATWALK_ASSERT(condition, message) evaluates `condition` once. When it is false, it prints
//   <file>:<line>: misuse: <condition>: <message>
// to stderr and aborts; it never returns and never throws. `message` is a string literal that
// says how to fix the call ("Tween::Kill: this tween plays inside a sequence; kill the
// sequence"). Keep `condition` cheap: it runs on every call, on the hot paths too.
//
// Bad data, a missing asset or a failed load is not misuse: log it and go on (log.h).
#pragma once

#define CATWALK_ASSERT(condition, message)                                              \
    do {                                                                                \
        if (!static_cast<bool>(condition)) [[unlikely]]                                 \
            ::engine::detail::AssertFailed(__FILE__, __LINE__, #condition, "" message); \
    } while (false)

namespace engine::detail {

// The failure path of CATWALK_ASSERT, out of line so that a check costs its test and a branch.
[[noreturn, gnu::cold]] void AssertFailed(const char* file, int line, const char* condition,
                                          const char* message);

}  // namespace engine::detail
