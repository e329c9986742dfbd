// HomeScreen: the home panel of the game-play scene (the Home subtree of
// content/Layouts/GamePlay.json) before the player taps to play: the battle count, the start
// button with its tap-to-play prompt and pointing hand, the customization hint, and the buttons
// to the customization, the queen event, the settings and the remove-ads panel. The upgrade
// offers under it are a feature of their own (HomeUpgrades). The reward features put their own
// entry buttons on it (HomeEntry): the home screen asks each registered entry whether it is
// available and shows or hides its button. It shows what the level tells it and forwards taps to
// the level through GamePlayActions.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "ui/game_play_actions.h"
#include "ui/home_entry.h"

class SettingsPanel;
namespace engine {
class Text;
}

class HomeScreen : public engine::Component {
  public:
    // [SECTION] Binding (the scene)

    // Binds the fields to the nodes under Home of the game-play layout `root` and hooks their
    // buttons. A node the layout lacks leaves its field empty; the operations skip empty fields.
    void BindLayout(engine::GameObject& root);
    // Adds a feature's entry; ShowEntries goes through the entries in the order they came.
    void AddEntry(HomeEntry& entry);
    // The level has its profile: taps reach `level` from now on, and every entry gets the
    // profile and the flow that saves it.
    void GetData(UserData& profile, GameFlow& flow, GamePlayActions& level);

    // [SECTION] What the level shows

    // The first-play home: only the first two children of the home panel stay, the tap-to-play
    // prompt bobs and the pointing hand shows.
    void ShowUIFirstTime();
    void HideHomeUI();
    // From play 2 on: "BATTLE {0}" with the play count; hides the remove-ads button when the
    // remove-ads pack is active.
    void RenderUserData(const UserData& profile);
    // Each entry's button shows when the entry is available on play `playTime`, else hides.
    void ShowEntries(int playTime, const zelk::GameSettings& settings);
    void ShowSuggestCustomizeUI();

    // [SECTION] Fields (bound by the scene, BindLayout)

    engine::Ref<engine::GameObject> uiHome;
    engine::Ref<engine::Text> battleCount;
    engine::Ref<engine::GameObject> tapToPlayTmp;
    engine::Ref<engine::GameObject> fingerAnim;
    engine::Ref<engine::GameObject> suggestCustomizeUI;
    engine::Ref<engine::GameObject> btnRemoveAds;
    // The panels the settings and remove-ads buttons open.
    engine::Ref<SettingsPanel> settingsPanel;
    engine::Ref<GamePlayActions> gamePlayManager;

  private:
    // The hint's button: the hint goes and the level hears it was seen.
    void OnClickSuggestCustomizeUI();

    std::vector<engine::Ref<HomeEntry>> entries_;
};
