// The creative capture tool: the one-time unlock on a fresh profile, the drop-downs that switch
// the topic and the map, and the hiding of its controls, on its shipped layout.
#include "shell/create_active_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "records/catalogue.h"
#include "records/user_data.h"
#include "test_flow.h"

using engine::GameObject;

namespace {

// Thirty topics of two rounds; round 0 has four cards, round 1 only two (it gives no item).
std::shared_ptr<const TopicData> Topics() {
    // Every call builds a fresh table, so a test that starts the tool twice hands it equal but
    // separate data.
    auto data = std::make_shared<TopicData>();
    for (int i = 0; i < 30; ++i) {
        Topic t;
        t.topicName = "Topic " + std::to_string(i);
        TopicItem four;
        // Each path is unique to its topic and card: topic 29's fourth card (k = 3) is
        // "Hat/t29_hat3.prefab". The inventory check expects it as "t29_hat3", without folder and
        // extension.
        for (int k = 0; k < 4; ++k)
            four.itemPath.push_back("Hat/t" + std::to_string(i) + "_hat" + std::to_string(k) +
                                    ".prefab");
        // All topics share these two paths. The round has no fourth card, so it must add nothing
        // to the inventory; the count of exactly 30 names checks that.
        TopicItem two;
        two.itemPath = {"Shoe/a.prefab", "Shoe/b.prefab"};
        t.topicItem = {four, two};
        data->topics.push_back(t);
    }
    // Two maps give the map drop-down the values 0 and 1, while the tool's `maps` is keyed from 1:
    // "Milan" is value 1 and key 2.
    data->topicInMap = {MapData{}, MapData{}};
    data->topicInMap[0].name = "Paris";
    data->topicInMap[1].name = "Milan";
    return data;
}

// The profile and the save counter belong to the fixture, not to the scene, so they carry over
// when a test calls StartTool() again. That is how the once-only unlock is checked.
struct CreativeToolTest : ::testing::Test {
    engine::testing::Harness h;
    UserData profile;
    TestFlow flow;
    std::vector<std::string> chosen;
    CreateActiveManager* tool = nullptr;
    GameObject* currentMap = nullptr;

    // Boots a scene holding the shipped layout and a tool wired to the fixture. `tool` and
    // `currentMap` are set anew on each call, so pointers taken from an earlier start must not be
    // used afterwards.
    void StartTool() {
        h.Boot([this](engine::Scene&) {
            GameObject* canvas = GameObject::Create("Canvas");
            canvas->AddComponent<engine::Canvas>();
            GameObject* layout =
                engine::LoadLayout(CreateActiveManager::kLayout, &canvas->transform());
            ASSERT_NE(layout, nullptr);
            currentMap = GameObject::Create("Map_1");
            tool = GameObject::Create("CreateActiveManager")->AddComponent<CreateActiveManager>();
            // The layout and the data are handed over inside the boot callback, before the test
            // runs any game time, so the two-second wait begins with everything in place.
            tool->BindLayout(*layout);
            tool->topicData = Topics();
            tool->userData = &profile;
            tool->gameFlow = &flow;
            tool->chooseTopic = [this](const Topic& t) { chosen.push_back(t.topicName); };
            // Reads the fixture's field at the time of the call, so the tool gets the map object
            // of the latest start.
            tool->currentMapObject = [this] { return currentMap; };
        });
    }
};

TEST_F(CreativeToolTest, AFreshProfileIsUnlockedOnceTwoSecondsIn) {
    StartTool();
    // The two runs bracket the two-second mark: nothing has happened at 1.9 s, and everything has
    // by 2.1 s.
    h.RunFor(1.9);
    EXPECT_FALSE(profile.triggerCreateActiveTime);
    EXPECT_FALSE(tool->uiDropDownMap->gameObject().activeSelf());
    h.RunFor(0.2);
    EXPECT_TRUE(profile.triggerCreateActiveTime);
    EXPECT_EQ(flow.saves, 1);
    // Only the first 200 models are unlocked: index 199 must be 1, while index 200 must still hold
    // what a default UserData has there.
    for (int i = 0; i < UserData::kModelCount; ++i)
        ASSERT_EQ(profile.activeModel[size_t(i)], i < 200 ? 1 : UserData{}.activeModel[size_t(i)])
            << i;
    for (const auto* effects :
         {&profile.activeEffectBody, &profile.activeEffectBlink, &profile.activeEffectFoot})
        EXPECT_EQ(*effects, std::vector<int>(UserData::kEffectCount, 1));
    EXPECT_EQ(profile.winAnimState, std::vector<int>(UserData::kAnimCount, 1));
    EXPECT_EQ(profile.walkAnimState, std::vector<int>(UserData::kAnimCount, 1));
    // The order of the unlocked topics is not part of the check, so a copy is sorted. Equality
    // with 0 to 24 also rules out duplicates and any of the topics 25 to 29.
    std::vector<int> topics = profile.topicUnlockList;
    std::sort(topics.begin(), topics.end());
    std::vector<int> first25(25);
    for (int i = 0; i < 25; ++i)
        first25[size_t(i)] = i;
    EXPECT_EQ(topics, first25);
    // The fourth card's item of every four-card round, by its name.
    ASSERT_EQ(profile.inventoryNameList.size(), 30u);
    EXPECT_EQ(profile.inventoryNameList[0], "t0_hat3");
    EXPECT_EQ(profile.inventoryNameList[29], "t29_hat3");
    EXPECT_TRUE(tool->uiDropDownMap->gameObject().activeSelf());
    EXPECT_TRUE(tool->uiDropDownConcept->gameObject().activeSelf());

    // A second start changes nothing and saves nothing.
    const UserData before = profile;
    // Same profile, new scene: the flag set by the first run has to hold the unlock back. 2.5 s
    // goes well past the mark, so a repeat would show up as a second save.
    StartTool();
    h.RunFor(2.5);
    EXPECT_EQ(flow.saves, 1);
    EXPECT_EQ(profile.inventoryNameList, before.inventoryNameList);
    EXPECT_EQ(profile.topicUnlockList, before.topicUnlockList);
}

TEST_F(CreativeToolTest, TheDropDownsSwitchTheTopicAndTheMap) {
    StartTool();
    // Lets the unlock wait pass first, since the drop-downs are hidden until then.
    h.RunFor(2.1);
    ASSERT_EQ(tool->uiDropDownConcept->options.size(), 30u);
    EXPECT_EQ(tool->uiDropDownMap->options, (std::vector<std::string>{"Paris", "Milan"}));
    tool->uiDropDownConcept->SetValue(7);
    // Exactly one entry: filling the options and the unlock itself must not have reported a topic.
    EXPECT_EQ(chosen, std::vector<std::string>{"Topic 7"});

    // Map 2 is loaded and shown, the current map hidden; back to map 1 shows the object it had.
    tool->uiDropDownMap->SetValue(1);
    // `count` comes before the index, because `maps[2]` on a missing key would insert an empty
    // entry. The map may take some frames to arrive, hence the wait of up to 2 s.
    ASSERT_TRUE(h.RunUntil([&] { return tool->maps.count(2) && tool->maps[2]; }, 2));
    EXPECT_FALSE(currentMap->activeSelf());
    GameObject* map2 = tool->maps[2].get();
    tool->uiDropDownMap->SetValue(0);
    EXPECT_TRUE(currentMap->activeSelf());
    EXPECT_FALSE(map2->activeSelf());
    tool->uiDropDownMap->SetValue(1);
    // Gives a mistaken second load time to finish before the pointer and the number of maps are
    // compared.
    h.RunFor(0.5);
    EXPECT_EQ(tool->maps.size(), 2u);
    EXPECT_EQ(tool->maps[2].get(), map2) << "a map chosen again is not loaded again";
    EXPECT_TRUE(map2->activeSelf());
}

TEST_F(CreativeToolTest, HidingTheControlsLeavesACleanPicture) {
    StartTool();
    h.RunFor(2.1);
    // The argument says whether the controls are shown: false hides them, true brings them back.
    tool->OnClickInvisible(false);
    EXPECT_FALSE(tool->uiInvisibleBtn->activeSelf());
    EXPECT_FALSE(tool->uiDropDownMap->gameObject().activeSelf());
    EXPECT_FALSE(tool->uiDropDownConcept->gameObject().activeSelf());
    tool->OnClickInvisible(true);
    EXPECT_TRUE(tool->uiInvisibleBtn->activeSelf());
    EXPECT_TRUE(tool->uiDropDownMap->gameObject().activeSelf());
    EXPECT_FALSE(tool->uiDropDownConcept->gameObject().activeSelf()) << "the topic list stays away";
}

}  // namespace
