// The wardrobe's controller (the customization scene, build index 2). It shows the player's
// figure in its current look, builds the lists of models (in three containers by model type),
// effects (body, blink, foot) and win and walk animations with their lock and selection state,
// applies what the player picks to the figure and the profile, and unlocks locked content: a Ruby
// model by a paid random draw, an Ads model, an animation or an effect by a rewarded ad. Every
// change of the profile is saved at once; rubies go through the wallet; every unlock raises
// ItemGranted (records/game_events.h) once it is saved. Its screen is
// CustomizeUiManager (customize_ui_manager.h), its cards customize_cards.h.
//
// The flow hands it the profile and itself (GetData) and starts it (StartShowData) once.
//
// The draw: the price is randomBuyCount × 500 and the wallet must hold strictly more. The card
// to unlock is chosen before the show, and the purchase (the payment, the model owned, the draw
// counted) is saved whole at once; the show highlights 15 random cards 0.1 s apart (they need not
// include the drawn one), clears the last highlight and hands over to the unlock waiter, which
// makes the model current. A second request while a draw runs is ignored and charges nothing.
//
// Walk requests set "Speed" 0.5 and schedule a stop 2 s later; no stop is ever cancelled, so a
// second request within 2 s is cut to a standstill by the first one's stop.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ads_game/game_ads.h"
#include "customize/customize_cards.h"
#include "engine/core/object.h"
#include "flow/scene_flow.h"
#include "records/catalogue.h"

namespace engine {
class ParticleSystem;
}  // namespace engine

class Character;
class CustomizeUiManager;

class CustomizeManager : public SceneController {
  public:
    static constexpr const char* kTag = "CustomizeManager";
    static constexpr int kRandomPriceStep = 500;  // the draw costs randomBuyCount × this
    static constexpr float kRandomStepSeconds = 0.1f;
    static constexpr float kWalkSpeed = 0.5f;
    static constexpr float kWalkStopSeconds = 2;

    CustomizeManager() : SceneController(kCustomizeScene) {}

    // [SECTION] Bound by the scene builder

    engine::Ref<CustomizeUiManager> uiManager;
    std::shared_ptr<const CustomizeData> customizeData;
    std::shared_ptr<const AllModelData> allModelData;
    engine::Ref<Character> player;  // the displayed figure
    engine::Ref<engine::ParticleSystem> changModelEffect;
    // Card templates: nodes copied for every card (they stay inactive themselves).
    engine::Ref<engine::GameObject> modelCardTemplate, animCardTemplate, effectCardTemplate;
    engine::Ref<engine::GameObject> basicModelContainer, rubyModelContainer, adsModelContainer;
    // Card backgrounds by ModelType (Free, Ruby, Ads).
    std::array<std::string, kModelTypeCount> modelImg;
    engine::Ref<engine::GameObject> winItemContainer, walkItemContainer;
    engine::Ref<engine::GameObject> bodyEffectItemContainer, blinkEffectItemContainer,
        footEffectItemContainer;
    // Rewarded ads; tests give a fake.
    GameAds* ads = &GameAds::Default();

    // [SECTION] Run-time state

    std::vector<engine::Ref<ModelUiItem>> rubyModelList;  // locked Ruby models: the draw pool
    engine::Ref<ModelUiItem> rubyModelToUnlock;           // what the running draw unlocks
    engine::Ref<ModelUiItem> tempRubyModel;               // highlighted by the draw now
    bool checkRandomDone = false;
    int randomTime = 15;  // highlight steps of the draw
    bool loadMapDone = false;
    engine::Ref<ModelUiItem> tempSelectedItem, tempDemoItem;
    engine::Ref<AnimUiItem> tempWinItem, tempDemoWinItem;
    engine::Ref<AnimUiItem> tempWalkItem, tempDemoWalkItem;
    // The current and the previewed effect card of each EffectType.
    std::array<engine::Ref<EffectUiManager>, kEffectTypeCount> tempItemEffect, tempDemoItemEffect;

    // [SECTION] Start

    void GetData(UserData& data, GameFlow& manager);
    // Tabs reset and the balance shown; the current model and effects on the figure; the four
    // lists built; "visit_customize_first_time" on the first visit, "visit_customize" on each.
    void StartShowData();
    void LoadPlayerModel(const ModelData& model);
    void LoadPlayerAllEffect();
    void RenderAllModelData();
    void SpawnEffectItem();
    void SpawnWinAnimItem();
    void SpawnWalkAnimItem();

    // [SECTION] Models

    // Makes the model current and saves (the lock is not looked at: the card's lock overlay
    // keeps taps away from locked cards). A Free model not owned yet becomes the player's.
    void CallChangeUserModel(const ModelData& model, ModelUiItem& card);
    // Shows the model on the figure without saving; the same card twice does nothing.
    void CallViewDemoModel(const ModelData& model, ModelUiItem& card);
    // A rewarded ad under "Unlock Model By Ads"; its reward unlocks and selects the model.
    void OpenModelByAds(const ModelData& model, ModelUiItem& card);
    // The paid random draw (see the top of this file).
    void RandomBuyModel();
    // The end of the draw's show: the card unlocked and selected, the model current.
    void OpenRubyModel(const ModelData& model, ModelUiItem& card);
    // The draw's price now: randomBuyCount × 500.
    int RandomPrice() const;
    // True from a paid draw until its model is unlocked.
    bool IsDrawing() const { return drawing_; }

    // [SECTION] Win and walk animations

    void ChangeWinAnim(int index, AnimUiItem& card);
    void ShowDemoWinAnim(int index, AnimUiItem& card);
    void PlayWinAnim();
    void UnlockWinAnim(int index, AnimUiItem& card);
    void ChangeWalkAnim(int index, AnimUiItem& card);
    void ShowDemoWalkAnim(int index, AnimUiItem& card);
    void PlayWalkAnim();
    void UnlockWalkAnim(int index, AnimUiItem& card);

    // [SECTION] Effects

    void SelectEffect(int id, EffectType type, EffectUiManager& card);
    void UnSelectEffect(EffectType type);
    // Previews an effect; the same card again ends the preview and leaves no effect of the type
    // (the saved one comes back when it is selected again). Nothing is saved.
    void SelectEffectDemo(int id, EffectType type, EffectUiManager& card);
    // After the card's ad: unlocks and selects the effect.
    void UnlockEffect(int id, EffectType type, EffectUiManager& card);
    void LoadSingleEffect(EffectType type);
    void LoadEffectDemo(EffectType type, int id);

    // [SECTION] Leaving

    // Back to the game-play scene through the transition scene.
    void BackToHomeScene();

    // [SECTION] The flow's seam
    void ReceiveData(UserData& data, GameFlow& manager) override { GetData(data, manager); }
    void StartScene() override { StartShowData(); }
    bool IsSceneReady() const override { return loadMapDone; }

  private:
    void Save();
    void ShowChangeEffect();
    void PlayWinState(int index);
    void StartWalk(int index);
    int& CurrentEffect(EffectType type);
    std::vector<int>& EffectOwnership(EffectType type);
    engine::GameObject* EffectContainer(EffectType type) const;
    engine::GameObject* NewCard(engine::GameObject* cardTemplate, engine::GameObject* container);
    // Shows the draw button with its price and odds, or hides it once the pool is empty.
    void RenderRandomButton();
    engine::Routine RandomAnimation(int steps);
    engine::Routine WaitRandomDone();
    engine::Routine StopWalk();
    engine::Routine PoseWhenReady();

    bool drawing_ = false;
};
