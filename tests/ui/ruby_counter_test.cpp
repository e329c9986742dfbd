// The ruby counter on the shipped layout: the amount in millions and billions.
#include "ui/ruby_counter.h"

#include <gtest/gtest.h>

#include <limits>

#include "game_play_ui_test.h"

namespace {

using RubyCounterTest = GamePlayUITest;

TEST_F(RubyCounterTest, RubiesReadInMillionsAndBillions) {
    struct Case {
        float rubys;
        const char* text;
    };
    const Case cases[] = {{999999, "999999"}, {1000000, "1M"},
                          {1999999, "1M"},    {1.5e9f, "1B"},
                          {3e9f, "2B"},       {std::numeric_limits<float>::infinity(), "2B"},
                          {12.9f, "12"},      {-0.5f, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui.rubyCounter->RenderRuby(c.rubys);
        EXPECT_EQ(TextAt("Ruby/Text"), c.text);
    }
}

}  // namespace
