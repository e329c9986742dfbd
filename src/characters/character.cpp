/*
 * Dresses a contestant figure, keeps the animators of its clothes in step with its body, walks it
 * and hangs effects on it. EquipItem either clones a model onto an anchor or puts a material on
 * region meshes; a clone's animator waits in tempItem until AddItemAnimToList moves it to
 * itemAnim, from where the animation calls drive it. Assets arrive in later frames, so their
 * callbacks hold a Ref to the figure and test it first. The serials in materialSerial_ tell a late
 * clothing material that its meshes have been dressed again since.
 */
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
#include "engine/core/time.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

// Anchors by slot.
constexpr int kDressAnchor = 0, kSkirtAnchor = 1, kHairAnchor = 2, kGlassAnchor = 3;
constexpr int kShoeAnchor = 4, kHatAnchor = 5, kNeckAnchor = 6, kWingAnchor = 7;
constexpr int kEffectAnchor = 8, kRightShoeAnchor = 9;
// Region groups whose material an item by material sets.
constexpr int kShirtGroup = 0, kSkirtGroup = 1;

// Works on local values, so it has to run after the node is parented; whatever offset the
// template's root had is dropped.
void Snap(Transform& t) {
    t.localPosition = Vec3::Zero();
    t.localRotation = Quat::Identity();
    t.localScale = Vec3::One();
}

// Gone animators are skipped but stay in the list. The function must not add to the list, since
// that could invalidate the running loop.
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
    // DestroyImmediate takes the child off within this call, so childCount is right for the next
    // step; TakeOffShoes depends on that when it clears the same anchor twice.
    GameObject* holder = itemsHolder[size_t(anchor)].get();
    if (holder && holder->transform().childCount() > 0)
        DestroyImmediate(&holder->transform().GetChild(0)->gameObject());
}

void Character::TakeOffShoes() {
    GameObject* left = itemsHolder[kShoeAnchor].get();
    // Anchor 4 stands for the whole pair: when it is empty, the right shoe's anchor is not looked
    // at either.
    if (!left || left->transform().childCount() == 0) return;
    ClearAnchor(kShoeAnchor);  // the old shoe root
    ClearAnchor(kShoeAnchor);  // the old left shoe
    ClearAnchor(kRightShoeAnchor);
}

void Character::SetRegionMaterial(std::initializer_list<int> regions,
                                  const std::shared_ptr<Material>& material) {
    for (int region : regions) {
        // A null material is a valid argument: it leaves the mesh without one, which is how a
        // clothing model takes over from the region meshes beneath it.
        if (MeshRenderer* mesh = clothMesh[size_t(region)].get()) mesh->material = material;
    }
}

void Character::ApplyItemMaterial(const Item& item, std::initializer_list<int> regions, int group) {
    // The serial goes up before the choice below, so a material applied at once also outdates a
    // load still under way. Example: shirt A starts loading with serial 1, shirt B raises it to 2;
    // when A arrives, 1 no longer matches and A is dropped.
    int serial = ++materialSerial_[size_t(group)];
    if (item.mat || item.matAddress.empty()) {
        SetRegionMaterial(regions, item.mat);
        return;
    }
    // An item loaded this frame has not got its material yet: the meshes get it when it
    // arrives, unless they were dressed again meanwhile.
    std::vector<int> list(regions);
    // Keeps the callback from touching a figure destroyed during the load.
    Ref<Character> self(this);
    Assets::LoadAsync<Material>(item.matAddress)
        .Completed([self, list, group, serial](const AssetHandle<Material>& h) {
            if (!self || self->materialSerial_[size_t(group)] != serial || !h.Result()) return;
            // The cast only removes const and makes no copy, so the regions share the one loaded
            // Material.
            auto material = std::const_pointer_cast<Material>(h.Result());
            for (int region : list) {
                if (MeshRenderer* mesh = self->clothMesh[size_t(region)].get())
                    mesh->material = material;
            }
        });
}

// Works in two stages: the switch clears and fills the anchors by slot, then the tail prepares the
// clone. Items by material, and models whose anchor is missing, return inside the switch, so the
// slot cases reach the tail only with an attached copy. `data` points into `item`, which must
// therefore stay alive for the whole call.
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
        // On a false result the copy has already been destroyed, so the caller must return without
        // touching it.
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
            // The order matters: BackToBaseSkin repaints the regions and turns the leg skins on
            // again, so it would undo CheckInvisible if it ran second.
            BackToBaseSkin();
            if (data->useInvisible) CheckInvisible(*data);
            copy = Instantiate(item);
            // Emptied before the attach, because on a bare anchor the new copy would itself be the
            // first child and be removed.
            ClearAnchor(kDressAnchor);
            if (!attach(copy, kDressAnchor)) return;
            for (const Ref<MeshRenderer>& mesh : clothMesh) {
                if (mesh) mesh->gameObject().SetActive(false);
            }
            break;
        case WhatIsItem::Shirt:
            // This bares the skirt regions as well, so a skirt by material lasts only if it is put
            // on after the shirt. A skirt model on its own anchor stays.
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
            // Cleared for both kinds of skirt, so that one by material also replaces a worn model.
            ClearAnchor(kSkirtAnchor);
            if (data->equipByMaterial) {
                ApplyItemMaterial(*data, {6, 7, 8, 9}, kSkirtGroup);
                return;
            }
            copy = Instantiate(item);
            if (!attach(copy, kSkirtAnchor)) return;
            // Skirts do not pass through BackToBaseSkin, so this raise alone stops an earlier
            // skirt material, still loading, from landing on the regions emptied below.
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
            // Snap reaches only the copy's root, so the scale of the node below it is set here.
            if (copy->transform().childCount() > 0)
                copy->transform().GetChild(0)->localScale = Vec3::One();
            break;
        case WhatIsItem::Shoe: {
            copy = Instantiate(item);
            Transform* shoes =
                copy->transform().childCount() > 0 ? copy->transform().GetChild(0) : nullptr;
            // The template is nested as root, first child, then left and right shoe. Both are
            // looked up before any reparenting, because once the left one moves out the right
            // one's index changes.
            Transform* left = shoes ? shoes->GetChild(0) : nullptr;
            Transform* right = shoes ? shoes->GetChild(1) : nullptr;
            if (!left || !right)
                LogWarning("Character:EquipItem: shoe \"", item.name, "\" lacks its two shoes");
            TakeOffShoes();
            // The root goes in first and the left shoe second; TakeOffShoes removes them in that
            // order as two successive first children.
            if (!attach(copy, kShoeAnchor)) return;
            if (left) left->SetParent(&itemsHolder[kShoeAnchor]->transform(), false);
            if (right) {
                // Without a right anchor the right shoe stays under the shoe root and is removed
                // together with it.
                if (Transform* holder = anchorOf(kRightShoeAnchor)) {
                    right->SetParent(holder, false);
                }
            }
            break;
        }
    }

    Snap(copy->transform());
    // Both references are replaced by the next model, so AddItemAnimToList has to run between two
    // equips if the first one's animator is to be collected.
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
    // Taking the body's present speed fits an item to the round's state: one equipped while
    // choosing runs at 0.15, and one that arrives after StopChoseItemEvent runs at 1. Its phase is
    // copied too, so a body 0.4 through its cycle starts the item at 0.4.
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
    // The wait also ends when the animator is gone, since its controller could then never arrive;
    // hence the second test after it.
    co_await controllerArrived;
    if (itemAnimator) SyncItemAnimator(*itemAnimator);
}

void Character::CheckInvisible(const Item& item) {
    for (WhereInvisible region : item.whereInvisibles) {
        auto it = clothMeshDictionary.find(region);
        // A region can have two layers, the cloth mesh and the leg skin inside it. Each is looked
        // up separately, and a region missing from either map is simply passed over.
        if (it != clothMeshDictionary.end() && it->second) it->second->material = invisibleMat;
        auto skin = legSkin.find(region);
        if (skin != legSkin.end() && skin->second) skin->second->SetActive(false);
        // Only the left lower region is the sign for shoes: an item that lists Leg_R_2 without
        // Leg_L_2 leaves them on.
        if (region == WhereInvisible::Leg_L_2) TakeOffShoes();
    }
}

void Character::BackToBaseSkin() {
    LoadDefaultMat();
    // Clothes by material still loading must not land on the bared skin.
    ++materialSerial_[kShirtGroup];
    // Both groups are raised, even when only a shirt is being changed, because the loop below
    // repaints the skirt regions too.
    ++materialSerial_[kSkirtGroup];
    for (auto& [region, mesh] : clothMeshDictionary) {
        if (mesh) mesh->material = defaultMat;
    }
    for (auto& [region, skin] : legSkin) {
        if (skin) skin->SetActive(true);
    }
}

void Character::LoadDefaultMat() {
    // Head is the reference for bare skin and must keep a skin material: if an item hid it, the
    // invisible material would become the default here. When the region is missing, defaultMat
    // keeps its earlier value.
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

// Starts six loads that each fill one temp slot, and one routine that empties the slots in a fixed
// order. The loads may finish in any order, since a piece that comes early just waits in its slot.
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
    // The model's hair and shoe paths carry no extension: "hair/a" is loaded as "hair/a.prefab".
    park(modelData.hairPath + ".prefab", &Character::tempHair);
    park(modelData.shoePath + ".prefab", &Character::tempShoe);
    StartRoutine(LoadMaterial(modelData.skinMat, &tempSkinMat));
    StartRoutine(LoadMaterial(modelData.emotionMat, &tempEmotionMat));
    StartRoutine(LoadMaterial(modelData.shirtMat, &tempShirtMat));
    StartRoutine(LoadMaterial(modelData.skirtMat, &tempSkirtMat));
    // Can start before anything has arrived, since it waits for each slot in turn. A second run
    // alongside it would compete for the same slots, which is why a figure takes one call at a
    // time.
    StartRoutine(EquipModel());
}

// The address is taken by value so that the routine owns it across its waits.
Routine Character::LoadMaterial(std::string address, std::shared_ptr<Material>* slot) {
    AssetHandle<Material> handle = Assets::LoadAsync<Material>(std::move(address));
    WaitUntil loaded([handle] { return handle.IsDone(); });  // named: see above
    co_await loaded;
    // On failure the slot stays empty, and EquipModel goes on waiting at that piece.
    if (handle.Status() == AsyncStatus::Succeeded)
        *slot = std::const_pointer_cast<Material>(handle.Result());
    // The slot's shared_ptr keeps the material alive after the handle is given back.
    handle.Release();
}

Routine Character::EquipModel() {
    // The capture here is a plain pointer that owns nothing, so this wait can be written inline,
    // unlike the named ones above.
    co_await WaitUntil([this] { return tempSkinMat != nullptr; });
    // exchange empties the slot while taking its material; a leftover would let the next model's
    // wait pass at once with the old skin.
    ChangeSkinColor(std::exchange(tempSkinMat, nullptr));
    co_await WaitUntil([this] { return tempEmotionMat != nullptr; });
    ChangeFace(std::exchange(tempEmotionMat, nullptr));
    co_await WaitUntil([this] { return tempShirtMat != nullptr; });
    // Outdates shirt materials requested by earlier items, which would otherwise land on top of
    // the model's own. The skirt below does the same.
    ++materialSerial_[kShirtGroup];
    SetRegionMaterial({0, 1, 2, 3, 10, 11}, std::exchange(tempShirtMat, nullptr));
    co_await WaitUntil([this] { return tempSkirtMat != nullptr; });
    ++materialSerial_[kSkirtGroup];
    SetRegionMaterial({6, 7, 8, 9}, std::exchange(tempSkirtMat, nullptr));
    for (Ref<GameObject> Character::*slot : {&Character::tempHair, &Character::tempShoe}) {
        co_await WaitUntil([this, slot] { return static_cast<bool>(this->*slot); });
        // The slot is emptied before the piece is worn, because park destroys whatever it still
        // finds there. EquipItem clones the parked piece, so it can be destroyed afterwards.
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
    // Emptied even when the item has no animator, so a later call cannot collect the same item
    // twice and WaitForItem waits for a new one.
    tempItem.Reset();
}

void Character::CallLoadAnimItemToList() {
    StartRoutine(WaitForItem());
}

Routine Character::WaitForItem() {
    // Only an equipped model sets tempItem. An item by material leaves this wait running until the
    // next model is put on.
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
    // The body gets its result bools here, ahead of time, so AnimWin and AnimLost need only a
    // trigger for it. Item animators may join later and get their bools in those calls.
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
    // The new name is not stored: a later AnimWin still sets the earlier winAnimName on the items.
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
    // Only the flag is set here; LateUpdate does the moving until AnimStop clears it.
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
    // The walk slows by the same factor as the animators, so the steps keep matching the ground
    // covered.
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
    // A bot's item that arrives later is not in the list yet; it takes speed 1 from the body in
    // SyncItemAnimator.
    ForEach(itemAnim, [](Animator& a) { a.speed = 1; });
    // Drops only the reference; the item stays on its anchor.
    currentItem.Reset();
}

void Character::LateUpdate() {
    // The step is direction times frame time times speed: at 0.02 s a frame the figure moves 0.02
    // units at speed 1 and 0.003 at 0.15.
    if (move && characterController)
        characterController->Move(moveDirection * Time::deltaTime * speed);
}

void Character::TakeMover() {
    if (!characterController) characterController = gameObject().GetComponent<CharacterMover>();
    // Sampled once, so turning the figure later does not turn its walk until this runs again. A
    // mover that is already bound is kept.
    moveDirection = transform().forward();
}

// [SECTION] Effects

void Character::SpawnEffect(EffectType type, const std::string& path) {
    if (type != EffectType::Body && type != EffectType::Blink && type != EffectType::Foot) return;
    Ref<Character> self(this);
    Assets::LoadAsync<Prefab>(path).Completed([self, type](const AssetHandle<Prefab>& h) {
        if (!self) return;
        // The holders are cleared only after this test, so a failed load leaves the present effect
        // in place.
        if (!h.Result()) {
            Log("Load Faild");
            return;
        }
        Character& c = *self;
        if (type == EffectType::Foot) {
            GameObject* left = c.leftFootEffectHolder.get();
            GameObject* right = c.rightFootEffectHolder.get();
            // Both foot anchors are needed; if one is missing, neither foot changes.
            if (!left || !right) return;
            RemoveAllChildren(left->transform());
            RemoveAllChildren(right->transform());
            GameObject* first = Instantiate(*h.Result(), &left->transform());
            GameObject* second = Instantiate(*h.Result(), &right->transform());
            // These two references are what FootTriggerGround plays at each step. Body and blink
            // instances are not remembered and are reached through their holders.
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
    // Counting down keeps the remaining indices valid while children vanish at once. Counting up
    // through three would remove the first, then the former third, and miss the second.
    for (int i = parent.childCount() - 1; i >= 0; --i)
        DestroyImmediate(&parent.GetChild(i)->gameObject());
}

void Character::FootTriggerGround(bool WhatIsFoot, Vec3 _position) {
    // The right particle shows whether a foot effect is loaded, so without it the left foot plays
    // nothing either.
    if (!rightFootParticle) return;
    ParticleSystem* particle = (WhatIsFoot ? rightFootParticle : leftFootParticle).get();
    if (!particle) return;
    // Moved before it plays, so the burst starts at the point of contact.
    particle->transform().SetPosition(_position);
    particle->Play();
}
