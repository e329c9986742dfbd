// The contestant template and its binding; effects and the overhead interface.
#include <string>

#include "characters/bot.h"
#include "characters/player.h"
#include "engine/core/log.h"
#include "engine/particles/particles.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "figure_fixture.h"

namespace {

using namespace engine;
using figure_test::FigureTest;

TEST_F(FigureTest, TemplateBindsEveryAnchorRegionAndEffectNode) {
    h.log().Clear();
    Player* player = MakeFigure<Player>();
    EXPECT_FALSE(h.log().Contains("BindFigure")) << "a node is missing";
    const char* anchorParents[] = {"Hips", "Hips", "Head",  "Head", "Shin_L",
                                   "Head", "Neck", "Chest", "Hips", "Shin_R"};
    for (int i = 0; i < Character::kAnchorCount; ++i) {
        ASSERT_TRUE(player->itemsHolder[size_t(i)]) << i;
        EXPECT_EQ(player->itemsHolder[size_t(i)]->transform().parent()->gameObject().name,
                  anchorParents[i]);
    }
    ASSERT_EQ(player->clothMeshDictionary.size(), 13u);
    for (auto& [region, mesh] : player->clothMeshDictionary)
        ASSERT_TRUE(mesh) << int(region);
    EXPECT_EQ(
        player->clothMeshDictionary[WhereInvisible::Head]->transform().parent()->gameObject().name,
        "Head");
    EXPECT_GT(player->bodyMesh.size(), 13u);  // the regions and the Skin_ meshes
    EXPECT_TRUE(player->face);
    EXPECT_TRUE(player->equipParticle && player->upgradeEffect && player->cameraHolder);
    EXPECT_TRUE(player->characterController);
    EXPECT_TRUE(player->leftFootEffectHolder->GetComponent<CallPlayerTriggerGround>());
    EXPECT_TRUE(MakeFigure<Bot>()->spawnEffect);
}

TEST_F(FigureTest, FootEffectPlaysOnTheStepsAndItsRemovalSilencesThem) {
    Character* c = MakeFigure();
    c->SpawnEffect(EffectType::Foot, "FootEffect/ef_0.prefab");
    c->SpawnEffect(EffectType::Body, "BodyEffect/missing.prefab");
    h.Step();
    h.Step();
    EXPECT_TRUE(h.log().Contains("Load Faild"));
    ASSERT_TRUE(c->rightFootParticle && c->leftFootParticle);
    c->FootTriggerGround(true, {1, 0, 2});
    EXPECT_TRUE(c->rightFootParticle->isPlaying());
    EXPECT_FALSE(c->leftFootParticle->isPlaying());
    EXPECT_FLOAT_EQ(c->rightFootParticle->transform().position().x, 1);

    c->RemoveEffect(EffectType::Foot);
    EXPECT_EQ(c->leftFootEffectHolder->transform().childCount(), 0);
    EXPECT_FALSE(c->rightFootParticle);
    c->FootTriggerGround(false, {0, 0, 0});  // nothing to play, nothing breaks
}

TEST_F(FigureTest, OverheadInterfaceFollowsTheHeadAndTakesNoTaps) {
    Character* c = MakeFigure();
    GameObject* camObject = GameObject::Create("Camera");
    camObject->transform().localPosition = {0, 1.2f, -5};
    auto* camera = camObject->AddComponent<Camera>();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* ui = BuildOverheadUI(*c, *canvas, camera);
    h.Step();
    // Straight ahead of the camera: the screen's centre column, above the middle.
    EXPECT_NEAR(ui->transform().localPosition.x, 0, 1);
    EXPECT_GT(ui->transform().localPosition.y, 0);
    float near = ui->transform().localScale.x;
    c->transform().localPosition = {0, 0, 10};
    h.Step();
    EXPECT_LT(ui->transform().localScale.x, near);  // smaller further away
    EXPECT_FALSE(ui->GetComponent<CanvasGroup>()->blocksRaycasts);
    c->transform().localPosition = {0, 0, -10};  // behind the camera
    h.Step();
    EXPECT_EQ(ui->GetComponent<CanvasGroup>()->alpha, 0);
    Ref<GameObject> overhead(ui);
    Destroy(&c->gameObject());
    h.Step();
    h.Step();
    EXPECT_FALSE(overhead);  // it went with its figure
}

TEST_F(FigureTest, PickPictureFloatsAndIsGoneBeforeItsPathEnds) {
    Character* c = MakeFigure();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    BuildOverheadUI(*c, *canvas);
    c->CharacterSelectReaction(3);
    c->CharacterSelectReaction(1);
    Transform& parent = c->SelectReactionParent->transform();
    ASSERT_EQ(parent.childCount(), 2);
    EXPECT_EQ(parent.GetChild(0)->gameObject().GetComponent<Image>()->sprite, c->icon[3]);
    EXPECT_FLOAT_EQ(c->SelectReactionPath[0].x, 0.25f);
    h.RunFor(1);
    EXPECT_GT(parent.GetChild(0)->localPosition.x, 0);
    h.RunFor(2.2);
    EXPECT_EQ(parent.childCount(), 2);  // fading, then a 2 s wait: gone at 3.35 s
    h.RunFor(0.3);
    EXPECT_EQ(parent.childCount(), 0);
}

}  // namespace
