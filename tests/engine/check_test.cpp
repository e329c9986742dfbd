// The misuse check as the game ships it: the test programs are built with the build's own
// flags, so in Release (which defines NDEBUG) these run the check a player's game runs.
#include "engine/core/check.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace engine {
namespace {

TEST(Check, AHoldingConditionIsEvaluatedOnceAndTheCallGoesOn) {
    int evaluations = 0;
    CATWALK_ASSERT(++evaluations == 1, "Check: never printed");
    EXPECT_EQ(evaluations, 1);
}

// The condition says on stderr that it ran, so the child's whole output shows it ran once,
// before the one line naming the place, the condition and the fix.
bool SaysNo() {
    std::fputs("evaluated\n", stderr);
    return false;
}

TEST(Check, AFalseConditionIsEvaluatedOnceThenAbortsWithWhereWhatAndHow) {
    EXPECT_EXIT(CATWALK_ASSERT(SaysNo(), "Check: make it say yes"),
                ::testing::KilledBySignal(SIGABRT),
                "^evaluated\n[^\n]*check_test\\.cpp:[0-9]+: misuse: SaysNo\\(\\): Check: make it "
                "say yes\n$");
}

}  // namespace
}  // namespace engine
