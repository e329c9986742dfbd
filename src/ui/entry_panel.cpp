/*
 * Runs the home-screen entries of three reward features with one class; what differs sits in
 * Feature records of strings and member pointers. Add creates an entry, hooks its button and
 * registers it with the home screen, which later asks IsAvailable and passes the profile on
 * through GetData. A tap goes to OnClickEntry, which opens nothing until both the profile and the
 * panel are there. Closing uses the same method with false, which also brings back a native ad
 * hidden at opening.
 */
#include "ui/entry_panel.h"

#include "ads_game/native_ads.h"
#include "engine/core/log.h"
#include "flow/scene_flow.h"
#include "records/user_data.h"
#include "ui/home_screen.h"
#include "ui/layout_nodes.h"
#include "zelk/services/ga_manager.h"
#include "zelk/services/game_settings.h"

// The values are matched to Feature's fields by position, so their order must follow the struct.
// The two member pointers name a setting and a profile flag, which are read later from whichever
// objects are at hand.
const EntryPanel::Feature EntryPanel::kDailyReward{"DailyReward",
                                                   "Home/Features/DailyButton",
                                                   &zelk::GameSettings::level_active_daily,
                                                   &UserData::visitDailyRewardFirstTime,
                                                   "visit_daily_reward_first_time",
                                                   "visit_daily_reward"};
const EntryPanel::Feature EntryPanel::kOnlineReward{"OnlineReward",
                                                    "Home/Features/OnlineButton",
                                                    &zelk::GameSettings::level_active_online,
                                                    &UserData::visitOnlineRewardFirstTime,
                                                    "visit_online_reward_first_time",
                                                    "visit_online_reward"};
const EntryPanel::Feature EntryPanel::kAchievements{"Achievements",
                                                    "Home/Features/AchievementButton",
                                                    &zelk::GameSettings::level_active_achievement,
                                                    &UserData::visitAchievementFirstTime,
                                                    "visit_achievement_first_time",
                                                    "visit_achievement"};

EntryPanel* EntryPanel::Add(const Feature& feature, engine::GameObject* root, HomeScreen& home) {
    auto* entry = engine::GameObject::Create(feature.name)->AddComponent<EntryPanel>();
    entry->feature = feature;
    // Without a layout the entry is still created and registered, but has no button, so the home
    // screen has nothing to show for it.
    if (root) {
        entry->button_ = ui_nodes::Node(*root, feature.button);
        engine::Ref<EntryPanel> self(entry);
        ui_nodes::OnTap(*root, feature.button, [self] {
            if (self) self->OnClickEntry(true);
        });
    }
    home.AddEntry(*entry);
    return entry;
}

bool EntryPanel::IsAvailable(int playTime, const zelk::GameSettings& settings) const {
    // The limit itself counts as open: with a setting of 3, play 2 gives false and play 3 gives
    // true, provided the panel is bound.
    return playTime >= settings.*feature.unlockPlay && static_cast<bool>(panel);
}

void EntryPanel::GetData(UserData& profile, GameFlow& flow) {
    // Kept as a plain pointer, so the profile must outlive this entry's use of it. It is stored
    // even when the feature is still locked.
    userData_ = &profile;
    gameFlow_ = &flow;
    // The panel and onGetData must be set before this call: a feature that becomes available later
    // hears nothing until GetData runs again.
    if (onGetData && IsAvailable(profile.playTime, zelk::GameSettings::Instance()))
        onGetData(profile, flow);
}

void EntryPanel::OnClickEntry(bool state) {
    if (!userData_) return;
    if (!panel) {
        engine::LogWarning("EntryPanel: no panel in this scene for ", feature.visitEvent);
        return;
    }
    // Compared before SetActive, while the panel still has its old state. Without the test, a
    // second opening would find the ad already off, clear nativeHidden_, and the close would not
    // bring the ad back.
    if (state != panel->activeSelf()) ToggleNativeAd(state);
    panel->SetActive(state);
    // A reference into the profile, so setting it below changes the profile itself before it is
    // saved.
    bool& visitedFirstTime = userData_->*feature.visitedFirstTime;
    if (!visitedFirstTime) {
        zelk::GAManager::LogEvent(feature.firstVisitEvent);
        visitedFirstTime = true;
        if (gameFlow_) gameFlow_->SaveUserData();
    }
    if (state) zelk::GAManager::LogEvent(feature.visitEvent);
}

void EntryPanel::ToggleNativeAd(bool panelOpens) {
    NativeTraveling* native = NativeTraveling::Instance();
    if (!native || !native->nativeUI) return;
    if (panelOpens) {
        // Remembers whether the ad was showing, so that closing turns on only an ad that this
        // panel turned off.
        nativeHidden_ = native->nativeUI->activeSelf();
        if (nativeHidden_) native->TurnOffNative();
    } else if (nativeHidden_) {
        nativeHidden_ = false;
        native->TurnOnNative();
    }
}
