// Stands in for the level in the interface's tests: records what the interface asks of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/str.h"
#include "ui/game_play_actions.h"
#include "ui/reward_claims.h"

// It takes the reward offer's claims too, as the level's results do.
class RecordingLevel : public engine::Component, public GamePlayActions, public RewardClaims {
  public:
    // Calls are kept in the order they arrive, each as the method's name followed by its arguments
    // with single spaces between. Tests compare the whole strings, so a change of wording or
    // spacing here breaks their expectations.
    std::vector<std::string> calls;

    void StartGame() override { calls.push_back("StartGame"); }
    void EquipItemNow() override { calls.push_back("EquipItemNow"); }
    void OnClickItem(int index) override { calls.push_back(engine::Str("OnClickItem ", index)); }
    void ShowSuggestCustomizeDone() override { calls.push_back("ShowSuggestCustomizeDone"); }
    void MarkHadInternet() override { calls.push_back("MarkHadInternet"); }
    void ShowUpgradeEffect() override { calls.push_back("ShowUpgradeEffect"); }
    void ContinueRatingShow() override { calls.push_back("ContinueRatingShow"); }
    void CombackHome() override { calls.push_back("CombackHome"); }
    void GoCustomize() override { calls.push_back("GoCustomize"); }
    void GoQueenEvent() override { calls.push_back("GoQueenEvent"); }
    // The four numbers keep the parameter order: item 1, index 3, effect type 0 and animation type
    // 1 are recorded as "UICallClaimWinReward 1 3 0 1".
    void UICallClaimWinReward(int item, int index, int effectType, int animType) override {
        calls.push_back(
            engine::Str("UICallClaimWinReward ", item, " ", index, " ", effectType, " ", animType));
    }
    // The qualified name picks the token held by the engine object; a plain lifeToken() would call
    // this override again without end.
    const std::shared_ptr<engine::LifeToken>& lifeToken() const override {
        return engine::Object::lifeToken();
    }
};
