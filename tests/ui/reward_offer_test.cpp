// The reward offer on the shipped layout: what it offers, that it freezes the game, and that a
// claim takes exactly what a card shows.
#include "ui/reward_offer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/str.h"
#include "engine/core/time.h"
#include "engine/core/time_holds.h"
#include "engine/testing/ui_test_tap.h"
#include "game_play_ui_test.h"

using engine::GameObject;

namespace {

struct RewardOfferTest : GamePlayUITest {
    AllModelData models;
    CustomizeData customize;

    void BeforeFirstFrame() override {
        // Four of everything, each with a picture of its own; the effects' ids differ from
        // their places in the list.
        for (int i = 0; i < 4; ++i) {
            ModelData model;
            model.modelID = i;
            model.modelUiImg = engine::Str("model_", i, ".png");
            models.modelData.push_back(model);
            customize.winItems.push_back({i, "", engine::Str("win_", i, ".png")});
            customize.walkItems.push_back({i, "", engine::Str("walk_", i, ".png")});
            EffectItem effect;
            effect.effectID = 3 - i;
            effect.effectType = static_cast<EffectType>(i % 3);
            effect.effectImg = engine::Str("effect_", i, ".png");
            customize.effectItems.push_back(effect);
        }
        OwnEverything();
    }

    void OwnEverything() {
        for (auto* owned :
             {&profile.activeModel, &profile.activeEffectBody, &profile.activeEffectBlink,
              &profile.activeEffectFoot, &profile.winAnimState, &profile.walkAnimState})
            std::fill(owned->begin(), owned->end(), 1);
    }

    std::string PictureOf(GameObject& card) {
        return card.transform()
            .GetChild(0)
            ->GetChild(0)
            ->gameObject()
            .GetComponent<engine::Image>()
            ->sprite;
    }
    // The offer's cards on show, in order.
    std::vector<GameObject*> ShownCards() {
        std::vector<GameObject*> cards;
        for (engine::Transform* child : Node("RewardOffer/Cards").transform().children()) {
            if (child->gameObject().activeInHierarchy()) cards.push_back(&child->gameObject());
        }
        return cards;
    }
};

TEST_F(RewardOfferTest, AnOfferWithNothingLeftShowsNoCardAndStillFreezesTheGame) {
    // A first offer shows a card of each kind; once all is owned none of them stays up.
    profile.activeModel[2] = 0;
    profile.activeEffectFoot[1] = 0;  // effect 2 of the list
    profile.walkAnimState[3] = 0;
    ui.rewardOffer->LoadRewardItem(profile, models, customize, false);
    ASSERT_EQ(ShownCards().size(), 3u);
    EXPECT_EQ(TextAt("RewardOffer/Cards/Anim/Label"), "Walking");
    OwnEverything();
    for (bool winAnim : {false, true}) {
        SCOPED_TRACE(winAnim ? "win animations" : "model, effect and walk");
        engine::Time::timeScale = 1;
        ui.rewardOffer->LoadRewardItem(profile, models, customize, winAnim);
        EXPECT_TRUE(Shown("RewardOffer"));
        EXPECT_TRUE(ShownCards().empty());
        EXPECT_EQ(engine::Time::timeScale, 0);
    }
    ASSERT_TRUE(engine::TapNode(Node("RewardOffer/CloseButton"), h));
    EXPECT_EQ(engine::Time::timeScale, 1);
    EXPECT_FALSE(Shown("RewardOffer"));
    EXPECT_TRUE(level->calls.empty());
}

TEST_F(RewardOfferTest, AClaimTakesExactlyTheItemItsCardShows) {
    // Every kind has unowned entries to draw from; each claim, over a few draws, must name the
    // one pictured.
    for (int i : {0, 2, 3}) {
        profile.activeModel[size_t(i)] = 0;
        profile.walkAnimState[size_t(i)] = 0;
    }
    profile.activeEffectBody[3] = 0;   // list entry 0
    profile.activeEffectBlink[2] = 0;  // list entry 1
    profile.activeEffectFoot[1] = 0;   // list entry 2
    for (int draw = 0; draw < 4; ++draw) {
        SCOPED_TRACE(draw);
        struct Card {
            const char* path;
            int item;
        };
        for (Card card : {Card{"RewardOffer/Cards/Model", 0}, Card{"RewardOffer/Cards/Effect", 1},
                          Card{"RewardOffer/Cards/Anim", 2}}) {
            SCOPED_TRACE(card.path);
            level->calls.clear();
            ui.rewardOffer->LoadRewardItem(profile, models, customize, false);
            const std::string picture = PictureOf(Node(card.path));
            ASSERT_TRUE(engine::TapNode(Node(std::string(card.path) + "/ClaimButton"), h));
            ASSERT_EQ(level->calls.size(), 1u);
            std::string expected;
            for (int i = 0; i < 4; ++i) {
                const EffectItem& e = customize.effectItems[size_t(i)];
                if (card.item == 0 && picture == models.modelData[size_t(i)].modelUiImg)
                    expected = engine::Str("UICallClaimWinReward 0 ", i, " 0 1");
                if (card.item == 1 && picture == e.effectImg)
                    expected = engine::Str("UICallClaimWinReward 1 ", e.effectID, " ",
                                           static_cast<int>(e.effectType), " 1");
                if (card.item == 2 && picture == customize.walkItems[size_t(i)].walkItemImg)
                    expected = engine::Str("UICallClaimWinReward 2 ", i, " 0 1");
            }
            EXPECT_EQ(level->calls[0], expected) << picture;
            EXPECT_FALSE(Shown("RewardOffer"));
        }
    }
}

TEST_F(RewardOfferTest, TwoUnownedWinAnimationsMakeTwoCardsThatClaimTheirOwn) {
    profile.winAnimState[1] = 0;
    profile.winAnimState[3] = 0;
    ui.rewardOffer->LoadRewardItem(profile, models, customize, true);
    EXPECT_EQ(engine::Time::timeScale, 0);
    std::vector<GameObject*> cards = ShownCards();
    ASSERT_EQ(cards.size(), 2u);
    std::set<std::string> pictures;
    for (GameObject* card : cards) {
        EXPECT_EQ(card->transform().GetChild(2)->gameObject().GetComponent<engine::Text>()->text,
                  "Winning");
        pictures.insert(PictureOf(*card));
    }
    EXPECT_EQ(pictures, (std::set<std::string>{"win_1.png", "win_3.png"}));
    const std::string claimed = PictureOf(*cards[1]);
    h.Step();
    sounds.clear();
    ASSERT_TRUE(engine::TapNode(cards[1]->transform().GetChild(3)->gameObject(), h));
    EXPECT_EQ(level->calls,
              std::vector<std::string>{
                  engine::Str("UICallClaimWinReward 2 ", claimed == "win_1.png" ? 1 : 3, " 0 0")});
    EXPECT_FALSE(Shown("RewardOffer"));
    // Closed by its card, the offer gives the clock back.
    EXPECT_FALSE(engine::TimeHolds::IsAnyHeld());
    EXPECT_EQ(engine::Time::timeScale, 1);
    // The copied button clicks like the others.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), ClipName::ButtonClick), 1);
    // A later offer brings no stale cards back.
    ui.rewardOffer->LoadRewardItem(profile, models, customize, false);
    h.Step();
    EXPECT_TRUE(ShownCards().empty());
}

}  // namespace
