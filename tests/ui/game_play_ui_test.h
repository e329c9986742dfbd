// Shared set-up of the interface's tests: the shipped game-play layout with its presenters, the
// level's sounds and its button clicks as the scene builds them, handed a level that records
// what it is asked and a flow that counts saves, on a network the test controls (reachable, and
// a page fetch answers at once); the sounds played are recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "recording_level.h"
#include "records/catalogue.h"
#include "records/user_data.h"
#include "sdk/analytics/analytics.h"
#include "sdk/network/network.h"
#include "test_flow.h"
#include "ui/button_sound.h"
#include "ui/game_play_interface.h"
#include "ui/game_play_sound.h"
#include "ui/sound_manager.h"
#include "zelk/services/game_settings.h"

class GamePlayUITest : public ::testing::Test {
  protected:
    void SetUp() override {
        sdk::Analytics::Recorder().Clear();
        zelk::GameSettings::ResetInstance();
        sdk::Network::SetReachability([this] {
            return reachable ? sdk::NetworkReachability::ReachableViaLocalAreaNetwork
                             : sdk::NetworkReachability::NotReachable;
        });
        sdk::Network::SetFetchPage([this](const std::string&) {
            auto request = std::make_shared<sdk::PageRequest>();
            request->succeeded = reachable;
            request->done = true;
            return request;
        });
        sdk::Network::SetOpenNetworkSettings([this] { ++settingsOpened; });
        h.Boot([this](engine::Scene&) {
            engine::GameObject* canvas = engine::GameObject::Create("Canvas");
            canvas->AddComponent<engine::Canvas>();
            root = engine::LoadLayout("Layouts/GamePlay.json", &canvas->transform());
            ui = BuildGamePlayInterface(root);
            ui.BindSound(
                *engine::GameObject::Create("GamePlaySound")->AddComponent<GamePlaySound>());
            level = engine::GameObject::Create("Level")->AddComponent<RecordingLevel>();
            flow = engine::GameObject::Create("Flow")->AddComponent<TestFlow>();
            flow->Use(profile);
        });
        ASSERT_TRUE(root);
        AddButtonSounds(*root);
        // As the level does once it has its profile.
        ui.GetData(profile, *flow, *level, level);
        soundListener = SoundManager::OnPlaySound.Add([this](ClipName c) { sounds.push_back(c); });
        BeforeFirstFrame();
        h.Step();
    }
    // A fixture's own set-up, before the presenters' first frame.
    virtual void BeforeFirstFrame() {}

    // What was logged is written before the data directory goes.
    void TearDown() override {
        SoundManager::OnPlaySound.Remove(soundListener);
        sdk::Analytics::Flush();
        sdk::Network::SetReachability({});
        sdk::Network::SetFetchPage({});
        sdk::Network::SetOpenNetworkSettings({});
        zelk::GameSettings::ResetInstance();
        engine::Time::timeScale = 1;
    }

    engine::GameObject& Node(const std::string& path) {
        engine::Transform* t = root->transform().Find(path);
        EXPECT_TRUE(t) << path;
        return t ? t->gameObject() : *root;
    }
    std::string TextAt(const std::string& path) {
        auto* text = Node(path).GetComponent<engine::Text>();
        return text ? text->text : "<no text>";
    }
    // On screen: active and not shrunk away.
    bool Shown(const std::string& path) {
        engine::GameObject& node = Node(path);
        return node.activeInHierarchy() && node.transform().localScale.x > 0.5f;
    }
    static int Events(const std::string& name) {
        int n = 0;
        for (const auto& e : sdk::Analytics::Recorder().events())
            n += e.name == name;
        return n;
    }

    engine::testing::Harness h;
    UserData profile;
    engine::GameObject* root = nullptr;
    GamePlayInterface ui;
    RecordingLevel* level = nullptr;
    TestFlow* flow = nullptr;
    // The device's network as the test sets it, and how often its settings were opened.
    bool reachable = true;
    int settingsOpened = 0;
    std::vector<ClipName> sounds;
    int soundListener = 0;
};
