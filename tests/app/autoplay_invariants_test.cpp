// What the headless runs read and check: a counter's balance as the player reads it, and the
// profile's invariants after a level, the wardrobe's fields among them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/autoplay.h"
#include "app/scripted_player.h"
#include "records/user_data.h"

namespace {

TEST(ShownRubies, ReadsTheCountersShortFormAtItsLeast) {
    struct Case {
        const char* text;
        double rubies;
    };
    const Case cases[] = {{"0", 0},    {"1234", 1234}, {"12K", 12000}, {"999K", 999000},
                          {"3M", 3e6}, {"1B", 1e9},    {"", -1},       {"ruby", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(app::ShownRubies(c.text), c.rubies) << c.text;
}

TEST(BrokenInvariant, NamesTheWardrobesFieldsWhenTheyDisagree) {
    // A profile after a draw of model 3 for 500 rubies, worn since.
    auto drawn = [] {
        UserData u;
        u.currentRuby = 100;
        u.activeModel[3] = 1;
        u.currentModel = 3;
        u.randomBuyCount = 2;
        return u;
    };
    app::ProfileExpectations expected;
    expected.playTime = 1;
    expected.wallet = 100;
    expected.topicCount = 1;
    expected.mapCount = 1;
    expected.randomBuyCount = 2;
    struct Case {
        const char* what;
        std::function<void(UserData&)> change;
        const char* fault;  // the start of the fault, "" for none
    };
    const Case cases[] = {
        {"as expected", [](UserData&) {}, ""},
        {"a draw not counted", [](UserData& u) { u.randomBuyCount = 1; }, "randomBuyCount: 1"},
        {"a draw counted twice", [](UserData& u) { u.randomBuyCount = 3; }, "randomBuyCount: 3"},
        {"the draw not paid", [](UserData& u) { u.currentRuby = 600; }, "currentRuby: 600"},
        {"a model worn not owned", [](UserData& u) { u.activeModel[3] = 0; }, "currentModel: 3"},
        {"an effect worn not owned", [](UserData& u) { u.currentEffectFoot = 2; },
         "currentEffectFoot: 2"},
        {"a walk worn not owned", [](UserData& u) { u.currentWalkAnim = 5; }, "currentWalkAnim: 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserData u = drawn();
        c.change(u);
        const std::string fault = app::BrokenInvariant(u, expected);
        if (*c.fault == 0) {
            EXPECT_EQ(fault, "");
        } else {
            EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << fault;
        }
    }
}

}  // namespace
