#include "characters/character.h"

#include <string>
#include <utility>

#include "characters/figure.h"
#include "characters/item.h"
#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/assets/image.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "records/game_events.h"

using namespace engine;

namespace {

// Anchors by slot.
constexpr int kDressAnchor = 0, kSkirtAnchor = 1, kHairAnchor = 2, kGlassAnchor = 3;
constexpr int kShoeAnchor = 4, kHatAnchor = 5, kNeckAnchor = 6, kWingAnchor = 7;
constexpr int kEffectAnchor = 8, kRightShoeAnchor = 9;
// Region groups whose material an item by material sets.
constexpr int kShirtGroup = 0, kSkirtGroup = 1;

// The pick picture and the score panel are authored for a board in the world; the overhead
// interface shows that board at this many canvas units per world unit.
constexpr float kCanvasUnitsPerWorldUnit = 1.0f / OverheadAnchor::kWorldUnitsPerCanvasUnit;

void Snap(Transform& t) {
    t.localPosition = Vec3::Zero();
    t.localRotation = Quat::Identity();
    t.localScale = Vec3::One();
}

template <class Fn>
void ForEach(std::vector<Ref<Animator>>& animators, Fn fn) {
    for (const Ref<Animator>& a : animators) {
        if (Animator* animator = a.get()) fn(*animator);
    }
}

}  // namespace

Character::~Character() = default;

// [SECTION] Outfit

void Character::ClearAnchor(int anchor) {
    GameObject* holder = itemsHolder[size_t(anchor)].get();
    if (holder && holder->transform().childCount() > 0)
        DestroyImmediate(&holder->transform().GetChild(0)->gameObject());
}

void Character::TakeOffShoes() {
    GameObject* left = itemsHolder[kShoeAnchor].get();
    if (!left || left->transform().childCount() == 0) return;
    ClearAnchor(kShoeAnchor);  // the old shoe root
    ClearAnchor(kShoeAnchor);  // the old left shoe
    ClearAnchor(kRightShoeAnchor);
}

void Character::SetRegionMaterial(std::initializer_list<int> regions,
                                  const std::shared_ptr<Material>& material) {
    for (int region : regions) {
        if (MeshRenderer* mesh = clothMesh[size_t(region)].get()) mesh->material = material;
    }
}

void Character::ApplyItemMaterial(const Item& item, std::initializer_list<int> regions, int group) {
    int serial = ++materialSerial_[size_t(group)];
    if (item.mat || item.matAddress.empty()) {
        SetRegionMaterial(regions, item.mat);
        return;
    }
    // An item loaded this frame has not got its material yet: the meshes get it when it
    // arrives, unless they were dressed again meanwhile.
    std::vector<int> list(regions);
    Ref<Character> self(this);
    Assets::LoadAsync<Material>(item.matAddress)
        .Completed([self, list, group, serial](const AssetHandle<Material>& h) {
            if (!self || self->materialSerial_[size_t(group)] != serial || !h.Result()) return;
            auto material = std::const_pointer_cast<Material>(h.Result());
            for (int region : list) {
                if (MeshRenderer* mesh = self->clothMesh[size_t(region)].get())
                    mesh->material = material;
            }
        });
}

void Character::EquipItem(GameObject& item) {
    const Item* data = item.GetComponent<Item>();
    if (!data) {
        LogWarning("Character:EquipItem: \"", item.name, "\" carries no Item");
        return;
    }
    auto anchorOf = [this](int anchor) -> Transform* {
        GameObject* holder = itemsHolder[size_t(anchor)].get();
        if (!holder) LogWarning("Character:EquipItem: \"", name(), "\" has no anchor ", anchor);
        return holder ? &holder->transform() : nullptr;
    };
    // Attaches a copy, or removes it again when the figure lacks the anchor.
    auto attach = [&](GameObject* copy, int anchor, bool worldPositionStays = false) {
        Transform* holder = anchorOf(anchor);
        if (holder) {
            copy->transform().SetParent(holder, worldPositionStays);
        } else {
            DestroyImmediate(copy);
        }
        return holder != nullptr;
    };

    GameObject* copy = nullptr;
    switch (data->_whatIsItem) {
        case WhatIsItem::FullDress:
            BackToBaseSkin();
            if (data->useInvisible) CheckInvisible(*data);
            copy = Instantiate(item);
            ClearAnchor(kDressAnchor);
            if (!attach(copy, kDressAnchor)) return;
            for (const Ref<MeshRenderer>& mesh : clothMesh) {
                if (mesh) mesh->gameObject().SetActive(false);
            }
            break;
        case WhatIsItem::Shirt:
            BackToBaseSkin();
            if (data->useInvisible) CheckInvisible(*data);
            ClearAnchor(kDressAnchor);
            if (data->equipByMaterial) {
                ApplyItemMaterial(*data, {0, 1, 2, 3, 10, 11}, kShirtGroup);
                return;
            }
            copy = Instantiate(item);
            if (!attach(copy, kDressAnchor)) return;
            ++materialSerial_[kShirtGroup];
            SetRegionMaterial({0, 1, 2, 3, 10, 11}, nullptr);
            break;
        case WhatIsItem::Skirt:
            ClearAnchor(kSkirtAnchor);
            if (data->equipByMaterial) {
                ApplyItemMaterial(*data, {6, 7, 8, 9}, kSkirtGroup);
                return;
            }
            copy = Instantiate(item);
            if (!attach(copy, kSkirtAnchor)) return;
            ++materialSerial_[kSkirtGroup];
            SetRegionMaterial({6, 7, 8, 9}, nullptr);
            break;
        case WhatIsItem::Hair:
        case WhatIsItem::Glass:
        case WhatIsItem::Wing: {
            int anchor = data->_whatIsItem == WhatIsItem::Hair    ? kHairAnchor
                         : data->_whatIsItem == WhatIsItem::Glass ? kGlassAnchor
                                                                  : kWingAnchor;
            copy = Instantiate(item);
            ClearAnchor(anchor);
            if (!attach(copy, anchor)) return;
            break;
        }
        case WhatIsItem::Hat:
            copy = Instantiate(item);
            ClearAnchor(kHatAnchor);
            ClearAnchor(kNeckAnchor);
            if (!attach(copy, kHatAnchor)) return;
            break;
        case WhatIsItem::Neck:
            copy = Instantiate(item);
            ClearAnchor(kNeckAnchor);
            ClearAnchor(kHatAnchor);
            if (!attach(copy, kNeckAnchor)) return;
            break;
        case WhatIsItem::Effect:
            copy = Instantiate(item);
            ClearAnchor(kEffectAnchor);
            if (!attach(copy, kEffectAnchor, true)) return;
            if (copy->transform().childCount() > 0)
                copy->transform().GetChild(0)->localScale = Vec3::One();
            break;
        case WhatIsItem::Shoe: {
            copy = Instantiate(item);
            Transform* shoes =
                copy->transform().childCount() > 0 ? copy->transform().GetChild(0) : nullptr;
            Transform* left = shoes ? shoes->GetChild(0) : nullptr;
            Transform* right = shoes ? shoes->GetChild(1) : nullptr;
            if (!left || !right)
                LogWarning("Character:EquipItem: shoe \"", item.name, "\" lacks its two shoes");
            TakeOffShoes();
            if (!attach(copy, kShoeAnchor)) return;
            if (left) left->SetParent(&itemsHolder[kShoeAnchor]->transform(), false);
            if (right) {
                if (Transform* holder = anchorOf(kRightShoeAnchor)) {
                    right->SetParent(holder, false);
                }
            }
            break;
        }
    }

    Snap(copy->transform());
    currentItem = copy;
    tempItem = copy;
    if (Animator* itemAnimator = copy->GetComponent<Animator>()) {
        itemAnimator->SetEnabled(true);
        if (itemAnimator->controller()) {
            SyncItemAnimator(*itemAnimator);
        } else {
            // Its controller is still loading: it joins the walk once it can.
            StartRoutine(SyncItemAnimatorWhenReady(itemAnimator));
        }
    }
}

void Character::SyncItemAnimator(Animator& itemAnimator) {
    if (anim) itemAnimator.speed = anim->speed;
    itemAnimator.SetFloat("Speed", 0.2f);
    if (!catwalkAnimName.empty())
        itemAnimator.Play(catwalkAnimName, -1, anim ? anim->GetCurrentNormalizedTime(0) : 0.0f);
    itemAnimator.Update(0);
}

Routine Character::SyncItemAnimatorWhenReady(Ref<Animator> itemAnimator) {
    // A named wait: this compiler destroys a co_await operand's temporaries twice, which a
    // capture that owns something (a Ref, a handle) does not survive.
    WaitUntil controllerArrived(
        [itemAnimator] { return !itemAnimator || itemAnimator->controller() != nullptr; });
    co_await controllerArrived;
    if (itemAnimator) SyncItemAnimator(*itemAnimator);
}

void Character::CheckInvisible(const Item& item) {
    for (WhereInvisible region : item.whereInvisibles) {
        auto it = clothMeshDictionary.find(region);
        if (it != clothMeshDictionary.end() && it->second) it->second->material = invisibleMat;
        auto skin = legSkin.find(region);
        if (skin != legSkin.end() && skin->second) skin->second->SetActive(false);
        if (region == WhereInvisible::Leg_L_2) TakeOffShoes();
    }
}

void Character::BackToBaseSkin() {
    LoadDefaultMat();
    // Clothes by material still loading must not land on the bared skin.
    ++materialSerial_[kShirtGroup];
    ++materialSerial_[kSkirtGroup];
    for (auto& [region, mesh] : clothMeshDictionary) {
        if (mesh) mesh->material = defaultMat;
    }
    for (auto& [region, skin] : legSkin) {
        if (skin) skin->SetActive(true);
    }
}

void Character::LoadDefaultMat() {
    auto it = clothMeshDictionary.find(WhereInvisible::Head);
    if (it != clothMeshDictionary.end() && it->second) defaultMat = it->second->material;
}

void Character::ChangeSkinColor(std::shared_ptr<Material> material) {
    for (const Ref<MeshRenderer>& mesh : bodyMesh) {
        if (mesh) mesh->material = material;
    }
}

void Character::ChangeFace(std::shared_ptr<Material> material) {
    if (face) face->material = std::move(material);
}

void Character::CallEquipModel(const ModelData& modelData) {
    Ref<Character> self(this);
    // The hair and shoe templates wait out of sight until the model routine has worn them.
    auto park = [self](std::string address, Ref<GameObject> Character::*slot) {
        Assets::LoadAsync<Prefab>(std::move(address))
            .Completed([self, slot](const AssetHandle<Prefab>& h) {
                if (!self) return;
                if (!h.Result()) {
                    Log("Failed to load!");
                    return;
                }
                // A newer model's piece replaces one still waiting.
                if (GameObject* old = ((*self).*slot).get()) Destroy(old);
                GameObject* instance = Instantiate(*h.Result());
                instance->transform().SetPosition({0, -100, 0});
                (*self).*slot = instance;
            });
    };
    park(modelData.hairPath + ".prefab", &Character::tempHair);
    park(modelData.shoePath + ".prefab", &Character::tempShoe);
    StartRoutine(LoadMaterial(modelData.skinMat, &tempSkinMat));
    StartRoutine(LoadMaterial(modelData.emotionMat, &tempEmotionMat));
    StartRoutine(LoadMaterial(modelData.shirtMat, &tempShirtMat));
    StartRoutine(LoadMaterial(modelData.skirtMat, &tempSkirtMat));
    StartRoutine(EquipModel());
}

Routine Character::LoadMaterial(std::string address, std::shared_ptr<Material>* slot) {
    AssetHandle<Material> handle = Assets::LoadAsync<Material>(std::move(address));
    WaitUntil loaded([handle] { return handle.IsDone(); });  // named: see above
    co_await loaded;
    if (handle.Status() == AsyncStatus::Succeeded)
        *slot = std::const_pointer_cast<Material>(handle.Result());
    handle.Release();
}

Routine Character::EquipModel() {
    co_await WaitUntil([this] { return tempSkinMat != nullptr; });
    ChangeSkinColor(std::exchange(tempSkinMat, nullptr));
    co_await WaitUntil([this] { return tempEmotionMat != nullptr; });
    ChangeFace(std::exchange(tempEmotionMat, nullptr));
    co_await WaitUntil([this] { return tempShirtMat != nullptr; });
    ++materialSerial_[kShirtGroup];
    SetRegionMaterial({0, 1, 2, 3, 10, 11}, std::exchange(tempShirtMat, nullptr));
    co_await WaitUntil([this] { return tempSkirtMat != nullptr; });
    ++materialSerial_[kSkirtGroup];
    SetRegionMaterial({6, 7, 8, 9}, std::exchange(tempSkirtMat, nullptr));
    for (Ref<GameObject> Character::*slot : {&Character::tempHair, &Character::tempShoe}) {
        co_await WaitUntil([this, slot] { return static_cast<bool>(this->*slot); });
        GameObject* parked = (this->*slot).get();
        (this->*slot).Reset();
        EquipItem(*parked);
        Destroy(parked);
    }
}

void Character::ShowEquipParticle() {
    if (equipParticle) equipParticle->Play();
}

void Character::AddItemAnimToList() {
    if (!tempItem) return;
    if (Animator* itemAnimator = tempItem->GetComponent<Animator>())
        itemAnim.push_back(itemAnimator);
    tempItem.Reset();
}

void Character::CallLoadAnimItemToList() {
    StartRoutine(WaitForItem());
}

Routine Character::WaitForItem() {
    co_await WaitUntil([this] { return static_cast<bool>(tempItem); });
    AddItemAnimToList();
}

void Character::WhoIsManager(CharacterManager* owner) {
    manager = owner;
}

void Character::SetGameReady(bool /*flag*/) {}

// [SECTION] Animation

void Character::CharacterLoadAnim(const std::string& winAnim, const std::string& loseAnim,
                                  const std::string& idleAnim, const std::string& catwalkAnim) {
    if (anim) {
        anim->SetBool(idleAnim, true);
        anim->SetBool(winAnim, true);
        anim->SetBool(loseAnim, true);
    }
    winAnimName = winAnim;
    loseAnimName = loseAnim;
    idleAnimName = idleAnim;
    catwalkAnimName = catwalkAnim;
}

void Character::CharacterChangeWinAnim(const std::string& winAnim) {
    auto change = [&](Animator& a) {
        a.SetTrigger("WinTrigger");
        a.SetBool(winAnim, true);
    };
    ForEach(itemAnim, change);
    if (anim) change(*anim);
}

void Character::AnimMoveForward() {
    ForEach(itemAnim, [this](Animator& a) {
        a.SetTrigger(catwalkAnimName);
        a.SetFloat("Speed", 0.5f);
    });
    if (anim) {
        anim->SetTrigger(catwalkAnimName);
        anim->SetFloat("Speed", 1);
    }
    move = true;
}

void Character::AnimStop() {
    move = false;
    ForEach(itemAnim, [this](Animator& a) {
        a.SetBool(idleAnimName, true);
        a.SetFloat("Speed", 0);
    });
    if (anim) anim->SetFloat("Speed", 0);
}

void Character::AnimShow() {
    ForEach(itemAnim, [](Animator& a) { a.SetTrigger("CuteTrigger"); });
    if (anim) anim->SetTrigger("CuteTrigger");
}

void Character::AnimWin() {
    ForEach(itemAnim, [this](Animator& a) {
        a.SetBool(winAnimName, true);
        a.SetTrigger("WinTrigger");
    });
    if (anim) anim->SetTrigger("WinTrigger");
}

void Character::AnimLost() {
    ForEach(itemAnim, [this](Animator& a) {
        a.SetBool(loseAnimName, true);
        a.SetTrigger("LoseTrigger");
    });
    if (anim) anim->SetTrigger("LoseTrigger");
}

void Character::StartChoseItemEvent() {
    if (anim) anim->speed = 0.15f;
    speed = 0.15f;
    ForEach(itemAnim, [](Animator& a) { a.speed = 0.15f; });
}

void Character::StopChoseItemEvent(WhatIsCharacter _character) {
    if (_character != WhatIsCharacter::Player && _character != WhatIsCharacter::Bot) return;
    if (anim) anim->speed = 1;
    speed = 1;
    // The player's pick is already worn, so its animator joins before the speeds are restored;
    // a bot's item is still loading and joins when it arrives.
    if (_character == WhatIsCharacter::Player) {
        AddItemAnimToList();
    } else {
        CallLoadAnimItemToList();
    }
    ForEach(itemAnim, [](Animator& a) { a.speed = 1; });
    currentItem.Reset();
}

void Character::LateUpdate() {
    if (move && characterController)
        characterController->Move(moveDirection * Time::deltaTime * speed);
}

void Character::TakeMover() {
    if (!characterController) characterController = gameObject().GetComponent<CharacterMover>();
    moveDirection = transform().forward();
}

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

// [SECTION] Effects

void Character::SpawnEffect(EffectType type, const std::string& path) {
    if (type != EffectType::Body && type != EffectType::Blink && type != EffectType::Foot) return;
    Ref<Character> self(this);
    Assets::LoadAsync<Prefab>(path).Completed([self, type](const AssetHandle<Prefab>& h) {
        if (!self) return;
        if (!h.Result()) {
            Log("Load Faild");
            return;
        }
        Character& c = *self;
        if (type == EffectType::Foot) {
            GameObject* left = c.leftFootEffectHolder.get();
            GameObject* right = c.rightFootEffectHolder.get();
            if (!left || !right) return;
            RemoveAllChildren(left->transform());
            RemoveAllChildren(right->transform());
            GameObject* first = Instantiate(*h.Result(), &left->transform());
            GameObject* second = Instantiate(*h.Result(), &right->transform());
            c.leftFootParticle = first->GetComponentInChildren<ParticleSystem>(true);
            c.rightFootParticle = second->GetComponentInChildren<ParticleSystem>(true);
            return;
        }
        GameObject* holder =
            (type == EffectType::Body ? c.bodeEffectHolder : c.blinkEffectHolder).get();
        if (!holder) return;
        RemoveAllChildren(holder->transform());
        Instantiate(*h.Result(), &holder->transform());
    });
}

void Character::RemoveEffect(EffectType type) {
    auto clear = [](const Ref<GameObject>& holder) {
        if (holder) RemoveAllChildren(holder->transform());
    };
    switch (type) {
        case EffectType::Foot:
            clear(leftFootEffectHolder);
            clear(rightFootEffectHolder);
            break;
        case EffectType::Blink:
            clear(blinkEffectHolder);
            break;
        case EffectType::Body:
            clear(bodeEffectHolder);
            break;
    }
}

void Character::RemoveAllChildren(Transform& parent) {
    for (int i = parent.childCount() - 1; i >= 0; --i)
        DestroyImmediate(&parent.GetChild(i)->gameObject());
}

void Character::FootTriggerGround(bool WhatIsFoot, Vec3 _position) {
    if (!rightFootParticle) return;
    ParticleSystem* particle = (WhatIsFoot ? rightFootParticle : leftFootParticle).get();
    if (!particle) return;
    particle->transform().SetPosition(_position);
    particle->Play();
}
