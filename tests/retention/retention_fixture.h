// Shared set-up of the retention features' tests: the shipped game-play layout with its
// presenters and the three features built on it from small catalogues a test can change before
// Launch, a fake ads service, a flow that counts saves with a real wallet, and the harness's wall
// clock (which a test moves freely). Launch is the app's start (the online gifts' wait starts
// then); Load is a load of the game-play scene, handing the features the profile.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "fake_ads.h"
#include "records/catalogue.h"
#include "records/game_events.h"
#include "records/user_data.h"
#include "retention/achievements.h"
#include "retention/daily_reward.h"
#include "retention/online_reward.h"
#include "retention/retention_features.h"
#include "sdk/analytics/analytics.h"
#include "test_flow.h"
#include "ui/entry_panel.h"
#include "ui/game_play_interface.h"
#include "ui/home_screen.h"
#include "zelk/services/game_settings.h"

inline ItemReward Rubies(int amount) {
    ItemReward r;
    r.whatIsReward = WhatIsReward::Ruby;
    r.ruby = amount;
    return r;
}

inline ItemReward Item(const std::string& name, const std::string& topic = "Summer Beach") {
    ItemReward r;
    r.whatIsReward = WhatIsReward::Item;
    r.items = "Hat/" + name + ".prefab";
    r.itemIcon = "Sprites/Items/" + name + ".png";
    r.itemTopic = topic;
    return r;
}

class RetentionTest : public ::testing::Test {
  protected:
    // A calendar of `days` days, day k paying 10 * (k + 1) rubies; the days in `byAd` ask for
    // an ad.
    static DailyRewardData Calendar(int days, std::vector<int> byAd = {}) {
        DailyRewardData data;
        for (int k = 0; k < days; ++k) {
            DayReward day;
            day.iconImg = "Sprites/Daily/day_1.png";
            day.needAdsToClaim = std::find(byAd.begin(), byAd.end(), k) != byAd.end();
            day.itemRewardInDays.push_back(Rubies(10 * (k + 1)));
            data.dayRewards.push_back(day);
        }
        return data;
    }
    // Gifts waiting `minutes` each, gift g paying 100 + g rubies.
    static OnlineRewardData Gifts(std::vector<float> minutes) {
        OnlineRewardData data;
        for (size_t g = 0; g < minutes.size(); ++g) {
            OnceOnlineReward gift;
            gift.onlineRewardIndex = static_cast<int>(g);
            gift.rewardTime = {0, minutes[g], 0};
            gift.itemInOnlineReward.push_back(Rubies(100 + static_cast<int>(g)));
            data.onceOnlineReward.push_back(gift);
        }
        return data;
    }

    void SetUp() override {
        sdk::Analytics::Recorder().Clear();
        zelk::GameSettings::ResetInstance();
        daily = Calendar(7);
        online = Gifts({5, 10});
        profile.playTime = 5;
        profile.loginFirstTimeDate = h.wallClock().Now();
    }
    // What was logged is written before the data directory goes.
    void TearDown() override {
        sdk::Analytics::Flush();
        zelk::GameSettings::ResetInstance();
    }

    // The app starts: the online wait counts from now, and the game-play scene is built.
    void Launch() {
        launchTime = h.wallClock().Now();
        BuildScene();
    }
    // The game-play scene is built again within the same run (the wait goes on).
    void BuildScene() {
        h.Boot([this](engine::Scene&) {
            engine::GameObject* canvas = engine::GameObject::Create("Canvas");
            canvas->AddComponent<engine::Canvas>();
            root = engine::LoadLayout("Layouts/GamePlay.json", &canvas->transform());
            ui = BuildGamePlayInterface(root);
            flow = engine::GameObject::Create("Flow")->AddComponent<TestFlow>();
            flow->Use(profile);
            RetentionContent content;
            content.dailyRewardData = std::make_shared<const DailyRewardData>(daily);
            content.onlineRewardData = std::make_shared<const OnlineRewardData>(online);
            content.achievementData = std::make_shared<const AchievementData>(achievements);
            content.topicData = std::make_shared<const TopicData>(topics);
            content.getRequireTime = [this] { return launchTime; };
            content.setRequireTime = [this](engine::DateTime t) { launchTime = t; };
            content.ads = &ads;
            features = BuildRetentionFeatures(*root, ui, content);
        });
        ASSERT_TRUE(root);
    }
    // The level hands the features the profile, as each load of the game-play scene does.
    void Load() {
        for (const engine::Ref<EntryPanel>& entry :
             {ui.dailyReward, ui.onlineReward, ui.achievements})
            if (entry) entry->GetData(profile, *flow);
        ui.homeScreen->ShowEntries(profile.playTime, zelk::GameSettings::Instance());
        h.Step();
    }

    engine::GameObject& Node(const std::string& path) {
        engine::Transform* t = root->transform().Find(path);
        EXPECT_TRUE(t) << path;
        return t ? t->gameObject() : *root;
    }
    bool Shown(const std::string& path) { return Node(path).activeInHierarchy(); }
    std::string TextAt(const std::string& path) {
        auto* text = Node(path).GetComponent<engine::Text>();
        return text ? text->text : "<no text>";
    }
    bool Tap(const std::string& path) { return engine::TapNode(Node(path), h); }
    // The parameters of every event named `name`, in order.
    static std::vector<std::vector<sdk::Parameter>> Events(const std::string& name) {
        std::vector<std::vector<sdk::Parameter>> found;
        for (const auto& e : sdk::Analytics::Recorder().events())
            if (e.name == name) found.push_back(e.parameters);
        return found;
    }
    // The sources of the rubies earned, in order.
    static std::vector<std::string> EarnSources() {
        std::vector<std::string> sources;
        for (const auto& e : Events(sdk::Analytics::kEventEarnVirtualCurrency))
            for (const auto& p : e)
                if (p.name == "source") sources.push_back(std::get<std::string>(p.value));
        return sources;
    }

    engine::testing::Harness h;
    UserData profile;
    DailyRewardData daily;
    OnlineRewardData online;
    AchievementData achievements;
    TopicData topics;
    FakeAds ads;
    engine::DateTime launchTime;
    engine::GameObject* root = nullptr;
    GamePlayInterface ui;
    TestFlow* flow = nullptr;
    RetentionFeatures features;
};
