// Included first by the browser build's test program. A death test runs its statement in a child
// process, which a WebAssembly program under node cannot start: there each one is compiled and
// skipped with GoogleTest's own "not supported" warning; the native build runs them all.
#pragma once

#define EXPECT_DEATH(statement, regex) GTEST_UNSUPPORTED_DEATH_TEST(statement, regex, )
#define EXPECT_EXIT(statement, predicate, regex) GTEST_UNSUPPORTED_DEATH_TEST(statement, regex, )
