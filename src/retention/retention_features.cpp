/*
 * Connects up to three reward managers to the game-play layout. A feature is built only when its
 * catalogue is present and BindEntry finds both its entry and its panel. The new manager then gets
 * its data, is bound to the layout, and leaves a callback on the entry, through which the profile
 * and flow later reach it. Features do not depend on one another, so one that is left out does not
 * stop the next.
 */
#include "retention/retention_features.h"

#include "records/catalogue.h"
#include "retention/achievements.h"
#include "retention/daily_reward.h"
#include "retention/online_reward.h"
#include "ui/entry_panel.h"
#include "ui/game_play_interface.h"
#include "ui/layout_nodes.h"

using engine::GameObject;

namespace {

// Gives `entry` the panel at `panelPath` and hooks the panel's close button; false when the
// layout has no such panel.
bool BindEntry(GameObject& layout, const engine::Ref<EntryPanel>& entry, const char* panelPath,
               const char* closePath) {
    GameObject* panel = ui_nodes::Node(layout, panelPath);
    // A null entry fails here as well, before anything is changed, so the caller creates no
    // manager for it.
    if (!entry || !panel) return false;
    entry->panel = panel;
    // The tap handler outlives this call, so it keeps its own Ref and tests it at each tap.
    engine::Ref<EntryPanel> self = entry;
    ui_nodes::OnTap(layout, closePath, [self] {
        if (self) self->OnClickEntry(false);
    });
    return true;
}

}  // namespace

RetentionFeatures BuildRetentionFeatures(GameObject& layout, const GamePlayInterface& ui,
                                         const RetentionContent& content) {
    RetentionFeatures features;
    // The catalogue is tested first: without it BindEntry never runs and the entry is given no
    // panel.
    if (content.dailyRewardData &&
        BindEntry(layout, ui.dailyReward, "DailyReward", "DailyReward/Panel/CloseButton")) {
        auto* daily = GameObject::Create("DailyRewardManager")->AddComponent<DailyRewardManager>();
        daily->dailyRewardData = content.dailyRewardData;
        daily->topicData = content.topicData;
        // A null here leaves the manager with the ads it already has.
        if (content.ads) daily->ads = content.ads;
        daily->BindLayout(layout);
        engine::Ref<DailyRewardManager> self(daily);
        ui.dailyReward->onGetData = [self](UserData& profile, GameFlow& flow) {
            if (self) self->DailyRewardGetData(profile, flow);
        };
        features.daily = daily;
    }
    if (content.onlineRewardData &&
        BindEntry(layout, ui.onlineReward, "OnlineReward", "OnlineReward/Panel/CloseButton")) {
        auto* online =
            GameObject::Create("OnlineRewardManager")->AddComponent<OnlineRewardManager>();
        online->onlineRewardData = content.onlineRewardData;
        online->topicData = content.topicData;
        if (content.ads) online->ads = content.ads;
        // The wait start lives behind these two functions, not in the manager, so it can outlast
        // this scene's manager.
        online->getRequireTime = content.getRequireTime;
        online->setRequireTime = content.setRequireTime;
        online->BindLayout(layout);
        engine::Ref<OnlineRewardManager> self(online);
        ui.onlineReward->onGetData = [self](UserData& profile, GameFlow& flow) {
            if (self) self->OnlineRewardGetData(profile, flow);
        };
        features.online = online;
    }
    if (content.achievementData &&
        BindEntry(layout, ui.achievements, "Achievements", "Achievements/Panel/CloseButton")) {
        auto* achievements =
            GameObject::Create("AchievementManager")->AddComponent<AchievementManager>();
        achievements->achievementData = content.achievementData;
        achievements->topicData = content.topicData;
        achievements->BindLayout(layout);
        engine::Ref<AchievementManager> self(achievements);
        ui.achievements->onGetData = [self](UserData& profile, GameFlow& flow) {
            if (self) self->AchievementGetData(profile, flow);
        };
        features.achievements = achievements;
    }
    return features;
}
