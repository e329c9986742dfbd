// The figure tests' common ground: a harness with the fixture content root, the game's own
// contestant template bound to a Character, Player or Bot, and items made from small prefab
// documents.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "characters/character.h"
#include "characters/figure.h"
#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/object.h"
#include "engine/testing/harness.h"

namespace figure_test {

inline std::shared_ptr<engine::Prefab> PrefabFrom(const std::string& name,
                                                  const std::string& text) {
    std::string error;
    auto prefab = engine::Prefab::FromJson(name, nlohmann::json::parse(text), error);
    EXPECT_NE(prefab, nullptr) << error;
    return prefab;
}

// The contestant template as the game ships it.
inline std::shared_ptr<engine::Prefab> ContestantPrefab() {
    std::ifstream file(CATWALK_CONTENT_DIR "/Character/Contestant.prefab");
    std::stringstream text;
    text << file.rdbuf();
    return PrefabFrom("Contestant", text.str());
}

class FigureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Assets::SetContentRoot(CATWALK_TEST_FIXTURES "/characters");
        h.Boot([](engine::Scene&) {});
        contestant = ContestantPrefab();
        std::string error;
        controller =
            engine::AnimatorController::LoadFromContent("Anim/Character.controller.json", &error);
        ASSERT_NE(controller, nullptr) << error;
    }
    void TearDown() override { engine::Assets::SetContentRoot(CATWALK_CONTENT_DIR); }

    // A bound figure whose body runs the fixture controller.
    template <class T = Character>
    T* MakeFigure() {
        engine::GameObject* root = engine::Instantiate(*contestant);
        T* figure = root->AddComponent<T>();
        BindFigure(*figure);
        figure->anim->SetController(controller);
        return figure;
    }

    // An item instance from a prefab document.
    engine::GameObject* MakeItem(const std::string& name, const std::string& text) {
        auto prefab = PrefabFrom(name, text);
        return prefab ? engine::Instantiate(*prefab) : nullptr;
    }

    static int Children(const Character& c, int anchor) {
        return c.itemsHolder[size_t(anchor)]->transform().childCount();
    }

    engine::testing::Harness h;
    std::shared_ptr<engine::Prefab> contestant;
    std::shared_ptr<const engine::AnimatorController> controller;
};

}  // namespace figure_test
