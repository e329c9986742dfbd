/*
 * Animates the like counter and its effects with tweens on the nodes that BindLayout found; a
 * missing node is skipped. The slides change the position of sessionLike, while the shrink and the
 * pop both change its scale. The effects and the heart are nodes of their own, whose running
 * tweens are stopped before new ones start.
 */
#include "ui/like_counter.h"

#include "engine/core/str.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "ui/layout_nodes.h"

using engine::GameObject;
using engine::Image;
using engine::Text;
using ui_nodes::Node;
using ui_nodes::NodeComponent;
namespace tween = engine::tween;

void LikeCounter::BindLayout(GameObject& root) {
    tmpSessionLike = NodeComponent<Text>(root, "Likes/Text");
    sessionLike = Node(root, "Likes");
    sessionLikeChoseEffect = Node(root, "Likes/ChoseEffect");
    sessionLikeCircleEffect = Node(root, "Likes/CircleEffect");
    selectReactionImg = NodeComponent<Image>(root, "Likes/Reaction");
}

void LikeCounter::ShowLike() {
    if (!sessionLike) return;
    engine::Transform& t = sessionLike->transform();
    // The target is measured from where the counter stands, so calls must alternate with HideLike:
    // from x = -600 one call ends at 0, and a second would carry it on to 600.
    tween::LocalMoveX(t, t.localPosition.x + kLikeSlide, 0.5f);
}

void LikeCounter::HideLike() {
    if (!sessionLike) return;
    engine::Transform& t = sessionLike->transform();
    tween::LocalMoveX(t, t.localPosition.x - kLikeSlide, 0.5f);
}

void LikeCounter::LikeMoving() {
    // In this class only the pop in RenderLikeEffect, which ends at scale 1, brings the size back.
    if (sessionLike) tween::Scale(sessionLike->transform(), 0, 0.5f).SetDelay(1);
}

void LikeCounter::RenderLike(int like) {
    if (tmpSessionLike) tmpSessionLike->text = engine::Str(like, " LIKE");
}

void LikeCounter::RenderLikeEffect(bool byTime) {
    // The effects are UI pictures that pop out of the counter and fade as they grow.
    if (const engine::Ref<GameObject>& effect =
            byTime ? sessionLikeCircleEffect : sessionLikeChoseEffect) {
        engine::Transform& t = effect->transform();
        // An earlier pop must stop first, or its completion would switch the node off in the
        // middle of this one.
        tween::KillAll(effect.get());
        effect->SetActive(true);
        t.localScale = engine::Vec3{0.3f, 0.3f, 1};
        engine::Ref<GameObject> target = effect;
        tween::Scale(t, 1.4f, 0.5f).OnComplete([target] {
            if (target) target->SetActive(false);
        });
    }
    if (!sessionLike) return;
    engine::Transform& t = sessionLike->transform();
    tween::NewSequence()
        .Append(tween::Scale(t, 1.15f, 0.25f))
        .Append(tween::Scale(t, 1.0f, 0.5f))
        .SetTarget(sessionLike.get());
}

void LikeCounter::SelectReaction() {
    if (!selectReactionImg) return;
    engine::Transform& t = selectReactionImg->transform();
    tween::KillAll(&selectReactionImg->gameObject());
    // The full width is written as 1, not read: a turn stopped halfway may have left x at 0.4, and
    // the heart would stay that narrow.
    const engine::Vec3 shown{1, t.localScale.y, t.localScale.z};
    tween::NewSequence()
        .Append(tween::Scale(t, engine::Vec3{0, shown.y, shown.z}, kHeartTurnSeconds))
        .Append(tween::Scale(t, shown, kHeartTurnSeconds))
        .SetTarget(&selectReactionImg->gameObject());
}
