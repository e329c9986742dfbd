// EntryPanel: a reward feature's entry button on the home screen and the panel it opens. One
// class serves the daily reward, the online gift and the achievements, each described by a
// Feature: where its button is, the setting of the play count that opens it, the profile's
// first-visit flag and the analytics events of a visit. The panels come with the features' own
// managers, which bind them; until a feature's panel is in the scene its entry never shows, and
// opening it only warns.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "ui/home_entry.h"

class HomeScreen;

class EntryPanel : public engine::Component, public HomeEntry {
  public:
    struct Feature {
        const char* name;                     // the entry's object
        const char* button;                   // the entry button's path in the game-play layout
        int zelk::GameSettings::*unlockPlay;  // the play count from which the feature is open
        bool UserData::*visitedFirstTime;     // set on the first opening ever
        const char* firstVisitEvent;          // logged once, on the first opening ever
        const char* visitEvent;               // logged on every opening
    };
    static const Feature kDailyReward;
    static const Feature kOnlineReward;
    static const Feature kAchievements;

    // A new entry of `feature` on its own object, bound to its button of the game-play layout
    // under `root` (when there is one) and registered with `home`.
    static EntryPanel* Add(const Feature& feature, engine::GameObject* root, HomeScreen& home);

    Feature feature{};
    // The feature's panel, bound by the feature's manager; empty until it is in the scene.
    engine::Ref<engine::GameObject> panel;
    // The feature's manager, set with the panel: it gets the profile and the flow with the
    // entry, when the feature is open on the profile's play count.
    std::function<void(UserData&, GameFlow&)> onGetData;

    // Opens (true) or closes the panel. The first opening ever logs firstVisitEvent, sets the
    // profile's flag and saves; every opening logs visitEvent. Does nothing before the profile
    // has come; without the panel it only warns. The native ad panel, when it shows, is turned
    // off while the panel is open and on again when it closes.
    void OnClickEntry(bool state);

    // [SECTION] HomeEntry

    engine::GameObject* EntryButton() const override { return button_.get(); }
    // Open from the feature's play count on, and only once its panel is in the scene.
    bool IsAvailable(int playTime, const zelk::GameSettings& settings) const override;
    void GetData(UserData& profile, GameFlow& flow) override;
    const std::shared_ptr<engine::LifeToken>& lifeToken() const override {
        return engine::Object::lifeToken();
    }

  private:
    void ToggleNativeAd(bool panelOpens);

    engine::Ref<engine::GameObject> button_;
    bool nativeHidden_ = false;  // this panel turned the native ad off when it opened
    UserData* userData_ = nullptr;
    engine::Ref<GameFlow> gameFlow_;
};
