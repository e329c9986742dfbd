// RewardOffer: the reward offer after a level (the RewardOffer subtree of
// content/Layouts/GamePlay.json): three cards of things the player does not own yet (a model,
// an effect and a walk, or up to three win animations), each claimed from the level with a
// rewarded ad. The game stands still while the offer is open.
#pragma once

#include "engine/core/object.h"
#include "engine/core/time_holds.h"
#include "ui/reward_claims.h"

struct AllModelData;
struct CustomizeData;
struct UserData;
namespace engine {
class Image;
class Text;
}  // namespace engine

class RewardOffer : public engine::Component {
  public:
    // Binds the fields to the nodes under RewardOffer of the game-play layout `root` and hooks
    // its buttons. A node the layout lacks leaves its field empty.
    void BindLayout(engine::GameObject& root);
    // The claims reach `level` from now on.
    void GetData(RewardClaims& level);

    // The offer: a model, an effect and a walk the player does not own, or with `loadWinAnim`
    // up to three win animations; a card with nothing to offer is put away. Holds the game
    // clock until the offer closes.
    void LoadRewardItem(const UserData& profile, const AllModelData& allModelData,
                        const CustomizeData& customizeData, bool loadWinAnim);
    // Claims offer card `item` (0 model, 1 effect, 2 animation) and closes the offer; the
    // claim's rewarded ad holds the clock on its own while it is up.
    void OnClickClaimWinRewardItem(int item);
    // Closes the offer; the game runs again unless something else holds it.
    void OnClickCloseRewardItem();

    // [SECTION] Fields (bound by BindLayout)

    engine::Ref<engine::GameObject> uiCustomizeReward;
    // The offer's three card pictures; each card is its picture's grandparent.
    engine::Ref<engine::Image> modelItem, effectItem, animItem;
    engine::Ref<engine::Text> animItemTmp;
    // The pending picks, kept until a card is claimed.
    int tempModelItemIndex = -1;
    int tempEffectItemIndex = -1;  // an effect's effectID
    int tempEffectType = 0;
    int tempAnimItemIndex = -1;  // a walk animation
    bool animItemType = false;   // the animation card offers a walk animation
    engine::Ref<RewardClaims> claims;

  private:
    engine::TimeHold clockHold_{"reward offer"};
};
