/*
 * Creates the game-play presenters, links them and passes the level's objects round.
 * BuildGamePlayInterface comes first and returns a struct of Refs, so copies of it refer to the
 * same presenters, which live on scene objects of their own. GetData and BindSound then hand over
 * the profile, flow, level and sounds, skipping empty Refs.
 */
#include "ui/game_play_interface.h"

#include "ui/connectivity_panel.h"
#include "ui/entry_panel.h"
#include "ui/game_play_sound.h"
#include "ui/home_screen.h"
#include "ui/home_upgrades.h"
#include "ui/like_counter.h"
#include "ui/result_screens.h"
#include "ui/reward_offer.h"
#include "ui/round_interface.h"
#include "ui/ruby_counter.h"
#include "ui/settings_panel.h"

namespace {

// T has to be a component that can be added without arguments; whatever else it needs is set
// afterwards through its fields, BindLayout or GetData.
template <class T>
T* AddPresenter(const char* name) {
    return engine::GameObject::Create(name)->AddComponent<T>();
}

}  // namespace

// Const because the Refs stay as they are; the presenters behind them do change.
void GamePlayInterface::GetData(UserData& profile, GameFlow& flow, GamePlayActions& level,
                                RewardClaims* claims) const {
    // This call also carries the profile and flow on to the reward entries, so they need no call
    // of their own here.
    if (homeScreen) homeScreen->GetData(profile, flow, level);
    if (upgrades) upgrades->GetData(profile, flow, level);
    if (settingsPanel) settingsPanel->GetData(profile, flow);
    if (roundInterface) roundInterface->GetData(level);
    if (rewardOffer && claims) rewardOffer->GetData(*claims);
    // Only hands over the level; the periodic checks begin with StartCheckingInternet.
    if (connectivity) connectivity->GetData(level);
}

void GamePlayInterface::BindSound(GamePlaySound& sound) const {
    if (upgrades) upgrades->gamePlaySound = &sound;
    if (settingsPanel) settingsPanel->gamePlaySound = &sound;
}

GamePlayInterface BuildGamePlayInterface(engine::GameObject* layout) {
    // Of the presenters only the connectivity panel takes part in the frame: it listens to the
    // ads manager from its creation and starts the connection probe at its Start.
    auto* connectivity = AddPresenter<ConnectivityPanel>("ConnectivityPanel");
    auto* home = AddPresenter<HomeScreen>("HomeScreen");
    auto* upgrades = AddPresenter<HomeUpgrades>("HomeUpgrades");
    auto* settings = AddPresenter<SettingsPanel>("SettingsPanel");
    auto* rubies = AddPresenter<RubyCounter>("RubyCounter");
    auto* likes = AddPresenter<LikeCounter>("LikeCounter");
    auto* round = AddPresenter<RoundInterface>("RoundInterface");
    auto* results = AddPresenter<ResultScreens>("ResultScreens");
    auto* offer = AddPresenter<RewardOffer>("RewardOffer");
    // The home screen reads this link when a button is tapped, so it must be set before the first
    // tap rather than before the binding.
    home->settingsPanel = settings;
    // The round and the result screens share one like counter, so both work on the same display.
    round->likes = likes;
    results->likes = likes;
    if (layout) {
        connectivity->BindLayout(*layout);
        home->BindLayout(*layout);
        upgrades->BindLayout(*layout);
        settings->BindLayout(*layout);
        rubies->BindLayout(*layout);
        likes->BindLayout(*layout);
        round->BindLayout(*layout);
        results->BindLayout(*layout);
        offer->BindLayout(*layout);
    }
    GamePlayInterface ui;
    // The entries need the home screen to exist, as Add registers them with it, and the home
    // screen goes through them in this order. They are created even when `layout` is null, just
    // without buttons.
    ui.dailyReward = EntryPanel::Add(EntryPanel::kDailyReward, layout, *home);
    ui.onlineReward = EntryPanel::Add(EntryPanel::kOnlineReward, layout, *home);
    ui.achievements = EntryPanel::Add(EntryPanel::kAchievements, layout, *home);
    ui.homeScreen = home;
    ui.upgrades = upgrades;
    ui.settingsPanel = settings;
    ui.rubyCounter = rubies;
    ui.likeCounter = likes;
    ui.roundInterface = round;
    ui.resultScreens = results;
    ui.rewardOffer = offer;
    ui.connectivity = connectivity;
    return ui;
}
