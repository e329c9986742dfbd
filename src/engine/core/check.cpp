#include "engine/core/check.h"

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

void AssertFailed(const char* file, int line, const char* condition, const char* message) {
    // Straight to stderr, taking none of the game's locks: the failing call may be on any thread
    // and may hold any of them, the log's included.
    std::fprintf(stderr, "%s:%d: misuse: %s: %s\n", file, line, condition, message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine::detail
