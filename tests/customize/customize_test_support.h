// The wardrobe's tests' common ground: the customization scene as the game builds it, on the
// shipped content, its controller handed a profile the test sets up and a flow that counts
// saves, its rewarded ads a fake the test pays out; the analytics events are read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "customize/customize_manager.h"
#include "customize/customize_scene.h"
#include "customize/customize_ui_manager.h"
#include "engine/core/object.h"
#include "engine/core/str.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "fake_ads.h"
#include "records/user_data.h"
#include "sdk/analytics/analytics.h"
#include "test_flow.h"

class CustomizeTest : public ::testing::Test {
  protected:
    void SetUp() override { sdk::Analytics::Recorder().Clear(); }
    void TearDown() override { sdk::Analytics::Flush(); }

    // Builds the scene and starts its controller on `profile` (set it up first), then lets the
    // loading cover go, which takes the taps while it is up.
    void Open() {
        OpenCovered();
        auto* cover = engine::GameObject::FindObjectOfType<CustomizeFakeLoading>();
        ASSERT_NE(cover, nullptr);
        ASSERT_TRUE(h.RunUntil([cover] { return cover->done(); }, 5));
    }
    // The same, the loading cover still up.
    void OpenCovered() {
        RegisterCustomizeScene({});
        h.Boot(kCustomizeScene);
        manager = SceneController::Find<CustomizeManager>(kCustomizeScene);
        ASSERT_NE(manager, nullptr);
        flow = engine::GameObject::Create("Flow")->AddComponent<TestFlow>();
        flow->Use(profile);
        manager->ads = &ads;
        ui = manager->uiManager.get();
        ASSERT_NE(ui, nullptr);
        ui->ads = &ads;
        manager->ReceiveData(profile, *flow);
        manager->StartScene();
        h.Step();
    }

    // The card of model `id` among the lists.
    ModelUiItem* ModelCard(int id) {
        for (ModelUiItem* card : engine::GameObject::FindObjectsOfType<ModelUiItem>(true))
            if (card->modelData.modelID == id) return card;
        ADD_FAILURE() << "no card for model " << id;
        return nullptr;
    }
    EffectUiManager* EffectCard(EffectType type, int id) {
        for (EffectUiManager* card : engine::GameObject::FindObjectsOfType<EffectUiManager>(true))
            if (card->type == type && card->itemId == id) return card;
        ADD_FAILURE() << "no card for effect " << id;
        return nullptr;
    }
    AnimUiItem* AnimCard(AnimType type, int id) {
        for (AnimUiItem* card : engine::GameObject::FindObjectsOfType<AnimUiItem>(true))
            if (card->type == type && card->itemId == id) return card;
        ADD_FAILURE() << "no card for animation " << id;
        return nullptr;
    }
    // The first model of `type` in the catalogue.
    const ModelData& FirstModel(ModelType type) const {
        for (const ModelData& m : manager->allModelData->modelData)
            if (m.modelType == type) return m;
        static ModelData none;
        ADD_FAILURE() << "the catalogue has no model of that type";
        return none;
    }
    int RubyModels() const {
        int n = 0;
        for (const ModelData& m : manager->allModelData->modelData)
            n += m.modelType == ModelType::Ruby;
        return n;
    }

    // The node at `path` below the screen layout's root.
    engine::GameObject& Node(const std::string& path) {
        engine::GameObject* node = engine::FindNode("CustomizeScreen/" + path);
        EXPECT_NE(node, nullptr) << path;
        return node ? *node : manager->gameObject();
    }
    std::string TextAt(const std::string& path) {
        auto* text = Node(path).GetComponent<engine::Text>();
        return text ? text->text : "<no text>";
    }

    // The analytics events by name, each with its parameters as "name=value".
    static std::vector<std::string> Events(const std::string& name) {
        sdk::Analytics::Flush();
        std::vector<std::string> found;
        for (const auto& e : sdk::Analytics::Recorder().events()) {
            if (e.name != name) continue;
            std::string line = e.name;
            for (const auto& p : e.parameters)
                if (auto* s = std::get_if<std::string>(&p.value)) line += " " + p.name + "=" + *s;
            found.push_back(line);
        }
        return found;
    }

    // The draw runs its 15 highlight steps and the unlock.
    void FinishDraw() {
        ASSERT_TRUE(h.RunUntil([this] { return !manager->IsDrawing(); }, 5));
    }

    static constexpr const char* kDrawBar = "Panel/Pages/ModelsPage/DrawPage/DrawBar/";

    engine::testing::Harness h;
    UserData profile;
    FakeAds ads;
    TestFlow* flow = nullptr;
    CustomizeManager* manager = nullptr;
    CustomizeUiManager* ui = nullptr;
};
