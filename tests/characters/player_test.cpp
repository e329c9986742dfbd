// The player's own operations, the foot contact, drag to turn and the icon row's reveal.
#include <string>

#include "characters/player.h"
#include "engine/anim/anim.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "figure_fixture.h"

namespace {

using namespace engine;
using figure_test::FigureTest;

// Drives the player's animation calls, foot contacts, pointer drags and icon row over simulated
// time, then reads back the state they leave. WearAnimatedItem supplies the animated clothing: it
// adds an Animator before equipping so that the worn copy has one, then calls AddItemAnimToList,
// which must follow EquipItem, and returns the copy's animator rather than the source's. TearDown
// resets the input before the base restores the content root.
class PlayerTest : public FigureTest {
  protected:
    void TearDown() override {
        // Input state is global, so a pointer left down by a test that stopped early would
        // otherwise reach the next one.
        Input::Reset();
        FigureTest::TearDown();
    }
    Animator* WearAnimatedItem(Character& c) {
        GameObject* shirt =
            MakeItem("swing", R"({"components": [{"type": "Item", "whatIsItem": 1}]})");
        shirt->AddComponent<Animator>()->SetController(controller);
        c.EquipItem(*shirt);
        c.AddItemAnimToList();
        return c.itemAnim.back().get();
    }
};

TEST_F(PlayerTest, PlayAnimSetsTheWalkSpeedOnlyForTheWalk) {
    struct Case {
        const char* kind;
        const char* state;
        float speed;  // "Speed" afterwards, from 0.2 on the item and 1 on the body
        bool plays;
    };
    // A speed of -1 means the parameter must keep its starting value: 0.2 on the item, 1 on the
    // body. Walk sets both to 0.5, and for Dance only the speeds are checked.
    const Case cases[] = {{"Walk", "CatWalk 0", 0.5f, true},
                          {"Win", "Win 0", -1, true},
                          {"Idle", "Idle 0", -1, true},
                          {"Dance", "Idle 0", -1, false}};
    for (const Case& k : cases) {
        Player* p = MakeFigure<Player>();
        Animator* item = WearAnimatedItem(*p);
        item->Play("Idle 0");
        p->PlayAnim(k.state, k.kind);
        for (Animator* a : {item, p->anim.get()}) {
            float before = a == item ? 0.2f : 1.0f;
            EXPECT_FLOAT_EQ(a->GetFloat("Speed"), k.speed < 0 ? before : k.speed) << k.kind;
            if (k.plays) {
                EXPECT_EQ(a->GetCurrentStateName(), k.state) << k.kind;
            }
        }
    }
}

TEST_F(PlayerTest, IdleResyncWaitsForTheFirstAnimatedItem) {
    Player* p = MakeFigure<Player>();
    p->anim->Play("CatWalk 0");
    // The request is made with nothing animated worn, so it has to stay pending; the body keeps
    // walking until an item's animator is listed.
    p->SyncAnim(0);
    h.RunFor(0.2);
    EXPECT_EQ(p->anim->GetCurrentStateName(), "CatWalk 0");  // nothing worn yet
    Animator* item = WearAnimatedItem(*p);
    h.Step();
    for (Animator* a : {item, p->anim.get()}) {
        EXPECT_EQ(a->GetCurrentStateName(), "Idle 0");
        EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0);
        // A time near zero on both animators shows that they restarted together, so clothing and
        // body move in step.
        EXPECT_LT(a->GetCurrentNormalizedTime(), 0.1f);
    }
}

TEST_F(PlayerTest, AFootComingDownOnTheRunwayPlaysItsStep) {
    Character* c = MakeFigure();
    c->SpawnEffect(EffectType::Foot, "FootEffect/ef_0.prefab");
    h.Step();
    h.Step();
    ASSERT_TRUE(c->rightFootParticle);
    GameObject* floor = GameObject::Create("Floor");
    auto* box = floor->AddComponent<BoxCollider>();
    box->size = {10, 0.2f, 10};
    // With a height of 0.2 and its centre at -0.1, the box has its top at y = 0, where the feet
    // land.
    box->center = {0, -0.1f, 0};
    // Untagged comes first, while no step has played yet, so its silence is not confused with an
    // effect left running by the Map pass.
    for (const char* tag : {"Untagged", "Map"}) {
        floor->tag = tag;
        // The lift is needed on each pass: the previous one ended on the floor, and only a new
        // contact plays a step.
        c->transform().localPosition = {0, 0.4f, 0};  // both feet in the air
        h.RunFor(0.1);
        c->transform().localPosition = {0, 0, 0};  // and down
        h.RunFor(0.1);
        bool map = std::string(tag) == "Map";
        EXPECT_EQ(c->rightFootParticle->isPlaying(), map) << tag;
        EXPECT_EQ(c->leftFootParticle->isPlaying(), map) << tag;
    }
}

TEST_F(PlayerTest, DragTurnsTheFigureHitUnderThePointerAndReleaseLetsGo) {
    Player* p = MakeFigure<Player>();
    p->gameObject().tag = "Player";
    GameObject* camObject = GameObject::Create("Camera");
    camObject->transform().localPosition = {0, 0.9f, -5};
    camObject->AddComponent<Camera>();
    auto* turner = GameObject::Create("Turner")->AddComponent<RotationObject>();

    Vec2 centre{Screen::width * 0.5f, Screen::height * 0.5f};
    Input::FeedPointer({10, 10}, true);  // empty space: nothing is selected
    h.RunFor(0.1);
    EXPECT_FALSE(turner->clickSelectedItem);
    // No release comes between, so this shows that a held pointer can still pick up a figure it
    // moves onto.
    Input::FeedPointer(centre, true);  // still held, now over the figure
    h.RunFor(0.1);
    ASSERT_EQ(turner->clickSelectedItem.get(), &p->gameObject());
    Input::FeedPointer({centre.x + 40, centre.y}, true);
    h.RunFor(0.1);
    EXPECT_GT(AngleBetween(p->transform().rotation(), Quat::Identity()), 1);
    // Only the button changes here; the pointer is over the figure, yet the selection must clear.
    Input::FeedPointer(centre, false);
    h.RunFor(0.1);
    EXPECT_FALSE(turner->clickSelectedItem);
}

TEST_F(PlayerTest, IconRowPopsInOrderAndTurnsOff) {
    Character* c = MakeFigure();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    BuildOverheadUI(*c, *canvas);
    c->AddSesstionIcon(WhatIsItem::Hat, 3);
    c->AddSesstionIcon(WhatIsItem::Shoe, 1);
    c->AddSesstionIcon(WhatIsItem::Effect, 0);
    ASSERT_EQ(c->sesstionIcon.size(), 3u);
    EXPECT_EQ(c->sesstionIcon[0]->GetComponent<Image>()->sprite, c->icon[3]);
    // A difference of 2 between the first and third means the three icons are adjacent siblings.
    EXPECT_EQ(c->sesstionIcon[0]->transform().GetSiblingIndex(),
              c->sesstionIcon[2]->transform().GetSiblingIndex() - 2);  // in round order

    c->CallShowIcon();
    EXPECT_TRUE(c->iconReactionRoot->activeSelf());
    h.RunFor(1.2);  // the first has filled (0.08 + 1.05 s); the last fills until 1.29 s
    EXPECT_NEAR(c->sesstionIcon[0]->transform().localScale.x, 1, 1e-3);
    EXPECT_FLOAT_EQ(c->sesstionIconFill[0]->fillAmount(), 1);
    EXPECT_LT(c->sesstionIconFill[2]->fillAmount(), 1);
    // The last icon fills by 1.29 s, waits 1 s and shrinks over 1.05 s, ending at 3.34 s; the
    // total run is 3.7 s.
    h.RunFor(2.5);  // each turns off 1 s after its fill, over 1.05 s
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(c->sesstionIcon[i]->transform().localScale.x, 0) << i;
        EXPECT_FLOAT_EQ(c->sesstionIconFill[i]->fillAmount(), 0) << i;
    }
}

}  // namespace
