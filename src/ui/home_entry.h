// HomeEntry: a feature's way onto the home screen. A feature (the daily reward, the online gift,
// the achievements, and those to come) registers one with the home screen when the scene is
// built; the home screen shows the entry's button when the feature is available and hides it
// otherwise, and hands it the profile when the level receives it. The home screen holds entries
// as Refs, so an entry whose feature has gone is skipped.
#pragma once

#include <memory>

#include "engine/core/object.h"

struct UserData;
class GameFlow;
namespace zelk {
class GameSettings;
}

class HomeEntry {
  public:
    // The entry's button on the home panel; null when the layout has none.
    virtual engine::GameObject* EntryButton() const = 0;
    // True when the feature is open to a player on play `playTime` under `settings`.
    virtual bool IsAvailable(int playTime, const zelk::GameSettings& settings) const = 0;
    // The level has its profile: the feature may read and change it, and save it through `flow`.
    virtual void GetData(UserData& profile, GameFlow& flow) = 0;

    // The implementing object's life token, so that engine::Ref<HomeEntry> reads as null once
    // the feature is gone.
    virtual const std::shared_ptr<engine::LifeToken>& lifeToken() const = 0;

  protected:
    ~HomeEntry() = default;
};
