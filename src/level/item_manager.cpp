/*
 * Runs the four item cards of a choosing round, from loading their items to handing a pick to the
 * rounds. GetData must come first, since it stores the topic, cards and panel that the rest works
 * on. In a round, CallLoadItem fills the cards asynchronously, RenderItem slides the panel in, and
 * OnClickItem leads to PickCard, directly or through a rewarded ad. ResetItem then moves on the
 * round counter that CallLoadItem reads, so it has to run before the next round's items are
 * loaded.
 */
#include "level/item_manager.h"

#include <algorithm>
#include <utility>

#include "characters/item.h"
#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "level/choosing_rounds.h"
#include "level/game_play_manager.h"
#include "records/user_data.h"
#include "ui/chose_item.h"

namespace {
constexpr int kAdCard = 3;
}  // namespace

void ItemManager::GetData(const Topic& chosen,
                          const std::array<engine::Ref<engine::GameObject>, kCards>& holders,
                          engine::GameObject& panel, GamePlayManager& level,
                          std::vector<engine::Vec2> positions,
                          const std::array<engine::Ref<engine::GameObject>, kCards>& cards,
                          const std::vector<std::string>& inventory) {
    // The topic and the inventory are kept as pointers, so both must outlive their use here. Names
    // added to the inventory later are seen by later loads.
    topic = &chosen;
    uiItemsHolder = holders;
    uiItemPanel = &panel;
    // The panel must be at its out-of-sight rest position at this moment, because both slides are
    // computed from this x.
    panelRestX_ = panel.transform().localPosition.x;
    panelTaps_ = panel.GetComponent<engine::CanvasGroup>();
    if (!panelTaps_) panelTaps_ = panel.AddComponent<engine::CanvasGroup>();
    gamePlayManager = &level;
    itemPos = std::move(positions);
    uiItems = cards;
    itemIventory = &inventory;
    for (int k = 0; k < kCards; ++k) {
        engine::GameObject* holder = uiItemsHolder[static_cast<size_t>(k)].get();
        engine::Transform* card = holder ? holder->transform().parent() : nullptr;
        choseItems[static_cast<size_t>(k)] =
            card ? card->gameObject().GetComponent<ChoseItem>() : nullptr;
    }
}

int ItemManager::itemScore(int itemIndex) {
    switch (itemIndex) {
        case 0:
            return 1;
        case 1:
            return 2;
        // The upper bound is exclusive, so this draws 3 or 4 and stays below the 5 of card 3. Each
        // call draws afresh; CallLoadItem calls once per load and the item keeps that value.
        case 2:
            return engine::Random::Range(3, 5);
        case 3:
            return 5;
        default:
            return 0;
    }
}

void ItemManager::CallLoadItem() {
    if (currentChoseCount >= kChoosingRounds || !topic) return;
    if (currentChoseCount >= static_cast<int>(topic->topicItem.size())) return;
    const TopicItem& round = topic->topicItem[static_cast<size_t>(currentChoseCount)];
    whatIsItem = round.whatIsItem;
    // With fewer than four paths the remaining cards are left untouched: three paths load cards 0
    // to 2 only.
    const int count = std::min(static_cast<int>(round.itemPath.size()), kCards);
    for (int k = 0; k < count; ++k)
        LoadItem(round.itemPath[static_cast<size_t>(k)], k, itemScore(k));
}

void ItemManager::LoadItem(const std::string& address, int card, int value) {
    const auto k = static_cast<size_t>(card);
    // This child is removed before the load starts, so it is gone even if the load fails; the
    // holder's own picture changes only on success.
    if (engine::GameObject* holder = uiItemsHolder[k].get();
        holder && holder->transform().childCount() > 0)
        engine::DestroyImmediate(&holder->transform().GetChild(0)->gameObject());

    engine::Ref<ItemManager> self(this);
    engine::Assets::LoadAsync<engine::Prefab>(address).Completed(
        [self, card, value](const engine::AssetHandle<engine::Prefab>& handle) {
            // The load can finish after this component is gone, hence the Ref instead of a bare
            // this.
            if (!self) return;
            // Leaving here keeps both the card's earlier object and its picture, so a pick still
            // matches what is shown.
            if (handle.Status() != engine::AsyncStatus::Succeeded) {
                engine::LogWarning("Failed to load!");
                return;
            }
            ItemManager& m = *self;
            const auto k = static_cast<size_t>(card);
            // Named as the asset, which is also the name the owned-items list keeps.
            engine::GameObject* item = engine::Instantiate(*handle.Result());
            item->name = handle.Result()->name();
            // Ownership matters for card 3 only and is an exact match on the asset name. It
            // unlocks the card until ResetItem locks it again.
            if (card == kAdCard && m.itemIventory &&
                std::find(m.itemIventory->begin(), m.itemIventory->end(), item->name) !=
                    m.itemIventory->end()) {
                if (m.choseItems[k]) m.choseItems[k]->ControlAdsItem(false);
                m.freeThisTime = true;
            }
            // The previous round's object is done with: a pick wears a copy of it.
            if (m.itemsSpawner[k]) engine::Destroy(m.itemsSpawner[k].get());
            m.itemsSpawner[k] = item;
            item->transform().SetPosition(kHiddenItemPosition);
            // Out of sight it need not move; a pick wakes its animator (PlayerEquipItem).
            if (auto* animator = item->GetComponent<engine::Animator>())
                animator->SetEnabled(false);
            auto* component = item->GetComponent<Item>();
            if (component) component->sessionScore = value;
            engine::GameObject* holder = m.uiItemsHolder[k].get();
            auto* picture = holder ? holder->GetComponent<engine::Image>() : nullptr;
            if (picture && component) picture->sprite = component->iconImg;
        });
}

void ItemManager::RenderItem() {
    ++choseTime;
    SlidePanel(panelRestX_ - kPanelSlide, true);
}

void ItemManager::SlidePanel(float x, bool in) {
    if (!uiItemPanel) return;
    // Slides are measured from where the panel rests, and a new slide replaces one still
    // running: a round closed mid-slide (equip now) leaves the panel where it belongs.
    engine::tween::KillAll(uiItemPanel.get());
    // Taps go off at the start of either slide and come back only when a slide in completes. With
    // a rest x of 800, the panel comes in to 300 and returns to 800.
    if (panelTaps_) panelTaps_->blocksRaycasts = false;
    engine::Ref<engine::CanvasGroup> taps = panelTaps_;
    engine::tween::LocalMoveX(uiItemPanel->transform(), x, kPanelSlideSeconds)
        .OnComplete([taps, in] {
            if (taps) taps->blocksRaycasts = in;
        });
}

bool ItemManager::CardsTakeTaps() const {
    return !panelTaps_ || panelTaps_->blocksRaycasts;
}

void ItemManager::RandomItemPos() {
    if (itemPos.size() < static_cast<size_t>(kCards)) {
        engine::LogError("ItemManager: RandomItemPos: ", itemPos.size(),
                         " card positions bound, 4 needed");
        return;
    }
    // Holds the positions not yet taken, so no two cards share one. Draws of 2, 2, 0, 0 give cards
    // 0 to 3 the positions 2, 3, 0, 1.
    std::vector<int> free{0, 1, 2, 3};
    for (size_t i = 0; i < static_cast<size_t>(kCards); ++i) {
        const int at = engine::Random::Range(0, static_cast<int>(free.size()));
        const engine::Vec2 pos = itemPos[static_cast<size_t>(free[static_cast<size_t>(at)])];
        free.erase(free.begin() + at);
        // The position is already used up here, so a missing card leaves its place empty. For the
        // others only x and y change; z stays.
        if (!uiItems[i]) continue;
        engine::Vec3& local = uiItems[i]->transform().localPosition;
        local.x = pos.x;
        local.y = pos.y;
    }
}

void ItemManager::ResetItem() {
    SlidePanel(panelRestX_, false);
    ++currentChoseCount;
    if (tempChoseItem) tempChoseItem->YouAreUnSelected();
    tempChoseItem.Reset();
    if (choseItems[kAdCard]) choseItems[kAdCard]->ControlAdsItem(true);
    adConfirmShown_ = false;
    freeThisTime = false;
}

void ItemManager::OnClickItem(int index) {
    if (index < 0 || index > kAdConfirmIndex) return;
    // Without ownership, indexes 4 and 5 never pick directly; the pick waits for the ad's
    // callback.
    if (index >= kAdAreaIndex && !freeThisTime) {
        // A yes left over from a question already taken back asks for nothing.
        if (index == kAdConfirmIndex && !adConfirmShown_) return;
        // Only the ad area can raise the question. A yes gives false here, which closes the
        // question and goes on to the ad, so a second yes finds nothing to confirm.
        const bool ask = index == kAdAreaIndex && AsksBeforeAd();
        ShowAdConfirm(ask);
        if (!ask) AskForAd();
        return;
    }
    ShowAdConfirm(false);
    // The ad area of a card that is free this round picks that card like a plain tap.
    PickCard(std::min(index, kAdCard));
}

bool ItemManager::AsksBeforeAd() const {
    const UserData* profile = gamePlayManager ? gamePlayManager->userData : nullptr;
    // Without a profile the card asks, as it does for play counts up to 3; from 4 on the ad is
    // requested at once.
    return !profile || profile->playTime <= kAskBeforeAdPlays;
}

void ItemManager::ShowAdConfirm(bool shown) {
    adConfirmShown_ = shown;
    if (choseItems[kAdCard]) choseItems[kAdCard]->ShowAdConfirm(shown);
}

void ItemManager::AskForAd() {
    engine::Ref<ItemManager> self(this);
    ads->ShowRewarded(AdPlacement::ClickAdsItem, [self] {
        if (!self) return;
        engine::GameObject* item = self->itemsSpawner[kAdCard].get();
        if (!item) return;
        // The name is copied before the pick hands the object to the rounds, so the inventory
        // entry does not depend on what the pick does with it.
        const std::string name = item->name;
        self->PickCard(kAdCard);
        if (ChoosingRounds* rounds = self->Rounds()) rounds->AddItemToIventory(name);
    });
}

void ItemManager::PickCard(int card) {
    const auto k = static_cast<size_t>(card);
    engine::GameObject* object = itemsSpawner[k].get();
    // An empty slot returns before the selection is touched, so the earlier card stays selected.
    if (!object) return;
    // Deselecting comes first so that tapping the selected card again ends with it selected; the
    // pick is passed on again too.
    if (tempChoseItem) tempChoseItem->YouAreUnSelected();
    tempChoseItem = choseItems[k];
    if (tempChoseItem) tempChoseItem->YouAreSelected();
    if (ChoosingRounds* rounds = Rounds()) rounds->ClickedItem(*object, card);
}

ChoosingRounds* ItemManager::Rounds() const {
    return gamePlayManager ? gamePlayManager->rounds.get() : nullptr;
}
