// RoundInterface: what the game-play scene shows while the contestants walk and choose (the
// TopicBanner, Timer, Cards, EquipNowButton, ReactionTmp, Score, ContinueButton and MapProgress
// subtrees of content/Layouts/GamePlay.json): the topic banner with the battle count, the round
// timer, the card taps and the equip-now button, the picture that reacts to a pick, the
// three-score board and the continue button of the rating show and the map-progress ruler. Taps
// reach the level through GamePlayActions. The like counter beside it is its own presenter, which
// the banner takes along when it goes.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "ui/game_play_actions.h"

struct UserData;
class LikeCounter;
namespace engine {
class Image;
class Text;
}  // namespace engine

class RoundInterface : public engine::Component {
  public:
    // Where the topic banner comes to rest.
    static constexpr float kTopicShownY = -435;

    // Binds the fields to the nodes of its subtrees of the game-play layout `root` and hooks the
    // card and equip-now buttons. A node the layout lacks leaves its field empty.
    void BindLayout(engine::GameObject& root);
    // The taps reach `level` from now on.
    void GetData(GamePlayActions& level);

    // From play 2 on, "BATTLE {0}" with the play count on the banner.
    void RenderUserData(const UserData& profile);
    // The banner with the topic's name and icon on one of its backgrounds drawn at random; it
    // slides in and breathes while it stays up.
    void ShowTopic(const std::string& topic, const std::string& topicIconAddress);
    // The banner shrinks away, and the like counter slides out with it.
    void TurnOffTopic();
    // Snaps the round timer full and drains it over `choseTime` seconds.
    void ShowChoseTime(float choseTime);
    // The round timer goes once the rounds are over.
    void HideChoseTime();
    // The equip-now button is up while a round runs.
    void ShowEquipNow(bool shown);
    // Loads the reaction picture at `spritePath` and plays it; a failed load shows nothing.
    void LoadReachtionTmp(const std::string& spritePath);
    // The three-score board: slides in, flips the cards, slides out.
    void ShowPoint(int point1, int point2, int point3);
    // The board goes at once, wherever it was, its cards face down: the result screens take
    // its place.
    void HidePoint();
    // The rating show's continue button, up while the ranking is held; its tap asks the level to
    // cut the hold short.
    void ShowContinue(bool shown);
    // The map-progress ruler: marks every 500 likes from 5000 on, every 50 from 50 on.
    void RenderNextMapProgress(int likeRequire, int maxLike);

    // [SECTION] Fields (bound by the scene, BindLayout)

    engine::Ref<engine::Image> choseTimeFill;
    engine::Ref<engine::GameObject> uiTopic;
    engine::Ref<engine::Text> tmpTopic;
    engine::Ref<engine::Text> tmpTopicBattleCount;
    std::vector<std::string> topicRandomImage;  // banner backgrounds, one drawn per level
    engine::Ref<engine::Image> topicIcon;
    engine::Ref<engine::Image> reactionTmp;
    engine::Ref<engine::GameObject> equipNowButton;
    // Score board: the holder slides in and the three cards flip face-up one by one.
    engine::Ref<engine::GameObject> pointHolder, point1, point2, point3;
    engine::Ref<engine::Text> tmpPoint1, tmpPoint2, tmpPoint3;
    engine::Ref<engine::GameObject> continueButton;
    // Map progress
    engine::Ref<engine::GameObject> mapProgress;
    engine::Ref<engine::GameObject> likePrefab;  // ruler mark; its child 1 is a Text
    engine::Ref<engine::GameObject> likeContainer;
    // The like counter that leaves with the banner.
    engine::Ref<LikeCounter> likes;
    engine::Ref<GamePlayActions> gamePlayManager;

  private:
    void ShowReactionTmp(const std::string& sprite);
};
