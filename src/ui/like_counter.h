// LikeCounter: the level's like counter of the game-play scene (the Likes subtree of
// content/Layouts/GamePlay.json): the count, the effects that pop out of it as likes come, and
// its reaction badge, which reacts to the card the player picks. It slides in when the level
// starts, out with the topic banner, and back in after the win screen.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class LikeCounter : public engine::Component {
  public:
    // How far the like counter slides in and out.
    static constexpr float kLikeSlide = 600;
    // Index of the neutral pick reaction in reactionIcon.
    static constexpr int kNeutralReaction = 4;

    // Binds the fields to the nodes under Likes of the game-play layout `root`.
    void BindLayout(engine::GameObject& root);

    void ShowLike();
    void HideLike();
    // The counter shrinks away after a second.
    void LikeMoving();
    // "{0} LIKE".
    void RenderLike(int like);
    // A pop of the counter, with the ring for likes that come with time (`byTime`) or the burst
    // for likes of a pick.
    void RenderLikeEffect(bool byTime);
    // The badge turns to the reaction for card `index` (0 to 3); ResetSelectReaction turns it
    // back to neutral after half a second.
    void SelectReaction(int index);
    void ResetSelectReaction();

    // [SECTION] Fields (bound by BindLayout)

    engine::Ref<engine::Text> tmpSessionLike;
    engine::Ref<engine::GameObject> sessionLike;
    engine::Ref<engine::GameObject> sessionLikeChoseEffect;   // burst for likes of a pick
    engine::Ref<engine::GameObject> sessionLikeCircleEffect;  // ring for likes that come with time
    engine::Ref<engine::Image> selectReactionImg;
    std::vector<std::string> reactionIcon;  // by picked card, then the neutral one

  private:
    // Turns the badge to reaction `index` after `delay` seconds.
    void FlipReaction(int index, float delay);
    void SetReactionIcon(int index);
};
