// LikeCounter: the level's like counter of the game-play scene (the Likes subtree of
// content/Layouts/GamePlay.json): the count, the effects that pop out of it as likes come, and
// its heart, which turns over when the player picks a card and stays a heart. It slides in when
// the level starts, out with the topic banner, and back in after the win screen.
#pragma once

#include "engine/core/object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class LikeCounter : public engine::Component {
  public:
    // How far the like counter slides in and out.
    static constexpr float kLikeSlide = 600;
    // How long the heart takes to turn edge-on, and as long to turn back.
    static constexpr float kHeartTurnSeconds = 0.13f;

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
    // A pick landed: the heart turns edge-on and back, the same picture on both sides.
    void SelectReaction();

    // [SECTION] Fields (bound by BindLayout)

    engine::Ref<engine::Text> tmpSessionLike;
    engine::Ref<engine::GameObject> sessionLike;
    engine::Ref<engine::GameObject> sessionLikeChoseEffect;   // burst for likes of a pick
    engine::Ref<engine::GameObject> sessionLikeCircleEffect;  // ring for likes that come with time
    engine::Ref<engine::Image> selectReactionImg;             // the heart
};
