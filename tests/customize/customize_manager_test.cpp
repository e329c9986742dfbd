// The wardrobe's rules on the scene the game builds: the paid draw (its price, the strict
// balance test, the empty pool, a second request while one runs), what a draw leaves on the
// cards and the button, unlocks by rewarded ad, effects selected, removed and previewed, the walk
// stops that are never cancelled, and the visit events.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "characters/character.h"
#include "customize_test_support.h"
#include "engine/anim/anim.h"
#include "engine/testing/ui_test_tap.h"
#include "records/catalogue_loader.h"
#include "records/game_events.h"

namespace {

// Each row gets a fresh profile and a newly opened scene, so no balance or count carries over from
// the row before. The price is 500 times randomBuyCount: at count 2 it is 1000, so 1000 rubies are
// refused, while 1000.5 pass and leave 0.5.
TEST_F(CustomizeTest, TheDrawNeedsMoreThanItsPriceAndEachDrawCostsFiveHundredMore) {
    struct Case {
        float rubies;
        // The fixture's new profile holds 1 here, not 0, which is why the first draw costs 500
        // rather than nothing.
        int randomBuyCount;  // the draws bought before
        bool draws;
        float left;
    };
    const Case cases[] = {
        {500, 1, false, 500},    // a balance equal to the price is not enough
        {501, 1, true, 1},       // the first draw costs 500
        {1000, 2, false, 1000},  // the second costs 1000
        {1000.5f, 2, true, 0.5f}, {1600, 3, true, 100},  // the third 1500
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rubies);
        profile = UserData{};
        profile.currentRuby = c.rubies;
        profile.randomBuyCount = c.randomBuyCount;
        Open();
        EXPECT_EQ(manager->RandomPrice(), 500 * c.randomBuyCount);
        // Counted after Open(), so that a save made while the scene opens cannot be mistaken for
        // one made by the draw.
        const int saves = flow->saves;
        manager->RandomBuyModel();
        FinishDraw();
        EXPECT_FLOAT_EQ(profile.currentRuby, c.left);
        EXPECT_EQ(profile.randomBuyCount, c.randomBuyCount + (c.draws ? 1 : 0));
        if (!c.draws) {
            EXPECT_EQ(flow->saves, saves) << "a refused draw changes nothing";
        }
        // The label shows the price of the next draw. After the paid row at count 1 the count is 2
        // and the label reads 1000; after a refused row it keeps the old price.
        EXPECT_EQ(TextAt(std::string(kDrawBar) + "RandomBuyButton/Price"),
                  engine::Str(500 * profile.randomBuyCount));
    }
}

// 501 is the lowest whole balance that passes the strict test at 500. It leaves 1 ruby in the
// header, and the price moves on to 500 * 2 = 1000.
TEST_F(CustomizeTest, ADrawUnlocksOneModelMakesItCurrentAndLeavesThePool) {
    profile.currentRuby = 501;
    Open();
    // Kept as a number because the manager's list shrinks by one during the draw, and the checks
    // below compare it with pool - 1.
    const int pool = RubyModels();
    ASSERT_EQ(int(manager->rubyModelList.size()), pool);
    EXPECT_EQ(TextAt(std::string(kDrawBar) + "Odds"),
              engine::Str("1 of ", pool, " models, each equally likely"));
    ModelUiItem* before = ModelCard(profile.currentModel);
    ASSERT_TRUE(before->IsSelectedShown());

    manager->RandomBuyModel();
    // The winner is already fixed when RandomBuyModel() returns; the highlight is a show on top of
    // that. The raw pointer is held so the same card can be recognised after it has left the pool.
    ModelUiItem* drawn = manager->rubyModelToUnlock.get();
    ASSERT_NE(drawn, nullptr);
    // While the highlight runs, at most one card of the pool shows it, and nothing is unlocked.
    while (manager->IsDrawing()) {
        int lit = 0;
        for (const auto& card : manager->rubyModelList)
            lit += card->IsSelectedShown();
        // No lit card is accepted as well as one, but two would mean that the highlight moved on
        // without clearing the card it left.
        ASSERT_LE(lit, 1);
        // The profile owns the model from the payment on, while the card stays locked for the
        // show. The lock is checked just until checkRandomDone is set, which leaves room for the
        // card to open before IsDrawing() turns false.
        if (!manager->checkRandomDone) {
            EXPECT_TRUE(drawn->locked());
        }
        h.Step();
    }
    const int id = drawn->modelData.modelID;
    EXPECT_EQ(profile.currentModel, id);
    EXPECT_EQ(profile.activeModel[size_t(id)], 1);
    EXPECT_TRUE(drawn->IsSelectedShown());
    EXPECT_FALSE(drawn->locked());
    EXPECT_FALSE(before->IsSelectedShown()) << "the old model's card lets go of its marks";
    EXPECT_EQ(manager->tempSelectedItem.get(), drawn);
    EXPECT_EQ(int(manager->rubyModelList.size()), pool - 1);
    // The size check alone would also pass if a wrong card had been dropped, so the drawn card is
    // looked for by its address too.
    EXPECT_EQ(std::count_if(manager->rubyModelList.begin(), manager->rubyModelList.end(),
                            [drawn](const auto& c) { return c.get() == drawn; }),
              0);
    // The highlight is off every other card of the pool.
    for (const auto& card : manager->rubyModelList)
        EXPECT_FALSE(card->IsSelectedShown());
    EXPECT_TRUE(Node(std::string(kDrawBar) + "RandomBuyButton").activeSelf());
    EXPECT_EQ(TextAt(std::string(kDrawBar) + "RandomBuyButton/Price"), "1000");
    EXPECT_EQ(TextAt(std::string(kDrawBar) + "Odds"),
              engine::Str("1 of ", pool - 1, " models, each equally likely"));
    EXPECT_EQ(TextAt("Header/Ruby/Text"), "1");
    // The prize shows beside the figure for a while.
    EXPECT_TRUE(Node("Stage/DrawReveal").activeSelf());
    EXPECT_EQ(TextAt("Stage/DrawReveal/Name"), drawn->modelData.modelName);
    // The extra 0.1 s puts the check clearly past the end of the reveal time instead of right on
    // its edge.
    h.RunFor(CustomizeUiManager::kRevealSeconds + 0.1);
    EXPECT_FALSE(Node("Stage/DrawReveal").activeSelf());
}

// Payment and show are separate: the charge, the ownership and the new count are in the profile as
// soon as RandomBuyModel() returns, and wearing the model waits for the reveal. A change that
// moves the first three to the end of the show would lose a paid model when the player leaves
// early.
TEST_F(CustomizeTest, ADrawIsThePlayersFromTheMomentItIsPaid) {
    profile.currentRuby = 800;
    Open();
    const int saves = flow->saves;
    manager->RandomBuyModel();
    ASSERT_TRUE(manager->IsDrawing());
    const int id = manager->rubyModelToUnlock->modelData.modelID;
    // One save holds the whole purchase: a player who leaves during the show loses nothing.
    EXPECT_EQ(flow->saves, saves + 1);
    // 800 - 500 = 300, taken before a single frame of the show has run.
    EXPECT_FLOAT_EQ(profile.currentRuby, 300);
    EXPECT_EQ(profile.activeModel[size_t(id)], 1);
    EXPECT_EQ(profile.randomBuyCount, 2);
    EXPECT_EQ(profile.currentModel, 0) << "worn once the show reveals it";
    // Half a second falls well inside the 1.6 s show, so the tap on Home leaves in the middle of
    // the draw.
    h.RunFor(0.5);
    ASSERT_TRUE(engine::TapNode(Node("Header/HomeButton"), h));
    EXPECT_EQ(flow->scenes, std::vector<int>{kGamePlayScene});
    EXPECT_EQ(profile.activeModel[size_t(id)], 1);
}

TEST_F(CustomizeTest, TheDrawShowsFifteenHighlightsOverOnePointSixSeconds) {
    profile.currentRuby = 5000;
    Open();
    manager->RandomBuyModel();
    // The 15 highlight steps come 0.1 s apart; the unlock comes one step after the last.
    int changes = 0;
    ModelUiItem* lit = nullptr;
    double unlockedAt = -1;
    const double start = h.clock().now();
    // The 3 s limit keeps a draw that never ends from hanging the run: unlockedAt would stay at -1
    // and fail the check on 1.6.
    while (manager->IsDrawing() && h.clock().now() - start < 3) {
        h.Step();
        ModelUiItem* now = nullptr;
        for (const auto& card : manager->rubyModelList)
            if (card->IsSelectedShown()) now = card.get();
        // A change is counted when the lit card differs from the one seen in the previous frame. A
        // highlight that picks the same card twice in a row may count once, so the test accepts 1
        // to 15 changes instead of exactly 15.
        if (now && now != lit) ++changes;
        // The panel beside the figure shows the model the highlight is on.
        if (now) {
            EXPECT_EQ(TextAt("Stage/DrawReveal/Title"), "DRAWING...");
            EXPECT_EQ(TextAt("Stage/DrawReveal/Name"), now->modelData.modelName);
        }
        lit = now;
        // Read right after the step that ended the draw, so the measured time is late by at most
        // about one frame, which the 0.05 tolerance is there to absorb.
        if (!manager->IsDrawing()) unlockedAt = h.clock().now() - start;
    }
    EXPECT_GE(changes, 1);
    EXPECT_LE(changes, 15);
    EXPECT_NEAR(unlockedAt, 1.6, 0.05);
    EXPECT_EQ(TextAt("Stage/DrawReveal/Title"), "NEW LOOK!");
}

// The second request comes both through the button and by a direct call, so the refusal has to be
// in RandomBuyModel() itself and cannot rest on the button being hidden.
TEST_F(CustomizeTest, ASecondDrawRequestWhileOneRunsIsIgnored) {
    profile.currentRuby = 5000;
    Open();
    manager->RandomBuyModel();
    h.Step();
    // Either outcome is fine here: the tap lands on the button, or the button is out of the
    // hierarchy while the draw runs.
    ASSERT_TRUE(engine::TapNode(Node(std::string(kDrawBar) + "RandomBuyButton"), h) ||
                !Node(std::string(kDrawBar) + "RandomBuyButton").activeInHierarchy());
    manager->RandomBuyModel();
    FinishDraw();
    // One draw leaves 5000 - 500 = 4500. A second one let through would cost 1000 more and leave
    // 3500.
    EXPECT_FLOAT_EQ(profile.currentRuby, 4500);
    EXPECT_EQ(profile.randomBuyCount, 2);
    // RubyModels() still gives the full count after the draw, so the pool is one short of it.
    EXPECT_EQ(int(manager->rubyModelList.size()), RubyModels() - 1);
}

TEST_F(CustomizeTest, WithNoLockedRubyModelTheDrawIsHiddenAndChargesNothing) {
    // Far above the first price of 500, so the refusal can come from the empty pool and not from
    // the balance.
    profile.currentRuby = 100000;
    // The models are marked as owned before Open(), because the manager fills its pool from the
    // profile when the scene opens.
    for (const ModelData& m : LoadAllModelData().modelData)
        if (m.modelType == ModelType::Ruby) profile.activeModel[size_t(m.modelID)] = 1;
    Open();
    EXPECT_TRUE(manager->rubyModelList.empty());
    EXPECT_FALSE(Node(std::string(kDrawBar) + "RandomBuyButton").activeSelf());
    EXPECT_EQ(TextAt(std::string(kDrawBar) + "Odds"), "Every model is yours!");
    const int saves = flow->saves;
    manager->RandomBuyModel();
    // Longer than the 1.6 s of a real draw, so a charge or save that came at the end of a show
    // would be caught as well.
    h.RunFor(2);
    EXPECT_FLOAT_EQ(profile.currentRuby, 100000);
    EXPECT_EQ(profile.randomBuyCount, 1);
    EXPECT_EQ(flow->saves, saves);
}

TEST_F(CustomizeTest, CardsShowTheirLocksAndTheirWayToBeUnlocked) {
    // Owning Body effect 1 gives the effect loop below one unlocked card to set against the locked
    // ones.
    profile.activeEffectBody[1] = 1;
    Open();
    struct Case {
        ModelType type;
        bool lock, adButton;
    };
    // A locked Free model shows no lock; Ruby shows the lock only; Ads the lock and the ad.
    for (Case c : {Case{ModelType::Free, false, false}, Case{ModelType::Ruby, true, false},
                   Case{ModelType::Ads, true, true}}) {
        SCOPED_TRACE(int(c.type));
        const ModelData& model = FirstModel(c.type);
        // Cleared for all three types so that each case is about a model that is not owned; a new
        // profile owns some Free models from the start.
        profile.activeModel[size_t(model.modelID)] = 0;
        ModelUiItem* card = ModelCard(model.modelID);
        // A fresh fill of the card, as the list builds it, on a locked model.
        card->SpawnEvent(model, true, false, *manager, model.modelUiImg);
        EXPECT_EQ(card->imgLock->activeSelf(), c.lock);
        EXPECT_EQ(card->btnUnlockAds->activeSelf(), c.adButton);
    }
    // Effects: earned elsewhere names where; an unlocked one shows neither lock nor label.
    for (const EffectItem& item : manager->customizeData->effectItems) {
        // Ownership was set for Body effects, so the owned test on ID 1 below would be wrong for
        // the other types, which have their own arrays.
        if (item.effectType != EffectType::Body) continue;
        SCOPED_TRACE(item.effectID);
        EffectUiManager* card = EffectCard(item.effectType, item.effectID);
        const bool owned = item.effectID == 1;
        EXPECT_EQ(card->uiLock->activeSelf(), !owned);
        // A locked effect has one way to be unlocked: an empty claimFrom brings up the ad button,
        // and a filled one brings up the label naming the place. The two never show together.
        EXPECT_EQ(card->btnUnlock->activeSelf(), !owned && item.claimFrom.empty());
        EXPECT_EQ(card->addressTmp->gameObject().activeSelf(), !owned && !item.claimFrom.empty());
        if (!owned && !item.claimFrom.empty()) {
            EXPECT_EQ(card->addressTmp->text, "unlock by " + item.claimFrom);
        }
    }
}

TEST_F(CustomizeTest, ALockedCardTakesTapsOnlyToPreview) {
    Open();
    const ModelData& model = FirstModel(ModelType::Ruby);
    ModelUiItem* card = ModelCard(model.modelID);
    // The Ruby cards sit under the Draw sub-tab, which has to be open before a tap can reach them.
    ASSERT_TRUE(engine::TapNode(Node("Panel/Pages/ModelsPage/SubTabs/Draw"), h));
    const int saves = flow->saves;
    // A finger on the card lands on its lock overlay.
    engine::TapNode(card->gameObject(), h);
    EXPECT_EQ(profile.currentModel, 0) << "a locked model cannot be chosen";
    EXPECT_EQ(flow->saves, saves);
    EXPECT_TRUE(card->IsPreviewShown()) << "the tap previews it";
    // The manager keeps hold of the previewed card, apart from the selected one in
    // tempSelectedItem, so a preview leaves the worn model's record alone.
    EXPECT_EQ(manager->tempDemoItem.get(), card);
}

TEST_F(CustomizeTest, AFreeModelTappedBecomesThePlayersAndIsWorn) {
    // The catalogue's Free models past the first three are not owned in a new profile; their
    // cards show no lock, and the one worn must be owned.
    const ModelData* spare = nullptr;
    Open();
    // The scan runs after Open() because it reads the manager's own catalogue, and spare then
    // points into it. The last match wins; any unowned Free model would do.
    for (const ModelData& m : manager->allModelData->modelData)
        if (m.modelType == ModelType::Free && profile.activeModel[size_t(m.modelID)] == 0)
            spare = &m;
    ASSERT_NE(spare, nullptr);
    ModelUiItem* card = ModelCard(spare->modelID);
    // The card looks open although the profile entry is still 0. Tapping it must therefore also
    // write the ownership, or the player would wear a model the profile does not list as owned.
    EXPECT_FALSE(card->locked());
    ASSERT_TRUE(engine::TapNode(card->gameObject(), h));
    EXPECT_EQ(profile.currentModel, spare->modelID);
    EXPECT_EQ(profile.activeModel[size_t(spare->modelID)], 1);
    EXPECT_TRUE(card->IsSelectedShown());
}

// The draw price grows with randomBuyCount, so an ad unlock must leave that count at 1. If it
// raised the count, watching an ad would push the next draw from 500 to 1000.
TEST_F(CustomizeTest, AnAdUnlocksAModelWithoutRaisingTheDrawPrice) {
    profile.currentRuby = 600;
    Open();
    const ModelData& model = FirstModel(ModelType::Ads);
    ModelUiItem* card = ModelCard(model.modelID);
    ASSERT_TRUE(engine::TapNode(Node("Panel/Pages/ModelsPage/SubTabs/Video"), h));
    ASSERT_TRUE(engine::TapNode(*card->btnUnlockAds, h));
    // The ad service receives the placement name at the tap, but the unlock waits in the reward
    // callback until Reward() is called.
    ASSERT_EQ(ads.rewarded, std::vector<std::string>{"Unlock Model By Ads"});
    EXPECT_EQ(profile.activeModel[size_t(model.modelID)], 0) << "nothing before the reward";
    ads.Reward();
    EXPECT_EQ(profile.activeModel[size_t(model.modelID)], 1);
    EXPECT_EQ(profile.currentModel, model.modelID);
    EXPECT_EQ(profile.randomBuyCount, 1);
    EXPECT_EQ(manager->RandomPrice(), 500);
    EXPECT_TRUE(card->IsSelectedShown());
    EXPECT_FALSE(card->locked());
    EXPECT_FALSE(card->btnUnlockAds->activeSelf());
    EXPECT_EQ(
        Events("customize_ads_unlock"),
        std::vector<std::string>{engine::Str("customize_ads_unlock item=Model ", model.modelID)});
}

TEST_F(CustomizeTest, AnimationsAndEffectsUnlockByAdUnderTheirPlacements) {
    Open();
    // Declared before the subscription, whose lambda refers to it, so it is destroyed after the
    // subscription.
    std::vector<std::pair<GrantedKind, int>> granted;
    game_events::Subscription onGranted = game_events::Subscribe<ItemGranted>(
        [&granted](const ItemGranted& e) { granted.emplace_back(e.kind, e.id); });
    AnimUiItem* walk = AnimCard(AnimType::Walk, 3);
    AnimUiItem* win = AnimCard(AnimType::Win, 2);
    const EffectItem* effect = nullptr;
    // Effects with a claimFrom are earned elsewhere and show no ad button, so a Foot effect
    // without one is needed.
    for (const EffectItem& e : manager->customizeData->effectItems)
        if (e.effectType == EffectType::Foot && e.claimFrom.empty()) effect = &e;
    ASSERT_NE(effect, nullptr);
    EffectUiManager* effectCard = EffectCard(EffectType::Foot, effect->effectID);

    // The handlers are called directly, which spares opening three different pages. Each request
    // is rewarded before the next is made, because the fake ad service has a single pendingReward.
    walk->OnClickUnlockAnim();
    ads.Reward();
    win->OnClickUnlockAnim();
    ads.Reward();
    effectCard->OnClickUnlockItem();
    ads.Reward();
    EXPECT_EQ(ads.rewarded, (std::vector<std::string>{"Unlock Walk Anim", "Unlock Win Anim",
                                                      "Unlock Effect By Ads"}));
    EXPECT_EQ(profile.walkAnimState[3], 1);
    EXPECT_EQ(profile.currentWalkAnim, 3);
    EXPECT_EQ(profile.winAnimState[2], 1);
    EXPECT_EQ(profile.currentWinAnim, 2);
    EXPECT_EQ(profile.activeEffectFoot[size_t(effect->effectID)], 1);
    EXPECT_EQ(profile.currentEffectFoot, effect->effectID);
    EXPECT_EQ(profile.randomBuyCount, 1);
    // Compared as a sequence: there must be exactly one grant per reward, in the order the rewards
    // came.
    EXPECT_EQ(granted,
              (std::vector<std::pair<GrantedKind, int>>{{GrantedKind::WalkAnim, 3},
                                                        {GrantedKind::WinAnim, 2},
                                                        {GrantedKind::Effect, effect->effectID}}));
    EXPECT_TRUE(walk->IsSelectedShown() && !walk->locked());
    // Choosing walk 3 has to take the mark off walk 0, which a new profile wears.
    EXPECT_FALSE(AnimCard(AnimType::Walk, 0)->IsSelectedShown());
    EXPECT_TRUE(effectCard->IsSelectedShown() && effectCard->select_ && !effectCard->locked());
    // Walks and wins share the event name that models use, while effects log ads_unlock_effect
    // with a parameter of their own.
    EXPECT_EQ(Events("customize_ads_unlock"),
              (std::vector<std::string>{"customize_ads_unlock item=Walk 3",
                                        "customize_ads_unlock item=Win 2"}));
    EXPECT_EQ(Events("ads_unlock_effect"),
              std::vector<std::string>{
                  engine::Str("ads_unlock_effect effect_item=Effect Foot ", effect->effectID)});
}

TEST_F(CustomizeTest, AnAdNotEarnedUnlocksNothing) {
    Open();
    const ModelData& model = FirstModel(ModelType::Ads);
    ModelUiItem* card = ModelCard(model.modelID);
    card->OnClickUnLockModelByAds();
    // Dropping the callback is all that happens on an unearned ad. The card gets no word of it, so
    // the request itself must not have changed any state beforehand.
    ads.pendingReward = {};  // closed before the end
    h.Step();
    EXPECT_EQ(profile.activeModel[size_t(model.modelID)], 0);
    EXPECT_TRUE(card->locked());
    EXPECT_EQ(profile.currentModel, 0);
}

TEST_F(CustomizeTest, TappingTheCurrentEffectRemovesItAndTappingAgainBringsItBack) {
    profile.activeEffectBody[2] = 1;
    profile.currentEffectBody = 2;
    Open();
    EffectUiManager* card = EffectCard(EffectType::Body, 2);
    ASSERT_TRUE(card->IsSelectedShown());
    ASSERT_TRUE(engine::TapNode(Node("Panel/TabBar/Effects"), h));
    // The effect objects are not expected under their holder at once, so the test lets 0.2 s pass
    // before it counts them.
    h.RunFor(0.2);
    ASSERT_GT(manager->player->bodeEffectHolder->transform().childCount(), 0);

    int saves = flow->saves;
    ASSERT_TRUE(engine::TapNode(card->gameObject(), h));
    // -1 stands for no effect, since 0 is a valid effect ID.
    EXPECT_EQ(profile.currentEffectBody, -1);
    // Raising the local count inside the check demands exactly one save per tap, for the removal
    // here and for the return below.
    EXPECT_EQ(flow->saves, ++saves);
    EXPECT_FALSE(card->IsSelectedShown() || card->IsPreviewShown());
    EXPECT_EQ(manager->player->bodeEffectHolder->transform().childCount(), 0);

    ASSERT_TRUE(engine::TapNode(card->gameObject(), h));
    EXPECT_EQ(profile.currentEffectBody, 2);
    EXPECT_EQ(flow->saves, ++saves);
    EXPECT_TRUE(card->IsSelectedShown());
    h.RunFor(0.2);
    EXPECT_GT(manager->player->bodeEffectHolder->transform().childCount(), 0);
}

TEST_F(CustomizeTest, SelectingAnEffectOfEachTypeEndsThatTypesPreview) {
    // With every effect owned, OnClick() selects the card instead of being stopped by a lock.
    for (auto* owned :
         {&profile.activeEffectBody, &profile.activeEffectBlink, &profile.activeEffectFoot})
        std::fill(owned->begin(), owned->end(), 1);
    Open();
    for (EffectType type : {EffectType::Body, EffectType::Blink, EffectType::Foot}) {
        SCOPED_TRACE(int(type));
        std::vector<EffectUiManager*> cards;
        for (const EffectItem& e : manager->customizeData->effectItems)
            if (e.effectType == type) cards.push_back(EffectCard(type, e.effectID));
        // Two cards of a type are needed: one to preview, another to select.
        ASSERT_GE(cards.size(), 2u);
        cards[0]->OnClickViewDemo();
        EXPECT_TRUE(cards[0]->IsPreviewShown());
        cards[1]->OnClick();
        EXPECT_TRUE(cards[1]->IsSelectedShown());
        EXPECT_FALSE(cards[0]->IsPreviewShown()) << "the preview card lets go of its mark";
        // The preview and selection slots are arrays indexed by EffectType, so selecting a Body
        // effect has to clear the Body slot and no other type's.
        EXPECT_EQ(manager->tempDemoItemEffect[size_t(type)].get(), nullptr);
        EXPECT_EQ(manager->tempItemEffect[size_t(type)].get(), cards[1]);
    }
    EXPECT_NE(profile.currentEffectFoot, -1);
}

TEST_F(CustomizeTest, PreviewingAnEffectTwiceLeavesNoneOfItsTypeAndTheSavedOneAsItWas) {
    profile.activeEffectBlink[0] = 1;
    profile.currentEffectBlink = 0;
    Open();
    h.RunFor(0.2);
    int blinkId = -1;
    // Effect 0 is the saved one, so the preview uses another ID to tell the two apart.
    for (const EffectItem& e : manager->customizeData->effectItems)
        if (e.effectType == EffectType::Blink && e.effectID != 0) blinkId = e.effectID;
    EffectUiManager* card = EffectCard(EffectType::Blink, blinkId);
    const int saves = flow->saves;
    card->OnClickViewDemo();
    EXPECT_TRUE(card->IsPreviewShown());
    h.RunFor(0.2);
    EXPECT_GT(manager->player->blinkEffectHolder->transform().childCount(), 0);
    card->OnClickViewDemo();
    h.RunFor(0.2);
    // The second click leaves the figure bare: the saved effect 0 does not come back on it,
    // although the profile still names it.
    EXPECT_EQ(manager->player->blinkEffectHolder->transform().childCount(), 0);
    EXPECT_FALSE(card->IsPreviewShown());
    EXPECT_EQ(profile.currentEffectBlink, 0);
    EXPECT_EQ(flow->saves, saves) << "a preview saves nothing";
}

// Every walk request sets Speed to 0.5 and plans its own stop 2 s later. With requests at 0 s and
// 1 s, the first stop lands at 2 s and cuts the second walk after about one second.
TEST_F(CustomizeTest, ASecondWalkWithinTwoSecondsIsCutByTheFirstOnesStop) {
    Open();
    engine::Animator& anim = *manager->player->anim;
    manager->PlayWalkAnim();
    EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 0.5f);
    h.RunFor(1.0);
    manager->PlayWalkAnim();
    EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 0.5f);
    h.RunFor(1.05);  // the first request's stop, 2 s after it
    EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 0) << "the first stop is not cancelled";
    AnimUiItem* walk = AnimCard(AnimType::Walk, 0);
    manager->ChangeWalkAnim(0, *walk);
    EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 0.5f);
    // The third walk starts at 2.05 s, so its own stop is due at 4.05 s and the clock reaches 4.1
    // s. The second request's stop, due at 3 s, also falls within this wait.
    h.RunFor(2.05);
    EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 0);
}

TEST_F(CustomizeTest, AWinIsChosenPreviewedAndReplayed) {
    profile.winAnimState[4] = 1;
    Open();
    engine::Animator& anim = *manager->player->anim;
    AnimUiItem* four = AnimCard(AnimType::Win, 4);
    AnimUiItem* first = AnimCard(AnimType::Win, 0);
    four->OnClickViewDemo();
    EXPECT_EQ(anim.GetCurrentStateName(), "Win 4");
    EXPECT_TRUE(four->IsPreviewShown());
    EXPECT_EQ(profile.currentWinAnim, 0) << "a preview saves nothing";
    four->OnClickChangeAnim();
    EXPECT_EQ(profile.currentWinAnim, 4);
    EXPECT_TRUE(four->IsSelectedShown());
    EXPECT_FALSE(first->IsSelectedShown());
    h.RunFor(3);
    // PlayWinAnim() takes no ID, so playing Win 4 shows that it uses the choice just saved.
    manager->PlayWinAnim();
    EXPECT_EQ(anim.GetCurrentStateName(), "Win 4");
}

// The flag lives in the profile, which both Open() calls share, so the second visit logs just
// visit_customize. The event log also runs on across the two, giving totals of 1 and 2.
TEST_F(CustomizeTest, TheFirstVisitIsLoggedOnceAndEveryVisitAlways) {
    Open();
    EXPECT_TRUE(profile.visitCustomizeFirstTime);
    EXPECT_EQ(Events("visit_customize_first_time").size(), 1u);
    EXPECT_EQ(Events("visit_customize").size(), 1u);
    // A later visit: the scene again, on the same profile.
    Open();
    EXPECT_EQ(Events("visit_customize_first_time").size(), 1u);
    EXPECT_EQ(Events("visit_customize").size(), 2u);
}

TEST_F(CustomizeTest, HomeGoesBackToTheGamePlaySceneThroughTheFlow) {
    Open();
    h.RunFor(2.5);  // the loading cover is gone
    ASSERT_TRUE(engine::TapNode(Node("Header/HomeButton"), h));
    EXPECT_EQ(flow->scenes, std::vector<int>{kGamePlayScene});
}

}  // namespace
