/*
 * Drives the round's screen parts: tweens move the banner, timer, reaction picture and score
 * board, and taps are forwarded to the level. BindLayout has to run first, since the methods act
 * on the nodes it finds and skip those that are missing. Tweens outlive the call that starts them,
 * so the timer, reaction and score methods first kill what still runs on their node, and sequences
 * are tied to that node with SetTarget so that the kill reaches them. Callbacks hold Refs because
 * their object may be gone by then.
 */
#include "ui/round_interface.h"

#include "engine/assets/assets.h"
#include "engine/assets/image.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/str.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "records/user_data.h"
#include "ui/layout_nodes.h"
#include "ui/like_counter.h"

using engine::GameObject;
using engine::Image;
using engine::Text;
using ui_nodes::Node;
using ui_nodes::NodeComponent;
using ui_nodes::OnTapLevel;
using ui_nodes::SetActive;
namespace tween = engine::tween;

namespace {

// The score board's heights: shown, and put away below the screen.
constexpr float kPointHolderShownY = -500;
// ShowPoint slides out to this height and HidePoint jumps to it, so the next slide in starts from
// the same place.
constexpr float kPointHolderAwayY = -940;

// The board's cards face down, ready to flip at the next showing.
void TurnCardsDown(const std::vector<engine::Ref<GameObject>>& cards) {
    for (const auto& card : cards) {
        if (card) card->transform().SetLocalEulerAngles({0, 180, 0});
    }
}

}  // namespace

// [SECTION] Binding

void RoundInterface::BindLayout(GameObject& root) {
    choseTimeFill = NodeComponent<Image>(root, "Timer/Fill");
    uiTopic = Node(root, "TopicBanner");
    tmpTopic = NodeComponent<Text>(root, "TopicBanner/Text");
    tmpTopicBattleCount = NodeComponent<Text>(root, "TopicBanner/Battle");
    topicIcon = NodeComponent<Image>(root, "TopicBanner/Icon");
    topicRandomImage = {"Sprites/UI/panel_white.png", "Sprites/UI/panel_cream.png",
                        "Sprites/UI/panel_pink.png", "Sprites/UI/panel_lavender.png"};
    reactionTmp = NodeComponent<Image>(root, "ReactionTmp");
    equipNowButton = Node(root, "EquipNowButton");

    mapProgress = Node(root, "MapProgress");
    likePrefab = Node(root, "MapProgress/LikeMark");
    likeContainer = Node(root, "MapProgress/Marks");

    pointHolder = Node(root, "Score/Points");
    point1 = Node(root, "Score/Points/Point_1");
    point2 = Node(root, "Score/Points/Point_2");
    point3 = Node(root, "Score/Points/Point_3");
    tmpPoint1 = NodeComponent<Text>(root, "Score/Points/Point_1/Text");
    tmpPoint2 = NodeComponent<Text>(root, "Score/Points/Point_2/Text");
    tmpPoint3 = NodeComponent<Text>(root, "Score/Points/Point_3/Text");

    continueButton = Node(root, "ContinueButton");

    OnTapLevel(root, "EquipNowButton", this, &GamePlayActions::EquipItemNow);
    OnTapLevel(root, "ContinueButton", this, &GamePlayActions::ContinueRatingShow);
    // Cards 0 to 3 pick their card; 4 is the ad-unlock area of card 3, 5 the yes of the
    // question it may ask first.
    for (int k = 0; k < 4; ++k) {
        OnTapLevel(root, engine::Str("Cards/Card_", k), this,
                   [k](GamePlayActions& level) { level.OnClickItem(k); });
    }
    OnTapLevel(root, "Cards/Card_3/AdArea", this,
               [](GamePlayActions& level) { level.OnClickItem(4); });
    OnTapLevel(root, "Cards/Card_3/AdConfirm", this,
               [](GamePlayActions& level) { level.OnClickItem(5); });
}

void RoundInterface::GetData(GamePlayActions& level) {
    gamePlayManager = &level;
}

// [SECTION] Banner and timer

void RoundInterface::RenderUserData(const UserData& profile) {
    // Play 1 leaves the banner's text as it is; play 2 gives BATTLE 2.
    if (profile.playTime == 1) return;
    if (tmpTopicBattleCount) tmpTopicBattleCount->text = engine::Str("BATTLE ", profile.playTime);
}

void RoundInterface::ShowTopic(const std::string& topic, const std::string& topicIconAddress) {
    if (!uiTopic) return;
    if (auto* background = uiTopic->GetComponent<Image>(); background && !topicRandomImage.empty())
        background->sprite =
            topicRandomImage[size_t(engine::Random::Range(0, int(topicRandomImage.size())))];
    if (tmpTopic) tmpTopic->text = topic;
    if (topicIcon && !topicIconAddress.empty()) topicIcon->sprite = topicIconAddress;
    uiTopic->SetActive(true);
    engine::Transform& banner = uiTopic->transform();
    engine::Ref<GameObject> target = uiTopic;
    // The breathing starts only when the slide is done. It grows to 1.04 and back, 0.8 seconds
    // each way, without end, until TurnOffTopic kills it.
    tween::LocalMoveY(banner, kTopicShownY, 0.5f).OnComplete([target] {
        // The banner breathes while it stays up.
        if (target)
            tween::Scale(target->transform(), 1.04f, 0.8f)
                .SetEase(engine::Ease::InOutSine)
                .SetLoops(-1, engine::LoopType::Yoyo);
    });
}

void RoundInterface::TurnOffTopic() {
    if (uiTopic) {
        // The endless breathing also drives the scale, so it must stop before the shrink to 0 can
        // take hold.
        tween::KillAll(uiTopic.get());
        engine::Ref<GameObject> target = uiTopic;
        tween::Scale(uiTopic->transform(), 0, 0.5f).OnComplete([target] {
            if (target) target->SetActive(false);
        });
    }
    // Outside the banner check, so the counter leaves even when there is no banner.
    if (likes) likes->HideLike();
}

void RoundInterface::ShowChoseTime(float choseTime) {
    if (!choseTimeFill) return;
    // A drain still running from a round cut short by equip-now gives way to this one.
    tween::KillAll(choseTimeFill.get());
    // The fill's parent is the whole timer, which HideChoseTime switches off, so it is switched on
    // again here.
    if (engine::Transform* timer = choseTimeFill->transform().parent())
        timer->gameObject().SetActive(true);
    // Set at once, so that the drain starts from full wherever the last one stopped.
    choseTimeFill->SetFillAmount(1);
    ui_nodes::FillTo(choseTimeFill, 0, choseTime);
}

void RoundInterface::HideChoseTime() {
    if (!choseTimeFill) return;
    tween::KillAll(choseTimeFill.get());
    if (engine::Transform* timer = choseTimeFill->transform().parent())
        timer->gameObject().SetActive(false);
}

void RoundInterface::ShowEquipNow(bool shown) {
    SetActive(equipNowButton, shown);
}

// [SECTION] Reaction picture and score board

void RoundInterface::LoadReachtionTmp(const std::string& spritePath) {
    engine::Ref<RoundInterface> self(this);
    // The file is loaded as raw text only to test that it reads as a PNG; the sprite itself is set
    // by path afterwards.
    engine::Assets::LoadAsync<engine::TextAsset>(spritePath)
        .Completed([self, spritePath](const engine::AssetHandle<engine::TextAsset>& handle) {
            int width = 0, height = 0;
            bool picture = handle.Status() == engine::AsyncStatus::Succeeded &&
                           engine::ReadPngSize(handle.Result()->text, width, height);
            if (!picture) {
                engine::LogWarning("AssetReference failed to load.");
                return;
            }
            // The load may finish after this component has gone, hence the Ref.
            if (self) self->ShowReactionTmp(spritePath);
        });
}

void RoundInterface::ShowReactionTmp(const std::string& sprite) {
    if (!reactionTmp) return;
    reactionTmp->sprite = sprite;
    engine::Transform& t = reactionTmp->transform();
    GameObject* node = &reactionTmp->gameObject();
    // An older run would otherwise go on moving the node, and its last callback would clear the
    // sprite just set.
    tween::KillAll(node);
    node->SetActive(true);
    engine::Ref<Image> picture = reactionTmp;
    // Joined steps run beside the step before them. Pop in 0.15, wait 0.15, tilt there and back
    // 1.5, fly off 0.15 and wait 0.5 give about 2.45 seconds until the sprite is cleared.
    tween::NewSequence()
        .Append(tween::Scale(t, 1, 0.15f))
        .Join(tween::LocalMove(t, engine::Vec3::Zero(), 0.1f))
        .AppendInterval(0.15f)
        .Append(tween::LocalRotate(t, {5, 10, 0}, 0.75f).SetLoops(2, engine::LoopType::Yoyo))
        .Append(tween::LocalMove(t, {1000, 800, -400}, 0.1f))
        .Join(tween::Scale(t, 0, 0.15f))
        .AppendInterval(0.5f)
        .AppendCallback([picture] {
            // The picture is let go once it has flown off.
            if (picture) picture->sprite.clear();
        })
        .SetTarget(node);
}

void RoundInterface::ShowPoint(int first, int second, int third) {
    if (tmpPoint1) tmpPoint1->text = engine::Str(first);
    if (tmpPoint2) tmpPoint2->text = engine::Str(second);
    if (tmpPoint3) tmpPoint3->text = engine::Str(third);
    if (!pointHolder || !point1 || !point2 || !point3) return;
    engine::Transform& holder = pointHolder->transform();
    std::vector<engine::Ref<GameObject>> cards{point1, point2, point3};
    pointHolder->SetActive(true);
    tween::KillAll(pointHolder.get());
    // Appended steps follow one another: 0.25 in, three flips of 0.5, a pause of 0.5 and 0.25 out
    // make 2.5 seconds. The cards turn face down only after the board is away, so that is not
    // seen.
    auto sequence = tween::NewSequence();
    sequence.Append(tween::LocalMove(holder, {0, kPointHolderShownY, 0}, 0.25f));
    for (const auto& card : cards)
        sequence.Append(tween::LocalRotate(card->transform(), {0, 0, 0}, 0.5f));
    sequence.AppendInterval(0.5f)
        .Append(tween::LocalMove(holder, {0, kPointHolderAwayY, 0}, 0.25f))
        .AppendCallback([cards] { TurnCardsDown(cards); })
        .SetTarget(pointHolder.get());
}

void RoundInterface::ShowContinue(bool shown) {
    SetActive(continueButton, shown);
}

void RoundInterface::HidePoint() {
    if (!pointHolder) return;
    // Killing comes first, or a running slide would overwrite the height. It also drops the
    // callback that turns the cards down, so that is done here.
    tween::KillAll(pointHolder.get());
    pointHolder->transform().localPosition.y = kPointHolderAwayY;
    TurnCardsDown({point1, point2, point3});
    pointHolder->SetActive(false);
}

// [SECTION] Map progress

void RoundInterface::RenderNextMapProgress(int likeRequire, int /*maxLike*/) {
    if (!likePrefab || !likeContainer) return;
    int step;
    // The requirement picks the spacing: 5000 gives 10 marks 500 apart, 200 gives 4 marks 50
    // apart, and below 50 there are none.
    if (likeRequire >= 5000) {
        step = 500;
        // The ruler's height is one unit per like, so 6000 likes make it 6000 high.
        if (auto* node = mapProgress ? mapProgress->GetComponent<engine::UINode>() : nullptr)
            node->size = {256, static_cast<float>(likeRequire)};
    } else if (likeRequire >= 50) {
        step = 50;
    } else {
        return;
    }
    int marks = likeRequire / step;
    for (int i = 0; i < marks; ++i) {
        GameObject* mark = engine::Instantiate(*likePrefab, &likeContainer->transform());
        mark->SetActive(true);
        engine::Transform& t = mark->transform();
        // The first mark stands for the full requirement; it keeps its place in the container but
        // shows nothing.
        if (i == 0) {
            for (engine::Transform* child : t.children())
                child->gameObject().SetActive(false);
            continue;
        }
        // Labels count down from the requirement: for 200 they read 150, 100 and 50.
        if (t.childCount() > 1) {
            if (auto* label = t.GetChild(1)->gameObject().GetComponent<Text>())
                label->text = engine::Str(likeRequire - step * i);
        }
    }
}
