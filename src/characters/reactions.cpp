/*
 * Detects footfalls with short downward rays, bobs an arrow and reveals a row of icons in turn.
 * TouchesMap knows only the present moment, so FootParticleAutoPlay keeps the last answer and
 * plays on the change. The icon row must be filled through AddSesstionIcon before CallShowIcon,
 * which starts one delayed routine per recorded icon.
 */
#include "characters/reactions.h"

#include "characters/player.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

using namespace engine;

bool TouchesMap(Vec3 point, float reach) {
    // From just above the point, so a surface the point has sunk a little into still counts.
    RaycastHit hit;
    // The ray covers `reach` on both sides of the point: with 0.06 and a point at height 0, it
    // runs from 0.06 down to -0.06.
    return Physics::Raycast(point + Vec3::Up() * reach, -Vec3::Up(), 2 * reach, hit, true) &&
           hit.collider->gameObject().CompareTag("Map");
}

// [SECTION] UpArrow

void UpArrow::Start() {
    Vec3 p = transform().localPosition;
    // Both ends are fixed here: a start at y 5 swings between 5 and 15, one full bob per second.
    tween::LocalMove(transform(), {p.x, p.y + 10, 0}, 0.5f).SetLoops(-1, LoopType::Yoyo);
}

Component* UpArrow::CopyTo(GameObject& target) const {
    return target.AddComponent<UpArrow>();
}

// [SECTION] FootParticleAutoPlay

void FootParticleAutoPlay::Start() {
    particle_ = gameObject().GetComponent<ParticleSystem>();
}

Component* FootParticleAutoPlay::CopyTo(GameObject& target) const {
    // particle_ is not copied, because the new component's Start finds the effect on its own
    // object.
    return target.AddComponent<FootParticleAutoPlay>();
}

void FootParticleAutoPlay::FixedUpdate() {
    bool touching = TouchesMap(transform().position(), CallPlayerTriggerGround::kReach);
    if (touching && !touching_ && particle_) particle_->Play();
    touching_ = touching;
}

// [SECTION] ShowIconReaction

void ShowIconReaction::AddSesstionIcon(WhatIsItem whatIsItem) {
    for (const IconReaction& entry : iconReaction) {
        if (entry.whatIsItem != whatIsItem) continue;
        GameObject* iconNode = entry.iconTrans.get();
        if (!iconNode) return;
        sesstionIcon.push_back(iconNode);
        Transform* fill = iconNode->transform().GetChild(0);
        // A missing fill is stored as null, not skipped, so both lists keep the same indexes.
        sesstionIconFill.push_back(fill ? fill->gameObject().GetComponent<Image>() : nullptr);
        return;
    }
}

void ShowIconReaction::CallShowIcon() {
    for (size_t i = 0; i < sesstionIcon.size(); ++i)
        StartRoutine(ShowIcon(0.1f * float(i + 1), static_cast<int>(i)));
}

Routine ShowIconReaction::ShowIcon(float delay, int index) {
    co_await Wait(delay);
    // Looked up only after the wait, so the lists must not shrink while reveals are pending.
    GameObject* iconNode = sesstionIcon[size_t(index)].get();
    if (!iconNode) co_return;
    Sequence reveal = tween::NewSequence();
    reveal.Append(tween::Scale(iconNode->transform(), 1.1f, 0.5f))
        .Append(tween::Scale(iconNode->transform(), 1.0f, 0.15f));
    if (Ref<Image> fill = sesstionIconFill[size_t(index)]) {
        // The fill starts 0.8 s into the sequence (0.5 + 0.15 + 0.15) and ends at 1.1 s.
        reveal.AppendInterval(0.15f).Append(
            tween::To([fill] { return fill ? fill->fillAmount() : 0.0f; },
                      [fill](float v) {
                          if (fill) fill->SetFillAmount(v);
                      },
                      1.0f, 0.3f)
                .SetTarget(fill.get()));
    }
}
