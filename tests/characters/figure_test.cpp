// The contestant template and its binding; effects and the overhead interface.
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "characters/bot.h"
#include "characters/player.h"
#include "engine/assets/image.h"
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

double Luminance(const uint8_t* rgb) {
    double sum = 0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int k = 0; k < 3; ++k) {
        double v = rgb[k] / 255.0;
        sum += weights[k] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}

// Every rank tag the game ships, over a contestant: the tag shows its picture at its own size,
// its white title stands as tall as the name's capitals (so that it reads wherever the name
// does), and the ribbon at the light top of its gradient keeps white text at 4.5:1.
TEST_F(FigureTest, RankTagsShowTheirTitlesAsLargeAsTheNameAndReadOnTheirRibbon) {
    Assets::SetContentRoot(CATWALK_CONTENT_DIR);
    std::optional<std::string> text = Assets::LoadSettingsText("Catalogue/QueenEvent.json");
    ASSERT_TRUE(text);
    nlohmann::json ranks = nlohmann::json::parse(*text).at("rank");
    ASSERT_GE(ranks.size(), 6u);
    Character* c = MakeFigure();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    BuildOverheadUI(*c, *canvas);
    // The name's capitals on the overhead board, in canvas units (the font's cap height is
    // 0.78 of its size).
    const float nameCaps = kOverheadNameFontSize * 0.78f;
    for (const auto& rank : ranks) {
        const std::string path = rank.at("nameTagPath").get<std::string>();
        SCOPED_TRACE(path);
        c->SetCharacterNameTag(path);
        h.Step();
        h.Step();
        ImageRgba picture = LoadImage(path);
        ASSERT_FALSE(picture.pixels.empty());
        ASSERT_EQ(c->characterNameTagImg->sprite, path);
        const Vec2 size = c->characterNameTag->GetComponent<UINode>()->size;
        EXPECT_EQ(size.x, float(picture.width));
        EXPECT_EQ(size.y, float(picture.height));

        // The rim: the white reached from the picture's edge. The title: the white right of
        // the badge that the rim does not reach (its dark outline parts them).
        const int w = picture.width, hgt = picture.height;
        auto at = [&](int x, int y) { return &picture.pixels[size_t(y * w + x) * 4]; };
        auto whiteAt = [&](int x, int y, int least) {
            const uint8_t* p = at(x, y);
            return std::min({p[0], p[1], p[2], p[3]}) >= least;
        };
        std::vector<char> rim(size_t(w * hgt), 0);
        std::vector<std::pair<int, int>> open;
        for (int x = 0; x < w; ++x)
            open.insert(open.end(), {{x, 0}, {x, hgt - 1}});
        for (int y = 0; y < hgt; ++y)
            open.insert(open.end(), {{0, y}, {w - 1, y}});
        while (!open.empty()) {
            auto [x, y] = open.back();
            open.pop_back();
            if (x < 0 || y < 0 || x >= w || y >= hgt || rim[size_t(y * w + x)]) continue;
            if (!whiteAt(x, y, 200) && x != 0 && y != 0 && x != w - 1 && y != hgt - 1) continue;
            rim[size_t(y * w + x)] = 1;
            if (!whiteAt(x, y, 200)) continue;
            open.insert(open.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        int top = hgt, bottom = -1;
        for (int y = 0; y < hgt; ++y) {
            for (int x = hgt * 85 / 100; x < w; ++x) {
                if (!rim[size_t(y * w + x)] && whiteAt(x, y, 250)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_GE(bottom, top);
        EXPECT_GE(float(bottom - top + 1) * size.y / float(hgt), nameCaps);
        // The ribbon's top rows, between the rim and the title's outline.
        int ribbonTop = 0;
        while (ribbonTop < top && rim[size_t(ribbonTop * w + w / 2)])
            ++ribbonTop;
        for (int y = ribbonTop + 2; y < top - 4; ++y) {
            for (int x = hgt; x < w - hgt; x += 3) {
                const double contrast = 1.05 / (Luminance(at(x, y)) + 0.05);
                ASSERT_GE(contrast, 4.5) << "at " << x << ", " << y;
            }
        }
    }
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
