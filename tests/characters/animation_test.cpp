// The living figure: animators driven in step, the walk, slow motion of a choosing round, the
// score count and the rise by rating.
#include <string>
#include <vector>

#include "characters/player.h"
#include "engine/anim/anim.h"
#include "engine/core/time.h"
#include "engine/ui/ui.h"
#include "figure_fixture.h"

namespace {

using namespace engine;
using figure_test::FigureTest;

class LivingFigureTest : public FigureTest {
  protected:
    // An item node with its own animator on the fixture controller, already running.
    GameObject* AnimatedShirt() {
        // The controller is set directly from the fixture, so the animator is ready at once,
        // unlike one that names its controller in JSON and has to wait for it.
        GameObject* shirt =
            MakeItem("swing", R"({"components": [{"type": "Item", "whatIsItem": 1}]})");
        shirt->AddComponent<Animator>()->SetController(controller);
        return shirt;
    }
    Character* Walking() {
        Character* c = MakeFigure<Player>();
        // Start has to run before the animation names are loaded and the walk begins.
        h.Step();  // Start
        c->CharacterLoadAnim("Win 0", "Lose 0", "Idle 0", "CatWalk 0");
        c->AnimMoveForward();
        return c;
    }
};

TEST_F(LivingFigureTest, AnAnimatedItemEquippedMidWalkJoinsTheBodysPhase) {
    Character* c = Walking();
    // An uneven time leaves the body partway through its walk, so an item that started from the
    // beginning would fail the phase check.
    h.RunFor(0.37);
    ASSERT_EQ(c->anim->GetCurrentStateName(), "CatWalk 0");
    c->EquipItem(*AnimatedShirt());
    // Looked up through tempItem because the figure wears its own copy; the shirt passed in can be
    // destroyed, as the next test does.
    Animator* item = c->tempItem->GetComponent<Animator>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetCurrentStateName(), "CatWalk 0");
    EXPECT_NEAR(item->GetCurrentNormalizedTime(), c->anim->GetCurrentNormalizedTime(), 1e-4);
    EXPECT_FLOAT_EQ(item->GetFloat("Speed"), 0.2f);
}

TEST_F(LivingFigureTest, AnItemWhoseControllerIsStillLoadingJoinsTheWalkWhenItArrives) {
    Character* c = Walking();
    h.RunFor(0.2);
    GameObject* shirt = MakeItem("swing", R"({"components": [{"type": "Item", "whatIsItem": 1},
                    {"type": "Animator", "controller": "Anim/Character.controller.json"}]})");
    c->EquipItem(*shirt);
    Destroy(shirt);  // as a bot does, before the controller arrives
    // A Ref, unlike a plain pointer, can be tested after the frames below to see whether the
    // animator is still there.
    Ref<Animator> item = c->tempItem->GetComponent<Animator>();
    h.RunFor(0.1);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetCurrentStateName(), "CatWalk 0");
    EXPECT_FLOAT_EQ(item->GetFloat("Speed"), 0.2f);
    // The wait let go of its hold once: the animator and this test's Ref are all that remain.
    EXPECT_EQ(item->lifeToken().use_count(), 2);
}

TEST_F(LivingFigureTest, StopThenWalkDrivesItemsAndBodyAndMovesTheFigure) {
    Character* c = Walking();
    c->EquipItem(*AnimatedShirt());
    // Puts the item's animator into itemAnim, the list through which stopping, walking and winning
    // reach it.
    c->AddItemAnimToList();
    Animator* item = c->itemAnim.at(0).get();

    c->AnimStop();
    EXPECT_FALSE(c->move);
    EXPECT_TRUE(item->GetBool("Idle 0"));
    EXPECT_FLOAT_EQ(item->GetFloat("Speed"), 0);
    EXPECT_FLOAT_EQ(c->anim->GetFloat("Speed"), 0);
    // Cleared by hand, so that the second AnimStop would give itself away if it set the body's
    // bool.
    c->anim->SetBool("Idle 0", false);
    c->AnimStop();
    EXPECT_FALSE(c->anim->GetBool("Idle 0"));  // the body's idle bool is left alone
    float z = c->transform().position().z;
    h.RunFor(0.5);
    EXPECT_FLOAT_EQ(c->transform().position().z, z);

    c->AnimMoveForward();
    EXPECT_TRUE(c->move);
    // A listed item gets 0.5 when the walk starts and the body 1, whereas an item put on in the
    // middle of a walk gets 0.2.
    EXPECT_FLOAT_EQ(item->GetFloat("Speed"), 0.5f);
    EXPECT_FLOAT_EQ(c->anim->GetFloat("Speed"), 1);
    // Speed 2 for 0.5 s makes the distance of 1 expected below.
    c->speed = 2;
    h.RunFor(0.5);
    EXPECT_NEAR(c->transform().position().z - z, 1.0, 0.05);  // forward × time × speed
}

TEST_F(LivingFigureTest, ChangedWinAnimationFiresOnAllWhileTheWinSetsTheLoadedName) {
    Character* c = Walking();
    c->EquipItem(*AnimatedShirt());
    c->AddItemAnimToList();
    Animator* item = c->itemAnim.at(0).get();
    // Sets the named bool and the trigger on item and body alike but leaves winAnimName as loaded,
    // which is why AnimWin still sets "Win 0" afterwards.
    c->CharacterChangeWinAnim("Win 1");
    for (Animator* a : {item, c->anim.get()}) {
        EXPECT_TRUE(a->GetBool("Win 1"));
        EXPECT_TRUE(a->GetBool("WinTrigger"));
    }
    EXPECT_FALSE(item->GetBool("Win 0"));
    EXPECT_EQ(c->winAnimName, "Win 0");
    c->AnimWin();
    EXPECT_TRUE(item->GetBool("Win 0"));
}

TEST_F(LivingFigureTest, EndOfRoundCollectsThePlayersItemAtOnceAndABotsWhenItArrives) {
    Character* player = Walking();
    player->StartChoseItemEvent();
    EXPECT_FLOAT_EQ(player->speed, 0.15f);
    player->EquipItem(*AnimatedShirt());
    EXPECT_FLOAT_EQ(player->tempItem->GetComponent<Animator>()->speed, 0.15f);
    // The argument decides the timing: a player's item is collected within this call, a bot's only
    // once it has arrived.
    player->StopChoseItemEvent(WhatIsCharacter::Player);
    ASSERT_EQ(player->itemAnim.size(), 1u);
    EXPECT_FLOAT_EQ(player->itemAnim[0]->speed, 1);  // collected before speeds came back
    EXPECT_EQ(player->currentItem.get(), nullptr);

    Character* bot = Walking();
    bot->StartChoseItemEvent();
    // The bot wears nothing yet, so the list stays empty and the collecting is left to later
    // frames.
    bot->StopChoseItemEvent(WhatIsCharacter::Bot);
    EXPECT_TRUE(bot->itemAnim.empty());
    h.Step();
    bot->EquipItem(*AnimatedShirt());  // the bot's item arrives after the round
    h.Step();
    h.Step();
    EXPECT_EQ(bot->itemAnim.size(), 1u);
    EXPECT_EQ(bot->tempItem.get(), nullptr);
}

TEST(ScoreCountTest, AScoreOfThreeCounts123In75MillisecondsAfterTwoSeconds) {
    engine::testing::HarnessOptions options;
    // Frames of 1 ms, because the whole count lasts 75 ms and longer frames could skip a number.
    options.frameSeconds = 0.001;
    engine::testing::Harness h(options);
    h.Boot([](Scene&) {});
    GameObject* figure = GameObject::Create("Figure");
    auto* c = figure->AddComponent<Character>();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    BuildOverheadUI(*c, *canvas);
    float nameY = c->characterName->transform().localPosition.y;

    c->RenderUILastGameSession(3);
    std::vector<std::pair<std::string, double>> seen;
    const double start = Time::time;
    while (Time::time - start < 2.5) {
        h.Step();
        // Notes a text only when it changes while the panel is visible, so 0, 1, 2, 3 make four
        // entries. From "0" at 2.0 s to "3" at 2.075 s, each step takes 25 ms on average.
        if (c->uiLastGame->activeSelf() && (seen.empty() || seen.back().first != c->score->text))
            seen.emplace_back(c->score->text, Time::time - start);
    }
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].first, "0");
    EXPECT_NEAR(seen[0].second, 2.0, 0.003);
    EXPECT_EQ(seen[1].first, "1");
    EXPECT_EQ(seen[3].first, "3");
    EXPECT_NEAR(seen[3].second - seen[0].second, 0.075, 0.004);
    EXPECT_GT(c->characterName->transform().localPosition.y, nameY);  // raised over the panel
}

TEST_F(LivingFigureTest, StopMovingUpDuringTheDelayKeepsTheHeight) {
    // The run without a stop shows that 2.8 s is enough to reach height 3, so a height of 0 in the
    // other run comes from the stop and not from too short a wait.
    for (bool stop : {false, true}) {
        auto* player = MakeFigure<Player>();
        player->StartMovingUp(3);
        h.RunFor(0.3);
        if (stop) player->StopMovingUp();
        h.RunFor(2.5);
        EXPECT_NEAR(player->transform().position().y, stop ? 0.0 : 3.0, 1e-4) << stop;
    }
}

}  // namespace
