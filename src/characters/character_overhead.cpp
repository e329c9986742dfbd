// The part of Character a contestant shows over its head: its name plate and rank tag, the
// per-round item icons, the pick reaction, the score panel and the place plate at the ranking.
// (character.cpp has the outfit, the animations and the effects.)
#include <string>
#include <vector>

#include "characters/character.h"
#include "characters/figure.h"
#include "engine/assets/assets.h"
#include "engine/assets/image.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "records/game_events.h"

using namespace engine;

namespace {

// The pick picture and the score panel are authored for a board in the world; the overhead
// interface shows that board at this many canvas units per world unit.
constexpr float kCanvasUnitsPerWorldUnit = 1.0f / OverheadAnchor::kWorldUnitsPerCanvasUnit;

}  // namespace

// [SECTION] Name

void Character::SetCharacterName(const std::string& name) {
    if (characterNameTmp) characterNameTmp->text = name;
}

void Character::SetCharacterNameTag(const std::string& path) {
    Ref<Character> self(this);
    Assets::LoadAsync<TextAsset>(path).Completed([self, path](const AssetHandle<TextAsset>& h) {
        int width = 0, height = 0;
        if (!self || !h.Result() || !ReadPngSize(h.Result()->text, width, height)) return;
        if (Image* image = self->characterNameTagImg.get()) {
            image->SetEnabled(true);
            image->sprite = path;
            // A tag is as wide as its title and drawn at one pixel per canvas unit, so that its
            // title reads as large as the name under it.
            if (auto* node = image->gameObject().GetComponent<UINode>())
                node->size = {float(width), float(height)};
        }
    });
}

void Character::CharacterLoadNameImg(const std::string& picture) {
    if (characterNameBgImg) characterNameBgImg->sprite = picture;
}

void Character::TurnOffName() {
    if (characterName) tween::Scale(characterName->transform(), 0.0f, 0.5f).SetDelay(1);
    if (characterNameTag) tween::Scale(characterNameTag->transform(), 0.0f, 0.5f).SetDelay(1);
}

void Character::TurnOnName() {
    // The label is shown at its own scale on the overhead board (figure.h), facing the screen.
    if (characterName) characterName->transform().localScale = Vec3::One();
}

// [SECTION] Per-round icons

void Character::AddSesstionIcon(WhatIsItem whatIsItem, int index) {
    for (const IconReaction& entry : iconReaction) {
        if (entry.whatIsItem != whatIsItem) continue;
        GameObject* iconNode = entry.iconTrans.get();
        if (!iconNode) return;
        sesstionIcon.push_back(iconNode);
        Transform* fill = iconNode->transform().GetChild(0);
        sesstionIconFill.push_back(fill ? fill->gameObject().GetComponent<Image>() : nullptr);
        // The row shows the rounds in the order they were played.
        iconNode->SetActive(true);
        iconNode->transform().SetAsLastSibling();
        if (Image* image = iconNode->GetComponent<Image>();
            image && index >= 0 && index < static_cast<int>(icon.size()))
            image->sprite = icon[size_t(index)];
        return;
    }
}

void Character::CallShowIcon() {
    if (iconReactionRoot) iconReactionRoot->SetActive(true);
    for (size_t i = 0; i < sesstionIcon.size(); ++i)
        StartRoutine(ShowIcon(0.08f * float(i + 1), static_cast<int>(i)));
}

namespace {
Tween FillTo(const Ref<Image>& image, float end, float duration) {
    return tween::To([image] { return image ? image->fillAmount() : 0.0f; },
                     [image](float v) {
                         if (image) image->SetFillAmount(v);
                     },
                     end, duration)
        .SetTarget(image.get());
}
}  // namespace

Routine Character::ShowIcon(float delay, int index) {
    co_await Wait(delay);
    GameObject* iconNode = sesstionIcon[size_t(index)].get();
    if (!iconNode) co_return;
    Ref<Character> self(this);
    Sequence reveal = tween::NewSequence();
    reveal.Append(tween::Scale(iconNode->transform(), 1.1f, 0.5f))
        .Append(tween::Scale(iconNode->transform(), 1.0f, 0.15f));
    if (Ref<Image> fill = sesstionIconFill[size_t(index)]) {
        reveal.AppendInterval(0.15f).Append(FillTo(fill, 1, 0.25f).OnComplete([self, index] {
            if (self) self->StartRoutine(self->TurnOffReaction(index));
        }));
    }
}

Routine Character::TurnOffReaction(int index) {
    co_await Wait(1);
    GameObject* iconNode = sesstionIcon[size_t(index)].get();
    if (!iconNode) co_return;
    Sequence off = tween::NewSequence();
    if (Ref<Image> fill = sesstionIconFill[size_t(index)]) off.Append(FillTo(fill, 0, 0.25f));
    off.AppendInterval(0.15f)
        .Append(tween::Scale(iconNode->transform(), 1.1f, 0.15f))
        .Append(tween::Scale(iconNode->transform(), 0.0f, 0.5f));
}

// [SECTION] Reactions, score and rating

void Character::CharacterSelectReaction(int reactionIndex) {
    if (!SelectReaction || !SelectReactionParent) return;
    GameObject* copy = Instantiate(*SelectReaction, &SelectReactionParent->transform());
    copy->SetActive(true);
    Ref<Image> image = copy->GetComponent<Image>();
    if (image && reactionIndex >= 0 && reactionIndex < static_cast<int>(icon.size()))
        image->sprite = icon[size_t(reactionIndex)];

    float r1 = Random::Range(0.0f, 0.05f);
    float r2 = Random::Range(0.25f, 0.35f);
    SelectReactionPath = {Vec3{0.25f, r1, 0}, Vec3{0.55f, r2, 0}, Vec3{0.55f, r2, 0}};
    std::vector<Vec3> path;
    for (Vec3 p : SelectReactionPath)
        path.push_back(p * kCanvasUnitsPerWorldUnit);

    tween::LocalPath(copy->transform(), path, 5, PathType::CatmullRom, 10);
    tween::Scale(copy->transform(), 0.001f * kCanvasUnitsPerWorldUnit, 0.15f);
    Sequence fade = tween::NewSequence();
    fade.AppendInterval(0.35f);
    if (image) {
        fade.Append(tween::To([image] { return image ? image->color : Color::Clear(); },
                              [image](Color c) {
                                  if (image) image->color = c;
                              },
                              Color{image->color.r, image->color.g, image->color.b, 0}, 1)
                        .SetTarget(image.get()));
    }
    Ref<GameObject> gone(copy);
    fade.AppendInterval(2).AppendCallback([gone] {
        if (gone) Destroy(gone);
    });
}

void Character::RenderUILastGameSession(int score) {
    StartRoutine(Render(score));
}

Routine Character::Render(int score) {
    co_await Wait(2);
    if (characterName)
        characterName->transform().localPosition.y += 0.25f * kCanvasUnitsPerWorldUnit;
    if (uiLastGame) uiLastGame->SetActive(true);
    TurnOnName();
    co_await ScoreAdding(score);
}

Routine Character::ScoreAdding(int score) {
    do {
        co_await Wait(0.025f);
        ++tempScore;
        if (this->score) this->score->text = std::to_string(tempScore);
    } while (tempScore < score);
}

void Character::TranformByRating(float y) {
    tween::MoveY(transform(), y, 1);
}

void Character::ShowPlace(int place) {
    if (placeTmp) placeTmp->text = PlaceName(place);
    if (placeBadge) {
        placeBadge->sprite = place == 0 ? kPlaceCrown : kPlaceStar;
        placeBadge->SetEnabled(place <= 1);
    }
    if (uiPlace) uiPlace->SetActive(true);
}
