// The game-play scene's retention features: the daily reward calendar, the online gifts and the
// achievements, each a manager bound to its panel of the game-play layout and handed to its entry
// on the home screen, which shows the entry's button from the feature's play count on, opens the
// panel and gives the manager the level's profile.
//
//   RetentionFeatures features = BuildRetentionFeatures(*layout, ui, content);
#pragma once

#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "engine/core/wallclock.h"

struct AchievementData;
struct DailyRewardData;
struct GamePlayInterface;
struct OnlineRewardData;
struct TopicData;
class AchievementManager;
class DailyRewardManager;
class GameAds;
class OnlineRewardManager;

// What the features read: the run's catalogues, and the run's online wait start (the game
// manager's requireTime).
struct RetentionContent {
    std::shared_ptr<const DailyRewardData> dailyRewardData;
    std::shared_ptr<const OnlineRewardData> onlineRewardData;
    std::shared_ptr<const AchievementData> achievementData;
    std::shared_ptr<const TopicData> topicData;
    std::function<engine::DateTime()> getRequireTime;
    std::function<void(engine::DateTime)> setRequireTime;
    GameAds* ads = nullptr;  // the game's ads unless a test gives a fake
};

struct RetentionFeatures {
    engine::Ref<DailyRewardManager> daily;
    engine::Ref<OnlineRewardManager> online;
    engine::Ref<AchievementManager> achievements;
};

// Creates the three managers, each on an object of its own, binds them to the game-play layout
// `layout` and gives their panels to the entries of `ui` (an entry without its panel in the
// layout stays hidden, as before). A feature whose catalogue is missing is left out.
RetentionFeatures BuildRetentionFeatures(engine::GameObject& layout, const GamePlayInterface& ui,
                                         const RetentionContent& content);
