// LevelResults: what a finished level pays and unlocks, as one routine that reads top to bottom
// (ShowResults): the summary after the rating show (play count, stars, the place's rubies and
// analytics), the win or lose screen, the collect with its rubies flying into the wallet, the
// camera's turn back up the runway, the map progress with the new-map popup, the topic progress
// that unlocks the next topic every fifth win, and the scene the player picks next. The
// routine awaits the result screens' steps (ui/result_screens.h); the screens never call the
// level. The reward offer's claims, paid for with a rewarded ad, are here too.
//
// It lives on the level's scene beside GamePlayManager, whose level state (profile, flow,
// topic, contestants, likes, interface) it reads; the scene builder binds the fields below.
#pragma once

#include <string_view>

#include "ads_game/game_ads.h"
#include "engine/core/object.h"
#include "ui/reward_claims.h"

class GameFlow;
class GamePlayManager;

class LevelResults : public engine::Component, public RewardClaims {
  public:
    // Rubies paid for a place: 10 x `bonusCost` + 200, 150, 125 or 100 for first to fourth; 0
    // for any other place.
    static int GetExactlyRubyReward(int playerRank, int bonusCost);
    // Pieces a payment flies in: plain and doubled.
    static constexpr int kRubyPieces = 10;
    static constexpr int kRubyRewardPieces = 15;
    // Where the ruby counter rests while the result screens are up.
    static constexpr float kRubyResultY = 506.5f;
    // The lose screen's replay waits this long for the rubies to land before the scene goes.
    static constexpr float kReplaySeconds = 2;

    // [SECTION] Bound by the scene

    engine::Ref<GamePlayManager> level;
    // The ruby flight: the picture each flying ruby copies, where rubies appear and the wallet
    // counter they fly to, all UI nodes of one canvas.
    engine::Ref<engine::GameObject> rubyTemplate;
    engine::Ref<engine::GameObject> spawnPos;
    engine::Ref<engine::GameObject> walletPos;
    // The bottom and top of the map progress column the player's figure climbs.
    engine::Ref<engine::GameObject> mapProgressFirstPoint;
    engine::Ref<engine::GameObject> mapProgressFinalPoint;
    // Where the reward offer's ads are asked for; tests give a fake.
    GameAds* ads = &GameAds::Default();

    // [SECTION] Where the results stand

    int sessionRuby = 0;      // the place's rubies, set by the summary
    int rubiesInFlight = 0;   // flying rubies not yet in the wallet
    bool showUIDone = false;  // the map and topic progress have shown

    // [SECTION] The results

    // The whole of a level's end, started by the rating show once the camera has closed in.
    engine::Routine ShowResults();
    // The summary: play count, stars, the place's rubies and analytics, then the win or the
    // lose screen. True for a win. It runs once a level (the level's ratingShowDone).
    bool SummaryGamePlaySession();

    // Pays the place's rubies in 10 pieces that fly to the wallet.
    void GetRuby();
    // The bonus ad's doubled rubies: twice the place's rubies in 15 pieces.
    void GetRubyReward();
    // The bonus ad's doubled stars: the level's stars once more.
    void GetStarReward();
    // Pays `amount` rubies in `pieces` rubies that fly to the wallet, later ones faster; the
    // payment is on record as in flight at once and in the wallet with its last piece.
    // `source` names it for the analytics currency event.
    void SpawnRubys(float amount, int pieces, std::string_view source);

    // The reward offer: 0 a model, an effect and a walk, 1 up to three win animations.
    void LoadPopupReward(int winAnim);
    void UICallClaimWinReward(int item, int index, int effectType, int animType) override;
    const std::shared_ptr<engine::LifeToken>& lifeToken() const override {
        return engine::Object::lifeToken();
    }

    // Pays what is still flying to the wallet.
    void OnDestroy() override;

    // The likes of the level against the map's requirement: the map progress bar, and the
    // next map with its popup when the requirement is met. Ends once the bar has shown (and
    // the popup was closed).
    engine::Routine CompareLike();
    // The topic progress of a won level: every fifth win unlocks the next topic. False when
    // every topic is unlocked already (the queen event takes over).
    bool SummaryGamePlaySessionDone();

  private:
    void MoveRubyToWallet(engine::GameObject& ruby, float value, float seconds);

    bool mapUnlocked_ = false;    // this level's likes unlocked the next map
    engine::Ref<GameFlow> flow_;  // whose wallet the rubies in flight go to
};
