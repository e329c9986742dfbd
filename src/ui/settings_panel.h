// SettingsPanel: the settings panel of the game-play scene with its sound and music switches,
// and the remove-ads panel with its buy button (the Settings and RemoveAds subtrees of
// content/Layouts/GamePlay.json). The home screen's buttons open them; a switch tells the level
// the new sound or music state through GamePlayActions.
#pragma once

#include "engine/core/object.h"
#include "ui/game_play_actions.h"

class SettingsPanel : public engine::Component {
  public:
    // Binds the fields to the nodes under Settings and RemoveAds of the game-play layout `root`
    // and hooks their buttons. A node the layout lacks leaves its field empty.
    void BindLayout(engine::GameObject& root);
    // The switches reach `level` from now on.
    void GetData(GamePlayActions& level);

    // Each switch shows its off mark while its sound is off.
    void ShowSetting(bool sound, bool music);
    void OnClickSetting(bool turnOn);
    // `turnOn` shows the off mark: the level hears the sound or music is now off.
    void OnClickSound(bool turnOn);
    void OnClickVibra(bool turnOn);
    // Opens (or closes) the remove-ads panel, showing whether the pack is already active.
    void OnClickRemoveAds(bool turnOn);
    void OnClickBuyRemoveAds();

    // [SECTION] Fields (bound by BindLayout)

    engine::Ref<engine::GameObject> uiSetting, uiSound, uiVirba;
    engine::Ref<engine::GameObject> uiRemoveAds, uiNotRemoveAds, uiRemovedAds;
    engine::Ref<GamePlayActions> gamePlayManager;
};
