/*
 * Turns wardrobe data into card visuals and card taps into CustomizeManager calls. BindNodes comes
 * first on a fresh copy, since the data methods write through the references it finds and skip
 * those that are null. SpawnEvent or GetItemData then stores the item and the manager; until that
 * happens taps do nothing. Each tap passes the item and the card itself to the manager, so the
 * manager can change the card's look in return.
 */
#include "customize/customize_cards.h"

#include <utility>

#include "ads_game/game_ads.h"
#include "customize/customize_manager.h"
#include "engine/ui/ui.h"
#include "zelk/services/ga_manager.h"

namespace {

// A missing node is skipped, so a template may leave out parts such as the ad button.
void SetShown(const engine::Ref<engine::GameObject>& node, bool shown) {
    if (node) node->SetActive(shown);
}

// A missing node counts as hidden: a card without a tick can report a preview but never a
// selection.
bool Shown(const engine::Ref<engine::GameObject>& node) {
    return node && node->activeSelf();
}

// Adds a listener and replaces none, so binding the same card twice would run its action twice per
// tap. A node without a Button is left alone.
void Hook(engine::GameObject* node, std::function<void()> action) {
    auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
    if (button && action) button->onClick.Add(std::move(action));
}

const char* EffectTypeName(EffectType type) {
    switch (type) {
        case EffectType::Body:
            return "Body";
        case EffectType::Blink:
            return "Blink";
        case EffectType::Foot:
            return "Foot";
    }
    // Reached only by a value outside the three cases.
    return "";
}

}  // namespace

// [SECTION] CustomizeCard

void CustomizeCard::ShowSelectedState() {
    SetShown(uiSelected, true);
    SetShown(uiSelectedIcon, true);
}

void CustomizeCard::ShowPreviewState() {
    SetShown(uiSelected, true);
    SetShown(uiSelectedIcon, false);
}

void CustomizeCard::ShowNeitherState() {
    SetShown(uiSelected, false);
    SetShown(uiSelectedIcon, false);
}

// On a selected card this also takes the tick away, so the card no longer reports itself selected.
void CustomizeCard::ShowDemo() {
    ShowPreviewState();
}

// Leaves the tick as it is, which suits a previewed card, whose tick is already hidden.
void CustomizeCard::ShowDemoOff() {
    SetShown(uiSelected, false);
}

bool CustomizeCard::IsSelectedShown() const {
    return Shown(uiSelected) && Shown(uiSelectedIcon);
}

bool CustomizeCard::IsPreviewShown() const {
    return Shown(uiSelected) && !Shown(uiSelectedIcon);
}

engine::GameObject* CustomizeCard::Child(const char* name) const {
    engine::Transform* t = transform().Find(name);
    return t ? &t->gameObject() : nullptr;
}

void CustomizeCard::SetPicture(engine::Image* image, const std::string& sprite) {
    if (image) image->sprite = sprite;
}

void CustomizeCard::BindCommon(std::function<void()> onTap, std::function<void()> onLockTap,
                               std::function<void()> onAdTap) {
    uiSelected = Child("Selected");
    uiSelectedIcon = Child("Tick");
    // Clears whatever marks the template was authored with; the data methods only ever add the
    // selected state, so they rely on this.
    ShowNeitherState();
    Hook(&gameObject(), std::move(onTap));
    Hook(Child("Lock"), std::move(onLockTap));
    Hook(Child("AdButton"), std::move(onAdTap));
}

// [SECTION] ModelUiItem

void ModelUiItem::BindNodes() {
    // The handlers capture a checked reference instead of a raw this, so a click that arrives
    // after the card has gone is ignored.
    engine::Ref<ModelUiItem> self(this);
    BindCommon(
        [self] {
            if (self) self->OnClickChangeModel();
        },
        [self] {
            if (self) self->OnClickViewDemo();
        },
        [self] {
            if (self) self->OnClickUnLockModelByAds();
        });
    modelBgImg = gameObject().GetComponent<engine::Image>();
    if (engine::GameObject* picture = Child("Picture"))
        modelImg = picture->GetComponent<engine::Image>();
    imgLock = Child("Lock");
    btnUnlockAds = Child("AdButton");
    SetShown(btnUnlockAds, false);
}

// A locked Ads model shows the lock and the ad button, a locked Free model shows neither, and a
// locked model of another type shows the lock alone, so it can be previewed but not unlocked from
// the card. Passing selected as false does not clear an earlier selection.
void ModelUiItem::SpawnEvent(const ModelData& model, bool locked, bool selected,
                             CustomizeManager& manager, const std::string& picture) {
    modelData = model;
    customizeManager = &manager;
    SetPicture(modelImg.get(), picture);
    if (engine::GameObject* name = Child("Name"))
        if (auto* label = name->GetComponent<engine::Text>()) label->text = model.modelName;
    SetShown(imgLock, locked && model.modelType != ModelType::Free);
    if (selected) ModelSelected();
    SetShown(btnUnlockAds, model.modelType == ModelType::Ads && locked);
}

void ModelUiItem::LoadBgImg(const std::string& image) {
    SetPicture(modelBgImg.get(), image);
}

void ModelUiItem::ModelSelected() {
    ShowSelectedState();
}

void ModelUiItem::ModelUnSelected() {
    ShowNeitherState();
}

void ModelUiItem::RandomSelected() {
    ShowSelectedState();
}

void ModelUiItem::RandomUnSelected() {
    ShowNeitherState();
}

// Changes only the card's look; the manager is not told from here.
void ModelUiItem::UnLockModel() {
    ShowSelectedState();
    SetShown(btnUnlockAds, false);
    SetShown(imgLock, false);
}

void ModelUiItem::OnClickChangeModel() {
    if (!customizeManager) return;
    // The manager is called before the card is marked, so even if it clears the marks of its cards
    // during the call, this one ends up selected.
    customizeManager->CallChangeUserModel(modelData, *this);
    ModelSelected();
}

void ModelUiItem::OnClickUnLockModelByAds() {
    // The card changes nothing itself: the ad and its outcome are left to the manager, which gets
    // the card to update.
    if (customizeManager) customizeManager->OpenModelByAds(modelData, *this);
}

void ModelUiItem::OnClickViewDemo() {
    if (!customizeManager) return;
    // Same order as a selection: the manager acts first, then the frame goes on, so the preview
    // mark is the last word.
    customizeManager->CallViewDemoModel(modelData, *this);
    ShowDemo();
}

// [SECTION] AnimUiItem

void AnimUiItem::BindNodes() {
    engine::Ref<AnimUiItem> self(this);
    BindCommon(
        [self] {
            if (self) self->OnClickChangeAnim();
        },
        [self] {
            if (self) self->OnClickViewDemo();
        },
        [self] {
            if (self) self->OnClickUnlockAnim();
        });
    if (engine::GameObject* picture = Child("Picture"))
        itemImg = picture->GetComponent<engine::Image>();
    if (engine::GameObject* name = Child("Name")) itemTmp = name->GetComponent<engine::Text>();
    uiLock = Child("Lock");
    btnUnlock = Child("AdButton");
}

// Works in one direction: an unlocked item hides the lock and ad button, but a locked one leaves
// them as the template has them. A card once filled as unlocked would therefore not show its lock
// again if refilled as locked.
void AnimUiItem::GetItemData(int id, const std::string& picture, const std::string& name,
                             AnimType kind, CustomizeManager& manager, bool locked, bool selected) {
    itemId = id;
    type = kind;
    customizeManager = &manager;
    SetPicture(itemImg.get(), picture);
    if (itemTmp) itemTmp->text = name;
    if (!locked) UnlockItem();
    if (selected) SelectItem();
}

void AnimUiItem::SelectItem() {
    ShowSelectedState();
}

void AnimUiItem::UnSelectItem() {
    ShowNeitherState();
}

// Leaves the frame and tick alone, unlike UnLockModel, which also shows the card as selected.
void AnimUiItem::UnlockItem() {
    SetShown(uiLock, false);
    SetShown(btnUnlock, false);
}

void AnimUiItem::OnClickChangeAnim() {
    if (!customizeManager) return;
    // AnimType picks the manager's method here and in the two handlers below; any value other than
    // Walk is treated as a win animation.
    if (type == AnimType::Walk)
        customizeManager->ChangeWalkAnim(itemId, *this);
    else
        customizeManager->ChangeWinAnim(itemId, *this);
    SelectItem();
}

// Neither hides the lock nor selects the card; the manager receives the card and can do both.
void AnimUiItem::OnClickUnlockAnim() {
    if (!customizeManager) return;
    if (type == AnimType::Walk)
        customizeManager->UnlockWalkAnim(itemId, *this);
    else
        customizeManager->UnlockWinAnim(itemId, *this);
}

void AnimUiItem::OnClickViewDemo() {
    if (!customizeManager) return;
    if (type == AnimType::Walk)
        customizeManager->ShowDemoWalkAnim(itemId, *this);
    else
        customizeManager->ShowDemoWinAnim(itemId, *this);
    ShowDemo();
}

// [SECTION] EffectUiManager

void EffectUiManager::BindNodes() {
    engine::Ref<EffectUiManager> self(this);
    BindCommon(
        [self] {
            if (self) self->OnClick();
        },
        [self] {
            if (self) self->OnClickViewDemo();
        },
        [self] {
            if (self) self->OnClickUnlockItem();
        });
    if (engine::GameObject* picture = Child("Picture"))
        itemImg = picture->GetComponent<engine::Image>();
    uiLock = Child("Lock");
    btnUnlock = Child("AdButton");
    if (engine::GameObject* address = Child("Address")) {
        addressTmp = address->GetComponent<engine::Text>();
        // Hidden until GetItemData finds a locked effect that is earned elsewhere.
        address->SetActive(false);
    }
}

// Three outcomes: unlocked hides the lock and ad button; locked with a claimFrom of "Daily Gift"
// keeps the lock, drops the ad button and reads "unlock by Daily Gift"; locked with an empty
// claimFrom keeps the nodes as authored, so the ad button stays if the template shows it.
void EffectUiManager::GetItemData(int id, EffectType kind, const std::string& picture,
                                  CustomizeManager& manager, bool locked, bool selected,
                                  const std::string& claimFrom) {
    customizeManager = &manager;
    itemId = id;
    type = kind;
    SetPicture(itemImg.get(), picture);
    if (!locked) {
        SetShown(uiLock, false);
        SetShown(btnUnlock, false);
    } else if (!claimFrom.empty()) {
        SetShown(btnUnlock, false);
        if (addressTmp) {
            addressTmp->gameObject().SetActive(true);
            addressTmp->text = "unlock by " + claimFrom;
        }
    }
    if (selected) SelectItem();
}

void EffectUiManager::SelectItem() {
    ShowSelectedState();
    // OnClick goes by this flag and not by the visible frame. A preview leaves it unchanged, so
    // tapping a card that is merely previewed still selects it.
    select_ = true;
}

void EffectUiManager::UnSelectItem() {
    ShowNeitherState();
    select_ = false;
}

// Sets the flag without drawing the frame or tick; the ad reward below draws them through
// SelectItem.
void EffectUiManager::UnlockItem() {
    SetShown(uiLock, false);
    SetShown(btnUnlock, false);
    select_ = true;
}

void EffectUiManager::OnClick() {
    if (!customizeManager) return;
    // In both branches the card updates itself before calling the manager, the reverse of the
    // model and animation cards. The manager thus sees the new select_, and any change it makes to
    // the card stands.
    if (select_) {
        UnSelectItem();
        customizeManager->UnSelectEffect(type);
    } else {
        SelectItem();
        customizeManager->SelectEffect(itemId, type, *this);
    }
}

void EffectUiManager::OnClickUnlockItem() {
    if (!customizeManager || !customizeManager->ads) return;
    engine::Ref<EffectUiManager> self(this);
    // The reward may arrive after the wardrobe has closed, so the callback checks both the card
    // and its manager again. It unlocks first, then marks the card, then logs; a Foot effect with
    // id 3 is logged as "Effect Foot 3".
    customizeManager->ads->ShowRewarded(AdPlacement::UnlockEffectByAds, [self] {
        if (!self || !self->customizeManager) return;
        self->customizeManager->UnlockEffect(self->itemId, self->type, *self);
        self->SelectItem();
        zelk::GAManager::LogEvent(
            "ads_unlock_effect",
            {{"effect_item", std::string("Effect ") + EffectTypeName(self->type) + " " +
                                 std::to_string(self->itemId)}});
    });
}

void EffectUiManager::OnClickViewDemo() {
    if (!customizeManager) return;
    // Marked before the manager's call, so a mark the manager changes during the preview is not
    // overwritten.
    ShowDemo();
    customizeManager->SelectEffectDemo(itemId, type, *this);
}
