// The model showcase scene on the shipped content: its cards by slot and material, the pages,
// wearing an item from a card or by its typed name, typed indexes that are not numbers,
// materials by name, and the turning light.
#include "shell/demo_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "characters/player.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_test_tap.h"
#include "engine/ui/ui.h"
#include "scenes/shell_scenes.h"

using engine::GameObject;

namespace {

struct ShowcaseTest : ::testing::Test {
    engine::testing::Harness h;
    DemoScene* scene = nullptr;

    void SetUp() override {
        RegisterShowcaseScene(0);
        h.Boot(0);
        // The first model's materials and items have loaded.
        h.RunFor(1);
        scene = GameObject::FindObjectOfType<DemoScene>();
        ASSERT_NE(scene, nullptr);
    }
    int Cards(int page) {
        const auto& content = scene->itemContent[size_t(page)];
        return content ? content->transform().childCount() : -1;
    }
    static bool Named(const std::shared_ptr<engine::Material>& m, const std::string& name) {
        return m && m->name.find(name) != std::string::npos;
    }
};

TEST_F(ShowcaseTest, EverySlotAndMaterialHasItsPageOfCards) {
    for (int page = 0; page < DemoScene::kPages; ++page) {
        SCOPED_TRACE(page);
        EXPECT_GT(Cards(page), 0);
    }
    EXPECT_EQ(Cards(DemoScene::kFacePage), static_cast<int>(scene->faceMat.size()));
    EXPECT_EQ(scene->shownPage(), 0);
    EXPECT_TRUE(scene->itemUIHolder[0]->activeSelf());
    // The page drop-down shows one page at a time.
    auto* pages = engine::FindNode("Showcase/PageDropDown")->GetComponent<engine::Dropdown>();
    pages->SetValue(DemoScene::kSkinPage);
    EXPECT_EQ(scene->shownPage(), DemoScene::kSkinPage);
    for (int page = 0; page < DemoScene::kPages; ++page)
        EXPECT_EQ(scene->itemUIHolder[size_t(page)]->activeSelf(), page == DemoScene::kSkinPage);
    // A material card shows its button; an item card has none and knows its item's address.
    engine::Transform* face = scene->itemContent[DemoScene::kFacePage]->transform().GetChild(0);
    EXPECT_TRUE(face->Find("MatButton")->gameObject().activeSelf());
    auto* dress =
        scene->itemContent[0]->transform().GetChild(0)->gameObject().GetComponent<DemoSceneItem>();
    EXPECT_EQ(dress->itemPath.rfind("FullDress/", 0), 0u) << dress->itemPath;
    EXPECT_FALSE(dress->matBtn);
}

TEST_F(ShowcaseTest, ACardOrATypedNameDressesTheFigure) {
    ASSERT_TRUE(scene->player);
    scene->OnChangeItem(3);
    h.Step();
    engine::Transform* card = scene->itemContent[3]->transform().GetChild(0);
    // What the hat anchor holds: the hat worn.
    auto worn = [this] {
        std::vector<std::string> names;
        for (const auto& holder : scene->player->itemsHolder) {
            if (!holder) continue;
            for (engine::Transform* child : holder->transform().children())
                names.push_back(child->gameObject().name);
        }
        return names;
    };
    const std::vector<std::string> before = worn();
    ASSERT_TRUE(engine::TapNode(card->gameObject(), h));
    h.RunFor(0.5);
    EXPECT_FALSE(h.log().Contains("Failed to load!"));
    EXPECT_NE(worn(), before) << "the hat is on the figure";

    // A typed index that is not a number stops the wear; a name that matches nothing does nothing.
    h.log().Clear();
    scene->idleAnimIndex->SetText("two");
    scene->tmpInput->SetText(scene->itemsBySlot[3].front().name);
    scene->EquipItemByName();
    EXPECT_TRUE(h.log().Contains(engine::LogLevel::Warning, "\"two\" is not a number"));
    scene->idleAnimIndex->SetText("");
    scene->tmpInput->SetText("no_such_item");
    scene->EquipItemByName();
    h.RunFor(0.5);
    EXPECT_FALSE(h.log().Contains("Failed to load!"));
}

TEST_F(ShowcaseTest, AMaterialByNameGoesOnTheFaceOrTheSkin) {
    ASSERT_TRUE(scene->playerFace);
    ASSERT_FALSE(scene->playerSkin.empty());
    const ShowcaseMaterial face = scene->faceMat.back();
    scene->tmpInput->SetText(face.name);
    scene->EquipEmotion();
    ASSERT_TRUE(h.RunUntil([&] { return Named(scene->playerFace->material, face.name); }, 2))
        << face.address;
    const ShowcaseMaterial skin = scene->skinMat.back();
    scene->tmpInput->SetText(skin.name);
    scene->EquipSkin();
    ASSERT_TRUE(h.RunUntil([&] { return Named(scene->playerSkin[0]->material, skin.name); }, 2));
    EXPECT_TRUE(Named(scene->playerFace->material, face.name)) << "the face keeps its own";
}

TEST_F(ShowcaseTest, TheLightTurnsOnceEveryEightSeconds) {
    GameObject* rig = GameObject::Find("LightRig");
    ASSERT_NE(rig, nullptr);
    auto forward = [rig] { return rig->transform().Find("Directional Light")->forward(); };
    const engine::Vec3 start = forward();
    h.RunFor(4);
    EXPECT_LT(engine::Dot(forward(), start), 0.5f) << "half a turn later it points elsewhere";
    h.RunFor(4);
    EXPECT_GT(engine::Dot(forward(), start), 0.99f) << "a whole turn brings it back";
}

}  // namespace
