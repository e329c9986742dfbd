/*
 * Turns the saved profile and the catalogues into cards, and card taps into changes of the
 * displayed figure and the profile. GetData has to come first, then StartShowData, which dresses
 * the figure and builds the lists. Previews change the figure and leave the profile alone, while
 * selections also write the profile and save it. The temp references remember which card is
 * selected and which is previewed, so that a new choice can switch the old card off. The random
 * draw runs as two routines that meet through checkRandomDone, while drawing_ keeps a second draw
 * out.
 */
#include "customize/customize_manager.h"

#include <algorithm>

#include "characters/character.h"
#include "customize/customize_ui_manager.h"
#include "engine/anim/anim.h"
#include "engine/core/check.h"
#include "engine/core/random.h"
#include "engine/core/str.h"
#include "engine/particles/particles.h"
#include "records/catalogue_loader.h"
#include "records/game_events.h"
#include "records/user_data.h"
#include "records/wallet.h"
#include "ui/sound_manager.h"
#include "zelk/services/ga_manager.h"

namespace {

// Entry `id` of an ownership array; out of range reads as not owned and writes nothing.
bool Owned(const std::vector<int>& states, int id) {
    // Exactly 1 counts as owned. The sign is tested before the cast because -1, the stored value
    // for "no effect", would turn into a huge index as size_t.
    return id >= 0 && size_t(id) < states.size() && states[size_t(id)] == 1;
}

void Own(std::vector<int>& states, int id) {
    if (id >= 0 && size_t(id) < states.size()) states[size_t(id)] = 1;
}

// Accepts an empty slot, so callers need no test of their own. The slot keeps its card: whoever
// ends a preview also has to reassign or clear it.
template <class Card>
void PreviewOff(engine::Ref<Card>& card) {
    if (card) card->ShowDemoOff();
}

}  // namespace

// [SECTION] Start

void CustomizeManager::GetData(UserData& data, GameFlow& manager) {
    // The qualified call matters: ReceiveData is overridden to call GetData, so an unqualified
    // call here would recurse without end.
    SceneController::ReceiveData(data, manager);
}

// Meant to run once per scene: the list builders append cards to their containers and remove none,
// so a second run would show the lists twice.
void CustomizeManager::StartShowData() {
    CATWALK_ASSERT(userData, "CustomizeManager: hand over the profile (GetData) before the start");
    UserData& u = *userData;
    if (uiManager) {
        uiManager->StartRender();
        uiManager->RenderRuby(u.currentRuby);
    }
    if (allModelData) {
        // A saved id that is not in the catalogue finds no model, and the figure then keeps the
        // look it already has.
        if (const ModelData* model = FindModel(*allModelData, u.currentModel))
            LoadPlayerModel(*model);
    }
    LoadPlayerAllEffect();
    // The routine waits by itself, so the card lists below are built without waiting for the
    // animator.
    StartRoutine(PoseWhenReady());
    RenderAllModelData();
    SpawnEffectItem();
    SpawnWinAnimItem();
    SpawnWalkAnimItem();
    if (!u.visitCustomizeFirstTime) {
        zelk::GAManager::LogEvent("visit_customize_first_time");
        // Set and saved along with the first-visit event, so later visits with this profile log
        // only the general one.
        u.visitCustomizeFirstTime = true;
        Save();
    }
    zelk::GAManager::LogEvent("visit_customize");
}

// Dresses the figure and writes nothing to the profile, which lets previews and real selections
// share it.
void CustomizeManager::LoadPlayerModel(const ModelData& model) {
    if (!player) return;
    player->CallEquipModel(model);
    // The name and its tag show over the figure once the player owns a tag.
    const bool named = userData && userData->getFirstNameTag;
    if (player->characterName) player->characterName->SetActive(named);
    if (player->characterNameTag) player->characterNameTag->SetActive(named);
    if (named) {
        player->SetCharacterName(userData->userName);
        player->SetCharacterNameTag(userData->nameTagPath);
    }
}

engine::Routine CustomizeManager::PoseWhenReady() {
    // The figure's animator loads its controller in a later frame; until then it takes no
    // parameters.
    co_await engine::WaitUntil(
        [this] { return !player || !player->anim || player->anim->controller(); });
    // The wait also ends when the figure or its animator is missing, so both are tested again
    // before use. The profile is read after the wait, so a choice made meanwhile counts: win 3 and
    // walk 2 give "Win 3" and "CatWalk 2".
    if (!player || !player->anim || !userData) co_return;
    // The figure stands on its stand in the pose it takes on the home screen.
    player->CharacterLoadAnim(engine::Str("Win ", userData->currentWinAnim), "Lose 0", "Idle 1",
                              engine::Str("CatWalk ", userData->currentWalkAnim));
}

void CustomizeManager::LoadPlayerAllEffect() {
    for (EffectType type : {EffectType::Body, EffectType::Blink, EffectType::Foot})
        LoadSingleEffect(type);
}

// Returns null when the template or the container is unbound; the list builders then skip that
// item and go on with the next.
engine::GameObject* CustomizeManager::NewCard(engine::GameObject* cardTemplate,
                                              engine::GameObject* container) {
    if (!cardTemplate || !container) return nullptr;
    // The template stays inactive and so does its fresh copy, hence the explicit activation that
    // follows.
    engine::GameObject* card = engine::Instantiate(*cardTemplate, &container->transform());
    card->SetActive(true);
    return card;
}

void CustomizeManager::RenderAllModelData() {
    // The draw pool is rebuilt from ownership below, so entries from before must not stay in it.
    rubyModelList.clear();
    if (allModelData && userData) {
        for (const ModelData& model : allModelData->modelData) {
            engine::GameObject* container =
                model.modelType == ModelType::Free   ? basicModelContainer.get()
                : model.modelType == ModelType::Ruby ? rubyModelContainer.get()
                                                     : adsModelContainer.get();
            engine::GameObject* node = NewCard(modelCardTemplate.get(), container);
            if (!node) continue;
            auto* card = node->AddComponent<ModelUiItem>();
            card->BindNodes();
            const bool locked = !Owned(userData->activeModel, model.modelID);
            const bool selected = model.modelID == userData->currentModel;
            // Remembering the card that starts out selected lets the first pick of another model
            // deselect it.
            if (selected) tempSelectedItem = card;
            card->SpawnEvent(model, locked, selected, *this, model.modelUiImg);
            card->LoadBgImg(modelImg[size_t(model.modelType)]);
            // Only Ruby models still locked can be drawn. Owned ones stay out, so a draw cannot
            // pay for a model twice.
            if (model.modelType == ModelType::Ruby && locked) rubyModelList.emplace_back(card);
        }
    }
    RenderRandomButton();
    // Reached even without a catalogue or a profile, so IsSceneReady turns true in that case as
    // well.
    loadMapDone = true;
}

void CustomizeManager::SpawnEffectItem() {
    if (!customizeData || !userData) return;
    for (const EffectItem& item : customizeData->effectItems) {
        engine::GameObject* node =
            NewCard(effectCardTemplate.get(), EffectContainer(item.effectType));
        if (!node) continue;
        auto* card = node->AddComponent<EffectUiManager>();
        card->BindNodes();
        const bool locked = !Owned(EffectOwnership(item.effectType), item.effectID);
        // A saved -1 means no effect of this type, so no card starts selected unless an item
        // carries that id.
        const bool selected = item.effectID == CurrentEffect(item.effectType);
        if (selected) tempItemEffect[size_t(item.effectType)] = card;
        card->GetItemData(item.effectID, item.effectType, item.effectImg, *this, locked, selected,
                          item.claimFrom);
    }
}

void CustomizeManager::SpawnWinAnimItem() {
    if (!customizeData || !userData) return;
    for (const WinAnimItem& item : customizeData->winItems) {
        engine::GameObject* node = NewCard(animCardTemplate.get(), winItemContainer.get());
        if (!node) continue;
        auto* card = node->AddComponent<AnimUiItem>();
        card->BindNodes();
        const bool selected = item.winItemID == userData->currentWinAnim;
        if (selected) tempWinItem = card;
        card->GetItemData(item.winItemID, item.winItemImg, item.winItemName, AnimType::Win, *this,
                          !Owned(userData->winAnimState, item.winItemID), selected);
    }
}

void CustomizeManager::SpawnWalkAnimItem() {
    if (!customizeData || !userData) return;
    for (const WalkAnimItem& item : customizeData->walkItems) {
        engine::GameObject* node = NewCard(animCardTemplate.get(), walkItemContainer.get());
        if (!node) continue;
        auto* card = node->AddComponent<AnimUiItem>();
        card->BindNodes();
        const bool selected = item.walkItemID == userData->currentWalkAnim;
        if (selected) tempWalkItem = card;
        card->GetItemData(item.walkItemID, item.walkItemImg, item.walkItemName, AnimType::Walk,
                          *this, !Owned(userData->walkAnimState, item.walkItemID), selected);
    }
}

// [SECTION] Models

void CustomizeManager::ShowChangeEffect() {
    if (changModelEffect) changModelEffect->Play();
}

// Also the last step of the ad unlock and of the draw. The other cards get calls here; the chosen
// card itself gets none.
void CustomizeManager::CallChangeUserModel(const ModelData& model, ModelUiItem& card) {
    ShowChangeEffect();
    LoadPlayerModel(model);
    // A Free model is the player's for the taking: its card shows no lock, and the model worn
    // must be one the player owns.
    if (model.modelType == ModelType::Free) Own(userData->activeModel, model.modelID);
    // Written after the ownership above and before Save, so one save carries both and a Free model
    // is never stored as worn but not owned.
    userData->currentModel = model.modelID;
    Save();
    if (tempSelectedItem && tempSelectedItem.get() != &card) tempSelectedItem->ModelUnSelected();
    tempSelectedItem = &card;
    // A real choice ends any preview. If the chosen card was the one previewed, its slot is just
    // cleared.
    if (tempDemoItem) {
        if (tempDemoItem.get() != &card) tempDemoItem->ShowDemoOff();
        tempDemoItem = nullptr;
    }
}

void CustomizeManager::CallViewDemoModel(const ModelData& model, ModelUiItem& card) {
    if (tempDemoItem.get() == &card) return;
    ShowChangeEffect();
    LoadPlayerModel(model);
    // The selected card stays in its slot, since the profile still names its model; a later
    // selection needs it there to deselect it.
    PreviewOff(tempSelectedItem);
    PreviewOff(tempDemoItem);
    tempDemoItem = &card;
}

void CustomizeManager::OpenModelByAds(const ModelData& model, ModelUiItem& card) {
    if (!ads) return;
    // The reward arrives later, when the scene or the card may be gone. The references are tested
    // in the callback for that, and the model is captured by value.
    engine::Ref<CustomizeManager> self(this);
    engine::Ref<ModelUiItem> target(&card);
    ads->ShowRewarded(AdPlacement::UnlockModelByAds, [self, target, model] {
        if (!self || !self->userData || !target) return;
        Own(self->userData->activeModel, model.modelID);
        // Ownership is saved before the event goes out. CallChangeUserModel saves again below,
        // once the model is current.
        self->Save();
        game_events::Raise(ItemGranted{GrantedKind::Model, model.modelID, {}});
        target->UnLockModel();
        self->CallChangeUserModel(model, *target);
        zelk::GAManager::LogEvent("customize_ads_unlock",
                                  {{"item", engine::Str("Model ", model.modelID)}});
    });
}

// Grows by one step with each paid draw: a count of 3 gives 1500. Without a profile it is a single
// step, 500.
int CustomizeManager::RandomPrice() const {
    return userData ? userData->randomBuyCount * kRandomPriceStep : kRandomPriceStep;
}

void CustomizeManager::RandomBuyModel() {
    if (!userData || !gameManager || drawing_) return;
    // Read before the count goes up, so this draw costs the old price. At a price of 1000, a
    // balance of 1000 is refused and 1001 is enough.
    const int price = RandomPrice();
    // A balance equal to the price is not enough.
    if (!(double(userData->currentRuby) > price) || rubyModelList.empty()) return;
    rubyModelToUnlock = rubyModelList[size_t(engine::Random::Range(0, int(rubyModelList.size())))];
    // The purchase goes on record whole, in the payment's one save: the model drawn is the
    // player's and the draw counted from the moment it is paid, so leaving the scene (or the
    // game stopping) during the show loses nothing. The show only reveals it.
    const int id = rubyModelToUnlock->modelData.modelID;
    // Both changes must come before Spend, because its save is the one that records them.
    Own(userData->activeModel, id);
    userData->randomBuyCount += 1;
    if (!gameManager->GetWallet().Spend(Currency::Ruby, price, "")) {
        // The payment failed, so the ownership and the count are taken back and no show starts.
        userData->activeModel[size_t(id)] = 0;
        userData->randomBuyCount -= 1;
        rubyModelToUnlock = nullptr;
        return;
    }
    game_events::Raise(ItemGranted{GrantedKind::Model, id, {}});
    if (uiManager) uiManager->RenderRuby(userData->currentRuby);
    // Raised before the routines start and lowered by WaitRandomDone; until then further requests
    // return at the top.
    drawing_ = true;
    StartRoutine(RandomAnimation(randomTime));
    StartRoutine(WaitRandomDone());
}

// Pure show: it never touches rubyModelToUnlock. With 15 steps there are 16 waits of 0.1 s, about
// 1.6 s in all.
engine::Routine CustomizeManager::RandomAnimation(int steps) {
    for (int n = steps; n > 0; --n) {
        co_await engine::Wait(kRandomStepSeconds);
        // The previous card goes dark before the next lights up, so at most one is highlighted.
        // Drawing the same card twice in a row turns it off and on again.
        if (tempRubyModel) tempRubyModel->RandomUnSelected();
        if (rubyModelList.empty()) break;
        tempRubyModel = rubyModelList[size_t(engine::Random::Range(0, int(rubyModelList.size())))];
        if (tempRubyModel) tempRubyModel->RandomSelected();
        if (tempRubyModel && uiManager) uiManager->ShowDrawStep(tempRubyModel->modelData);
        SoundManager::PlayOneShot(ClipName::ButtonClick);
    }
    // Gives the last highlight its full 0.1 s before it is cleared.
    co_await engine::Wait(kRandomStepSeconds);
    if (tempRubyModel) tempRubyModel->RandomUnSelected();
    // Releases WaitRandomDone, which does the unlocking.
    checkRandomDone = true;
}

engine::Routine CustomizeManager::WaitRandomDone() {
    co_await engine::WaitUntil([this] { return checkRandomDone; });
    if (rubyModelToUnlock) {
        ModelUiItem& card = *rubyModelToUnlock;
        // A copy, so the model passed on does not depend on the card that is being changed.
        const ModelData model = card.modelData;
        OpenRubyModel(model, card);
    }
    // Must be reset before the next draw, or that draw's waiter would pass at once and skip the
    // show.
    checkRandomDone = false;
    // The drawn card leaves the pool only now, so the highlights could land on it during the show
    // without giving it away.
    auto drawn = std::find_if(
        rubyModelList.begin(), rubyModelList.end(),
        [this](const engine::Ref<ModelUiItem>& c) { return c.get() == rubyModelToUnlock.get(); });
    if (drawn != rubyModelList.end()) rubyModelList.erase(drawn);
    rubyModelToUnlock = nullptr;
    // Lowered before the button is rendered, so that the plain pool size is used from here on.
    drawing_ = false;
    RenderRandomButton();
}

void CustomizeManager::OpenRubyModel(const ModelData& model, ModelUiItem& card) {
    // Owned and counted since the payment (RandomBuyModel).
    card.UnLockModel();
    CallChangeUserModel(model, card);
    SoundManager::PlayOneShot(ClipName::UnlockNameTag);
    if (uiManager) uiManager->ShowDrawReveal(model);
    // The draw still counts as running here and the card is still in the pool, so
    // RenderRandomButton subtracts it itself.
    RenderRandomButton();
}

void CustomizeManager::RenderRandomButton() {
    if (!uiManager) return;
    // The model a running draw unlocks is still in the pool until it is out.
    int left = int(rubyModelList.size());
    // With 4 cards in the pool, a running draw reports 3, the same number as after the card is
    // removed.
    if (drawing_ && rubyModelToUnlock) left -= 1;
    // For the last card, left is 0 during the draw, yet the button stays and the pool is reported
    // as 1. Once the draw is over, 0 is reported and ShowRandomUI is not called.
    if (left > 0 || drawing_) uiManager->ShowRandomUI(RandomPrice());
    uiManager->RenderRandomPool(drawing_ ? std::max(left, 1) : left);
}

// [SECTION] Win and walk animations

void CustomizeManager::PlayWinState(int index) {
    if (!player || !player->anim) return;
    player->anim->Play(engine::Str("Win ", index));
    player->anim->SetTrigger("CustomizeShow");
}

// Needs the profile to be set. Ownership is not checked here.
void CustomizeManager::ChangeWinAnim(int index, AnimUiItem& card) {
    PlayWinState(index);
    userData->currentWinAnim = index;
    Save();
    if (tempWinItem && tempWinItem.get() != &card) tempWinItem->UnSelectItem();
    tempWinItem = &card;
    if (tempDemoWinItem) {
        if (tempDemoWinItem.get() != &card) tempDemoWinItem->ShowDemoOff();
        tempDemoWinItem = nullptr;
    }
}

// Unlike CallViewDemoModel, it does not filter out a repeated card, so asking again plays the pose
// again.
void CustomizeManager::ShowDemoWinAnim(int index, AnimUiItem& card) {
    PlayWinState(index);
    PreviewOff(tempWinItem);
    PreviewOff(tempDemoWinItem);
    tempDemoWinItem = &card;
}

void CustomizeManager::PlayWinAnim() {
    if (userData) PlayWinState(userData->currentWinAnim);
}

void CustomizeManager::UnlockWinAnim(int index, AnimUiItem& card) {
    if (!ads) return;
    engine::Ref<CustomizeManager> self(this);
    engine::Ref<AnimUiItem> target(&card);
    ads->ShowRewarded(AdPlacement::UnlockWinAnim, [self, target, index] {
        if (!self || !self->userData || !target) return;
        self->PlayWinState(index);
        // Does not go through ChangeWinAnim: the selection and the ownership are written together,
        // so a single save covers both before the event is raised.
        self->userData->currentWinAnim = index;
        Own(self->userData->winAnimState, index);
        self->Save();
        game_events::Raise(ItemGranted{GrantedKind::WinAnim, index, {}});
        // The card did not select itself in this path, so it is told here, and the previously
        // selected one is switched off below.
        target->SelectItem();
        target->UnlockItem();
        if (self->tempWinItem && self->tempWinItem.get() != target.get())
            self->tempWinItem->UnSelectItem();
        self->tempWinItem = target;
        zelk::GAManager::LogEvent("customize_ads_unlock", {{"item", engine::Str("Win ", index)}});
    });
}

void CustomizeManager::StartWalk(int index) {
    if (player && player->anim) {
        player->anim->SetFloat("Speed", kWalkSpeed);
        player->anim->SetTrigger(engine::Str("CatWalk ", index));
    }
    // Each request has a stop of its own; none is cancelled.
    StartRoutine(StopWalk());
}

// Example: with requests at 0 s and 1.5 s, the first stop falls at 2 s and ends the second walk
// after 0.5 s.
engine::Routine CustomizeManager::StopWalk() {
    co_await engine::Wait(kWalkStopSeconds);
    if (player && player->anim) player->anim->SetFloat("Speed", 0);
}

// Saves the choice first, then shows it; the preview slot is cleared as in ChangeWinAnim.
void CustomizeManager::ChangeWalkAnim(int index, AnimUiItem& card) {
    userData->currentWalkAnim = index;
    Save();
    if (tempWalkItem && tempWalkItem.get() != &card) tempWalkItem->UnSelectItem();
    tempWalkItem = &card;
    StartWalk(index);
    if (tempDemoWalkItem) {
        if (tempDemoWalkItem.get() != &card) tempDemoWalkItem->ShowDemoOff();
        tempDemoWalkItem = nullptr;
    }
}

// Both cards are switched off while their slots are still intact; the selected slot stays, as the
// saved walk has not changed.
void CustomizeManager::ShowDemoWalkAnim(int index, AnimUiItem& card) {
    PreviewOff(tempWalkItem);
    StartWalk(index);
    PreviewOff(tempDemoWalkItem);
    tempDemoWalkItem = &card;
}

void CustomizeManager::PlayWalkAnim() {
    if (userData) StartWalk(userData->currentWalkAnim);
}

// Follows the same path as UnlockWinAnim, with the walk started after the save and the event.
void CustomizeManager::UnlockWalkAnim(int index, AnimUiItem& card) {
    if (!ads) return;
    engine::Ref<CustomizeManager> self(this);
    engine::Ref<AnimUiItem> target(&card);
    ads->ShowRewarded(AdPlacement::UnlockWalkAnim, [self, target, index] {
        if (!self || !self->userData || !target) return;
        self->userData->currentWalkAnim = index;
        Own(self->userData->walkAnimState, index);
        self->Save();
        game_events::Raise(ItemGranted{GrantedKind::WalkAnim, index, {}});
        target->SelectItem();
        target->UnlockItem();
        if (self->tempWalkItem && self->tempWalkItem.get() != target.get())
            self->tempWalkItem->UnSelectItem();
        self->tempWalkItem = target;
        self->StartWalk(index);
        zelk::GAManager::LogEvent("customize_ads_unlock", {{"item", engine::Str("Walk ", index)}});
    });
}

// [SECTION] Effects

int& CustomizeManager::CurrentEffect(EffectType type) {
    switch (type) {
        case EffectType::Body:
            return userData->currentEffectBody;
        case EffectType::Blink:
            return userData->currentEffectBlink;
        case EffectType::Foot:
            break;
    }
    return userData->currentEffectFoot;
}

std::vector<int>& CustomizeManager::EffectOwnership(EffectType type) {
    switch (type) {
        case EffectType::Body:
            return userData->activeEffectBody;
        case EffectType::Blink:
            return userData->activeEffectBlink;
        case EffectType::Foot:
            break;
    }
    return userData->activeEffectFoot;
}

// May return null for an unbound container; NewCard then makes no card for that item.
engine::GameObject* CustomizeManager::EffectContainer(EffectType type) const {
    switch (type) {
        case EffectType::Body:
            return bodyEffectItemContainer.get();
        case EffectType::Blink:
            return blinkEffectItemContainer.get();
        case EffectType::Foot:
            break;
    }
    return footEffectItemContainer.get();
}

// Takes its id from the profile, so callers must write CurrentEffect before calling it. A value of
// -1 clears the effect.
void CustomizeManager::LoadSingleEffect(EffectType type) {
    if (!player || !userData) return;
    const int current = CurrentEffect(type);
    if (current == -1)
        player->RemoveEffect(type);
    else
        player->SpawnEffect(type, EffectAddress(type, current));
}

// Takes the id from the caller, not the profile, and removes the shown effect first so the preview
// replaces it.
void CustomizeManager::LoadEffectDemo(EffectType type, int id) {
    if (!player) return;
    player->RemoveEffect(type);
    player->SpawnEffect(type, EffectAddress(type, id));
}

void CustomizeManager::SelectEffect(int id, EffectType type, EffectUiManager& card) {
    const size_t t = size_t(type);
    // Written first because LoadSingleEffect, at the end, reads it back to decide what to spawn.
    CurrentEffect(type) = id;
    if (tempItemEffect[t] && tempItemEffect[t].get() != &card) tempItemEffect[t]->UnSelectItem();
    tempItemEffect[t] = &card;
    if (tempDemoItemEffect[t]) {
        if (tempDemoItemEffect[t].get() != &card) tempDemoItemEffect[t]->ShowDemoOff();
        tempDemoItemEffect[t] = nullptr;
    }
    Save();
    LoadSingleEffect(type);
}

void CustomizeManager::UnSelectEffect(EffectType type) {
    CurrentEffect(type) = -1;
    // Emptied so that the next SelectEffect does not send a deselect to a card that is no longer
    // selected.
    tempItemEffect[size_t(type)] = nullptr;
    Save();
    LoadSingleEffect(type);
}

// Works as a toggle. Tapping A and then B moves the preview from A to B; tapping B again ends it
// and takes the effect off the figure.
void CustomizeManager::SelectEffectDemo(int id, EffectType type, EffectUiManager& card) {
    const size_t t = size_t(type);
    PreviewOff(tempItemEffect[t]);
    if (tempDemoItemEffect[t].get() != &card) {
        PreviewOff(tempDemoItemEffect[t]);
        tempDemoItemEffect[t] = &card;
        LoadEffectDemo(type, id);
        return;
    }
    card.ShowDemoOff();
    tempDemoItemEffect[t] = nullptr;
    if (player) player->RemoveEffect(type);
}

// Shows no ad itself: it grants at once, so it must be called only after the reward has been
// earned.
void CustomizeManager::UnlockEffect(int id, EffectType type, EffectUiManager& card) {
    const size_t t = size_t(type);
    Own(EffectOwnership(type), id);
    CurrentEffect(type) = id;
    if (tempItemEffect[t] && tempItemEffect[t].get() != &card) tempItemEffect[t]->UnSelectItem();
    tempItemEffect[t] = &card;
    // Ownership and selection are both in place by now, so one save stores them before ItemGranted
    // is raised.
    Save();
    game_events::Raise(ItemGranted{GrantedKind::Effect, id, {}});
    card.UnlockItem();
    card.SelectItem();
    LoadSingleEffect(type);
}

// [SECTION] Leaving

void CustomizeManager::BackToHomeScene() {
    if (gameManager) gameManager->CallLoadScene(kGamePlayScene);
}

// Stores the profile as it stands, so fields must be changed before the call. Without a game
// manager the changes stay in memory.
void CustomizeManager::Save() {
    if (gameManager) gameManager->SaveUserData();
}
