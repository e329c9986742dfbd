// The wardrobe's cards: a model card (ModelUiItem), a win or walk animation card (AnimUiItem) and
// an effect card (EffectUiManager). Cards show state and forward taps to the CustomizeManager that
// made them; every rule lives there.
//
// Each card marks its state with a frame (uiSelected) and a tick (uiSelectedIcon):
//   selected (the current choice)  frame and tick
//   previewed                      frame only
//   neither                        nothing
// Taking the preview off hides only the frame.
//
// A card is a copy of its template node (content/Layouts/CustomizeScreen.json, "Templates");
// BindNodes binds the fields to the copy's named children and hooks its buttons:
//   the card's own Button   select (an unlocked card)
//   Picture                 the picture (Image)
//   Name                    the name label (Text; animation cards)
//   Selected, Tick          the frame and the tick
//   Lock                    the lock overlay: a Button in front of the card, so a locked card
//                           cannot be selected by a tap; a tap on it previews the item
//   AdButton                unlock by a rewarded ad (hidden where the item cannot be had so)
//   Address                 where a locked effect is earned (Text; effect cards)
#pragma once

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "records/catalogue.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class CustomizeManager;

// [SECTION] What the three cards share

class CustomizeCard : public engine::Component {
  public:
    engine::Ref<CustomizeManager> customizeManager;
    engine::Ref<engine::GameObject> uiSelected;      // the frame
    engine::Ref<engine::GameObject> uiSelectedIcon;  // the tick

    // Selected: frame and tick. Previewed: frame only. Neither: both hidden.
    void ShowSelectedState();
    void ShowPreviewState();
    void ShowNeitherState();
    // Previewed state / the frame hidden.
    void ShowDemo();
    void ShowDemoOff();

    bool IsSelectedShown() const;  // frame and tick shown
    bool IsPreviewShown() const;   // frame shown, tick hidden

  protected:
    // Binds the frame and tick and hooks the card's own button, its lock overlay and its ad
    // button to the three actions.
    void BindCommon(std::function<void()> onTap, std::function<void()> onLockTap,
                    std::function<void()> onAdTap);
    engine::GameObject* Child(const char* name) const;
    void SetPicture(engine::Image* image, const std::string& sprite);
};

// [SECTION] Model card

class ModelUiItem : public CustomizeCard {
  public:
    ModelData modelData;
    engine::Ref<engine::Image> modelImg;    // the model's picture
    engine::Ref<engine::Image> modelBgImg;  // the card background (by model type)
    engine::Ref<engine::GameObject> imgLock;
    engine::Ref<engine::GameObject> btnUnlockAds;  // hidden by default

    // Binds the fields to the card's nodes and hooks its buttons.
    void BindNodes();
    // Stores model and manager and sets the picture. The lock shows unless the model is
    // unlocked or Free; the ad button shows for a locked Ads model.
    void SpawnEvent(const ModelData& model, bool locked, bool selected, CustomizeManager& manager,
                    const std::string& picture);
    void LoadBgImg(const std::string& image);
    void ModelSelected();    // selected state
    void ModelUnSelected();  // neither
    // The draw's highlight on (frame and tick) / off (both hidden).
    void RandomSelected();
    void RandomUnSelected();
    // Selected, without the lock and the ad button.
    void UnLockModel();

    // Taps: the card makes its model current; the ad button unlocks it by an ad; the lock
    // overlay (or a preview button) previews it.
    void OnClickChangeModel();
    void OnClickUnLockModelByAds();
    void OnClickViewDemo();

    bool locked() const { return imgLock && imgLock->activeSelf(); }
};

// [SECTION] Win and walk animation card

class AnimUiItem : public CustomizeCard {
  public:
    int itemId = 0;
    AnimType type = AnimType::Win;
    engine::Ref<engine::Image> itemImg;
    engine::Ref<engine::Text> itemTmp;  // the name
    engine::Ref<engine::GameObject> uiLock;
    engine::Ref<engine::GameObject> btnUnlock;  // unlock by a rewarded ad

    void BindNodes();
    // Stores id, type and manager, sets picture and name; an unlocked card hides lock and ad
    // button; a selected one shows the selected state.
    void GetItemData(int id, const std::string& picture, const std::string& name, AnimType kind,
                     CustomizeManager& manager, bool locked, bool selected);
    void SelectItem();    // selected state
    void UnSelectItem();  // neither
    void UnlockItem();    // lock and ad button hidden

    // Taps: choose the animation; unlock it by an ad; preview it (the lock overlay).
    void OnClickChangeAnim();
    void OnClickUnlockAnim();
    void OnClickViewDemo();

    bool locked() const { return uiLock && uiLock->activeSelf(); }
};

// [SECTION] Effect card

class EffectUiManager : public CustomizeCard {
  public:
    int itemId = 0;
    bool select_ = false;  // the card's own selected flag: a tap on a selected card removes
    EffectType type = EffectType::Body;
    engine::Ref<engine::Image> itemImg;
    engine::Ref<engine::GameObject> uiLock;
    engine::Ref<engine::GameObject> btnUnlock;
    engine::Ref<engine::Text> addressTmp;  // "unlock by <where>", hidden by default

    void BindNodes();
    // Stores manager, id and type and sets the picture. Unlocked: lock and ad button hidden.
    // Locked with a claimFrom: no ad button, the label says "unlock by " and claimFrom.
    // Selected: SelectItem.
    void GetItemData(int id, EffectType kind, const std::string& picture, CustomizeManager& manager,
                     bool locked, bool selected, const std::string& claimFrom);
    void SelectItem();    // selected state; select_ = true
    void UnSelectItem();  // neither; select_ = false
    void UnlockItem();    // lock and ad button hidden; select_ = true

    // A tap: a selected card removes its effect, any other makes it current.
    void OnClick();
    // The ad button: a rewarded ad under "Unlock Effect By Ads"; its reward unlocks and selects
    // the effect and logs "ads_unlock_effect".
    void OnClickUnlockItem();
    // Previewed state, then the manager's preview.
    void OnClickViewDemo();

    bool locked() const { return uiLock && uiLock->activeSelf(); }
};
