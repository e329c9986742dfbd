// Dressing a figure: slot rules on the anchors, region meshes, whole models loaded by address.
#include <string>

#include "characters/item.h"
#include "characters/reactions.h"
#include "engine/core/log.h"
#include "engine/render/render.h"
#include "figure_fixture.h"

namespace {

using namespace engine;
using figure_test::FigureTest;

// Dresses figures with items built from small JSON documents, then checks the anchors' children,
// the region meshes and their materials. ItemDoc writes such a document; its extra fields are
// pasted right after the slot number, so they must begin with a comma. MakeItem turns the text
// into an instance, and EquipItem wears a copy of it or, for items by material, recolours regions.
// Materials and whole models load by address and arrive over later frames, so those tests step the
// harness before checking them.
std::string ItemDoc(int slot, const std::string& more = "", const std::string& children = "[]") {
    return R"({"components": [{"type": "Item", "whatIsItem": )" + std::to_string(slot) + more +
           "}], \"children\": " + children + "}";
}

// The pair sits under one root because equipping splits it: the right shoe goes to anchor 9, while
// the root and the left shoe go to anchor 4.
const std::string kShoeChildren =
    R"([{"name": "shoes", "children": [{"name": "shoe_left"}, {"name": "shoe_right"}]}])";

TEST_F(FigureTest, ItemEntryReadsItsFieldsAndASkippedEntryNamesEachBadField) {
    GameObject* good = MakeItem("tint", R"({"components": [{"type": "Item", "whatIsItem": 2,
        "equipByMaterial": true, "mat": "Materials/skirt.mat", "iconImg": "Sprites/Items/tint.png",
        "useInvisible": true, "whereInvisibles": [6, 7]}]})");
    Item* item = good->GetComponent<Item>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->_whatIsItem, WhatIsItem::Skirt);
    EXPECT_TRUE(item->equipByMaterial);
    EXPECT_EQ(item->iconImg, "Sprites/Items/tint.png");
    EXPECT_TRUE(item->useInvisible);
    EXPECT_EQ(item->whereInvisibles,
              (std::vector<WhereInvisible>{WhereInvisible::Leg_L_1, WhereInvisible::Leg_L_2}));
    EXPECT_EQ(item->mat, nullptr);  // the material arrives with the next frames
    h.Step();
    h.Step();
    ASSERT_NE(item->mat, nullptr);
    EXPECT_EQ(item->mat->name, "skirt");

    GameObject* bad = MakeItem("bad", R"({"components": [{"type": "Item", "whatIsItem": 12,
        "mat": "../outside.mat", "whereInvisibles": [13]}]})");
    // The object itself is still created; only the Item component is left out when a field is bad.
    EXPECT_EQ(bad->GetComponent<Item>(), nullptr);
    // Each bad field must be reported, not just the first, and an array element is named by its
    // index, as in whereInvisibles/0.
    for (const char* path : {"whatIsItem", "mat", "whereInvisibles/0"})
        EXPECT_TRUE(h.log().Contains(path)) << path;
}

TEST_F(FigureTest, TheWornCopyCarriesTheItemsSettingsAndItsSmallComponents) {
    Character* c = MakeFigure();
    GameObject* cap = MakeItem("cap", R"({"components": [{"type": "Item", "whatIsItem": 6,
        "mat": "Materials/skirt.mat", "iconImg": "Sprites/Items/tint.png", "useInvisible": true,
        "whereInvisibles": [6]}, {"type": "UpArrow"}, {"type": "FootParticleAutoPlay"}]})");
    // The material has to arrive before equipping, so that the copy can be checked for sharing the
    // same loaded pointer.
    h.Step();
    h.Step();
    const Item* original = cap->GetComponent<Item>();
    ASSERT_NE(original->mat, nullptr);
    // This score is set on the live object and is absent from the document, so finding 30 on the
    // worn item shows that current values are copied, not the prefab's.
    cap->GetComponent<Item>()->sessionScore = 30;

    c->EquipItem(*cap);
    ASSERT_EQ(Children(*c, 5), 1);
    GameObject& worn = c->itemsHolder[5]->transform().GetChild(0)->gameObject();
    // Wearing makes a separate object, so the given one can be used again.
    ASSERT_NE(&worn, cap);
    const Item* item = worn.GetComponent<Item>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->_whatIsItem, WhatIsItem::Hat);
    EXPECT_EQ(item->mat, original->mat);  // shared, as dressing never changes it
    EXPECT_EQ(item->matAddress, "Materials/skirt.mat");
    EXPECT_EQ(item->sessionScore, 30);
    EXPECT_EQ(item->iconImg, "Sprites/Items/tint.png");
    EXPECT_TRUE(item->useInvisible);
    EXPECT_EQ(item->whereInvisibles, std::vector<WhereInvisible>{WhereInvisible::Leg_L_1});
    EXPECT_NE(worn.GetComponent<UpArrow>(), nullptr);
    EXPECT_NE(worn.GetComponent<FootParticleAutoPlay>(), nullptr);
}

TEST_F(FigureTest, ShirtAfterFullDressReplacesTheDressButRegionMeshesStayHidden) {
    Character* c = MakeFigure();
    c->EquipItem(*MakeItem("gown", ItemDoc(0)));
    for (auto& mesh : c->clothMesh)
        EXPECT_FALSE(mesh->gameObject().activeSelf());
    c->EquipItem(*MakeItem("tee", ItemDoc(1)));
    // Full dress and shirt share anchor 0, so one child named tee means the gown was removed
    // rather than covered.
    ASSERT_EQ(Children(*c, 0), 1);
    EXPECT_EQ(c->itemsHolder[0]->transform().GetChild(0)->gameObject().name, "tee");
    for (auto& mesh : c->clothMesh)
        EXPECT_FALSE(mesh->gameObject().activeSelf());
}

TEST_F(FigureTest, HatAndNecklaceExcludeEachOther) {
    struct Case {
        int first, second, keptAnchor, clearedAnchor;
    };
    // Both orders are tried, since the later item must win each time. With hat 6 and then necklace
    // 7, anchor 6 keeps its child and anchor 5 is emptied; the second case mirrors this.
    for (Case k : {Case{6, 7, 6, 5}, Case{7, 6, 5, 6}}) {
        Character* c = MakeFigure();
        c->EquipItem(*MakeItem("a", ItemDoc(k.first)));
        c->EquipItem(*MakeItem("b", ItemDoc(k.second)));
        EXPECT_EQ(Children(*c, k.keptAnchor), 1) << k.first;
        EXPECT_EQ(Children(*c, k.clearedAnchor), 0) << k.first;
    }
}

TEST_F(FigureTest, ShoesFillBothShoeAnchorsAndAFullDressHidingTheLowerLeftLegTakesThemOff) {
    Character* c = MakeFigure();
    GameObject* shoes = MakeItem("flats", ItemDoc(5, "", kShoeChildren));
    c->EquipItem(*shoes);
    EXPECT_EQ(Children(*c, 4), 2);  // the shoe root and the left shoe
    EXPECT_EQ(Children(*c, 9), 1);
    EXPECT_EQ(c->itemsHolder[9]->transform().GetChild(0)->gameObject().name, "shoe_right");
    // The same source is equipped twice. If the old pair stayed on, the counts would grow to 4 and
    // 2.
    c->EquipItem(*shoes);  // new shoes replace the old ones
    EXPECT_EQ(Children(*c, 4), 2);
    EXPECT_EQ(Children(*c, 9), 1);
    EXPECT_EQ(shoes->transform().Find("shoes")->childCount(), 2);  // the given node is untouched

    // Region 7 is Leg_L_2, the lower left leg. Hiding it clears both shoe anchors, the right one
    // included.
    c->EquipItem(
        *MakeItem("gown", ItemDoc(0, R"(, "useInvisible": true, "whereInvisibles": [7])")));
    EXPECT_EQ(Children(*c, 4), 0);
    EXPECT_EQ(Children(*c, 9), 0);
    EXPECT_TRUE(c->clothMeshDictionary[WhereInvisible::Leg_L_2]->material->invisible);
}

TEST_F(FigureTest, AFreshFigureWearsTheBaseOutfitAndALongGownHidesTheLegsUnderIt) {
    Character* c = MakeFigure();
    // The head is never dressed here, so its colour serves as the bare skin that the other regions
    // are compared with.
    const Material& skin = *c->clothMeshDictionary[WhereInvisible::Head]->material;
    // Before any model or item: a top and leggings over the arms, torso and legs; hands bare.
    for (auto [region, dressed] : {std::pair{WhereInvisible::Torso_1, true},
                                   {WhereInvisible::Arm_R_2, true},
                                   {WhereInvisible::Leg_L_2, true},
                                   {WhereInvisible::Hand_L, false}}) {
        const Material& worn = *c->clothMeshDictionary[region]->material;
        EXPECT_EQ(worn.color != skin.color, dressed) << int(region);
    }

    // Gives one digit per leg skin layer in the map's key order, 1 for active; a missing layer
    // counts as 0.
    auto legsShown = [c] {
        std::string shown;
        for (auto& [region, skinLayer] : c->legSkin)
            shown += skinLayer && skinLayer->activeSelf() ? '1' : '0';
        return shown;
    };
    ASSERT_EQ(c->legSkin.size(), 4u);
    EXPECT_EQ(legsShown(), "1111");
    struct Case {
        const char* hidden;
        const char* shown;  // Leg_L_1, Leg_L_2, Leg_R_1, Leg_R_2
    } cases[] = {
        {"[10, 11, 6, 8, 7, 9]", "0000"},  // a floor-length gown
        {"[10, 11, 6, 8]", "0101"},        // a knee-length dress: the shins show
        {"[10, 11]", "1111"},              // a bodice alone
    };
    // The same figure wears all three dresses in turn, from most to least hidden, so each later
    // one must also bring back layers the earlier one hid. For [10, 11, 6, 8] both upper legs go
    // and both shins return: 0000 becomes 0101.
    for (const Case& k : cases) {
        c->EquipItem(*MakeItem(
            "dress",
            ItemDoc(0, std::string(R"(, "useInvisible": true, "whereInvisibles": )") + k.hidden)));
        EXPECT_EQ(legsShown(), k.shown) << k.hidden;
    }
}

TEST_F(FigureTest, ItemsByMaterialLeaveTheCurrentItemAndAShirtBaresASkirtByMaterial) {
    Character* c = MakeFigure();
    auto skin = c->clothMeshDictionary[WhereInvisible::Head]->material;
    c->EquipItem(*MakeItem("tee", ItemDoc(1)));
    // The worn shirt is remembered here to show below that an item by material does not take its
    // place.
    GameObject* tee = c->currentItem.get();
    ASSERT_NE(tee, nullptr);
    EXPECT_EQ(c->clothMesh[10]->material, nullptr);  // under the shirt model

    GameObject* tint =
        MakeItem("tint", ItemDoc(2, R"(, "equipByMaterial": true, "mat": "Materials/skirt.mat")"));
    c->EquipItem(*tint);  // its material is still loading: the legs get it when it arrives
    h.Step();
    h.Step();
    ASSERT_NE(c->clothMesh[6]->material, nullptr);
    EXPECT_EQ(c->clothMesh[6]->material->name, "skirt");
    EXPECT_EQ(c->currentItem.get(), tee);
    EXPECT_EQ(c->tempItem.get(), tee);
    // The skirt came as a material only, so no model hangs on the skirt anchor.
    EXPECT_EQ(Children(*c, 1), 0);

    c->EquipItem(*MakeItem("tee", ItemDoc(1)));  // bares the skin: the skirt by material is lost
    EXPECT_EQ(c->clothMesh[6]->material, skin);
    // This call also empties tempItem, whether or not the item had an animator to add.
    c->AddItemAnimToList();
    EXPECT_TRUE(c->itemAnim.empty());  // a shirt without an animator adds none
    EXPECT_EQ(c->tempItem.get(), nullptr);
}

TEST_F(FigureTest, WholeModelAppliesItsPiecesInOrder) {
    Character* c = MakeFigure();
    ModelData model;
    model.skinMat = "Materials/skin.mat";
    model.emotionMat = "Materials/face.mat";
    model.shirtMat = "Materials/shirt.mat";
    model.skirtMat = "Materials/skirt.mat";
    model.hairPath = "Hair/bob";
    model.shoePath = "Shoe/flats";
    c->CallEquipModel(model);
    // The pieces load separately but are applied in order, so the run must be long enough for all
    // six.
    h.RunFor(0.5);
    EXPECT_EQ(c->bodyMesh.back()->material->name, "skin");
    EXPECT_EQ(c->face->material->name, "face");
    EXPECT_EQ(c->clothMesh[0]->material->name, "shirt");
    EXPECT_EQ(c->clothMesh[9]->material->name, "skirt");
    EXPECT_EQ(Children(*c, 2), 1);
    EXPECT_EQ(Children(*c, 4), 2);
    EXPECT_EQ(Children(*c, 9), 1);
    // The parked templates are gone once worn, and the slots are empty.
    EXPECT_EQ(c->tempHair.get(), nullptr);
    EXPECT_EQ(c->tempShoe.get(), nullptr);
    for (const char* name : {"bob", "flats"}) {
        // Searches the whole scene, since a leftover template would not hang on the figure. A
        // height of -50 or lower marks one that is still parked; worn copies stand at body height.
        for (GameObject* o : GameObject::AllObjects()) {
            if (o->name == name) {
                EXPECT_GT(o->transform().position().y, -50) << name;
            }
        }
    }
}

TEST_F(FigureTest, WholeModelStopsAtAPieceThatFailsAndKeepsWhatCameBefore) {
    Character* c = MakeFigure();
    auto shirtBefore = c->clothMesh[0]->material;
    ModelData model;
    model.skinMat = "Materials/skin.mat";
    model.emotionMat = "Materials/face.mat";
    // The shirt is the third piece. Skin and face come before it and are applied; skirt and hair
    // come after it and are held back.
    model.shirtMat = "Materials/missing.mat";
    model.skirtMat = "Materials/skirt.mat";
    model.hairPath = "Hair/bob";
    model.shoePath = "Shoe/missing";
    c->CallEquipModel(model);
    h.RunFor(3);  // well past the time a parked template used to be removed after
    EXPECT_EQ(c->face->material->name, "face");
    EXPECT_EQ(c->clothMesh[0]->material, c->bodyMesh.back()->material);  // skin, no shirt
    // The region did change, from the base outfit to the new skin, so the skin step ran before the
    // shirt failed.
    EXPECT_NE(c->clothMesh[0]->material, shirtBefore);
    EXPECT_EQ(c->clothMesh[9]->material->name, "skin");
    EXPECT_EQ(Children(*c, 2), 0);  // the hair waits behind the shirt
    // The hair did load and stays in its slot, because the step that would put it on is never
    // reached.
    EXPECT_NE(c->tempHair.get(), nullptr);
    EXPECT_TRUE(h.log().Contains("Failed to load!"));  // the shoes
}

}  // namespace
