// OnlineRewardManager: the chain of timed gifts of the game-play scene's home screen (the
// OnlineReward subtree of content/Layouts/GamePlay.json, with the countdown and the badge on the
// home screen's online button). Each gift waits its time from the app's launch or the last claim,
// whichever is later, in wall-clock time (time in the background counts, and a changed device
// clock moves the end accordingly); once the wait is over the gift is ready, saved as ready, and
// claimed with a rewarded ad. After the last gift the pop-up shows that everything is claimed.
//
// The wait's start is the run's (the game manager's requireTime): leaving and entering the scene
// continues the same wait, a new launch starts it again for a gift that was not ready yet, and a
// gift that was ready stays ready.
#pragma once

#include <functional>
#include <memory>

#include "ads_game/game_ads.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/wallclock.h"
#include "records/catalogue.h"

struct UserData;
class GameFlow;
namespace engine {
class Text;
}

class OnlineRewardManager : public engine::Component {
  public:
    // [SECTION] Binding (the scene)

    // Binds the fields to the nodes under OnlineReward of the game-play layout `root` and to the
    // countdown and badge of the home screen's online button, and hooks the claim button.
    void BindLayout(engine::GameObject& root);

    std::shared_ptr<const OnlineRewardData> onlineRewardData;
    std::shared_ptr<const TopicData> topicData;  // the pictures of the items' topics
    GameAds* ads = &GameAds::Default();          // a test gives a fake
    // The run's wait start (set at launch and at every claim), kept outside the scene.
    std::function<engine::DateTime()> getRequireTime;
    std::function<void(engine::DateTime)> setRequireTime;

    // [SECTION] Operations

    // The level's profile: stores it with the flow, starts the wait and shows the current gift.
    void OnlineRewardGetData(UserData& profile, GameFlow& flow);
    // The end of the current gift's wait: at once for a gift already ready, else the run's wait
    // start plus the gift's time; the countdown runs on the fixed step. Nothing once all are
    // claimed.
    void LoadRewardCountDownTime();
    // Lists the rewards of gift `index`, or shows the all-claimed display for -1.
    void LoadRewardItem(int index);
    // The wait is over: badge and claim button show, the countdowns go; saved as ready.
    void ReadyToClaim();
    // Asks for a rewarded ad ("Claim Online Reward"); the gift is claimed when it is earned.
    void OnClickClaim();
    // Grants gift `index`, logs "online_reward_ads_unlock", moves on to the next gift (-1 after
    // the last) and starts its wait now; the claimed mark shows until the pop-up closes. A gift
    // that is not the current ready one grants nothing; returns whether it granted.
    bool ClickClaimReward(int index);
    // After a claim, once the pop-up has closed: the next gift waits.
    void ResetOnlineReward();

    // `time` plus the hours, then the minutes, then the seconds.
    static engine::DateTime AddedTime(engine::DateTime time, float hours, float minutes,
                                      float seconds);

    void FixedUpdate() override;

    // [SECTION] Fields (bound by BindLayout; state)

    engine::Ref<engine::GameObject> entryTemplate;
    engine::Ref<engine::GameObject> itemParent;
    engine::Ref<engine::GameObject> rewardReady;
    engine::Ref<engine::Text> countDownTimeTmpHome;
    engine::Ref<engine::Text> countDownTimeTmpPopup;
    engine::Ref<engine::GameObject> tmpClaimIn;
    engine::Ref<engine::GameObject> btnClaim;
    engine::Ref<engine::GameObject> imgClaimed;
    engine::Ref<engine::GameObject> uiOnlineReward;
    engine::Ref<engine::GameObject> uiClaimAll;
    engine::Ref<engine::GameObject> rubyCounter;  // where claimed rubies fly to
    UserData* userData = nullptr;
    engine::Ref<GameFlow> gamePlayManager;
    engine::DateTime requireTime;  // the end of the current wait
    bool triggerShowLoadingTime = false;
    bool justClaimReward = false;

  private:
    engine::Routine AfterClaim();
    void ShowCountdowns(bool shown);
    const OnceOnlineReward* Gift(int index) const;
};
