/*
 * Applies an ItemReward to the player and, separately, shows it in a list. GrantReward chooses by
 * kind: rubies go to the flow's wallet, effects through UnlockEffect into the profile, items into
 * the inventory names. AddRewardEntry chooses by the same kinds which children of a copied
 * template to switch on. CelebrateRewards works on entries already in the list and recognises a
 * ruby entry by the icon AddRewardEntry switched on, so the list must be filled first. No state is
 * kept here between calls.
 */
#include "retention/reward_entries.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "flow/scene_flow.h"
#include "records/catalogue.h"
#include "records/catalogue_loader.h"
#include "records/game_events.h"
#include "records/user_data.h"
#include "records/wallet.h"
#include "ui/sound_manager.h"

namespace retention {

namespace {

// The children of a reward entry, by position.
enum EntryChild { kPicture, kRubyIcon, kRubyAmount, kTopicLabel, kTopicPicture, kKindLabel };

// Returns a pointer into the profile, so UnlockEffect writes straight to the player's data. An
// integer matching no case gives null. The cases must stay in step with CurrentEffect, or an
// effect would be owned in one slot and worn in another.
std::vector<int>* EffectArray(UserData& u, int type) {
    switch (static_cast<EffectType>(type)) {
        case EffectType::Body:
            return &u.activeEffectBody;
        case EffectType::Blink:
            return &u.activeEffectBlink;
        case EffectType::Foot:
            return &u.activeEffectFoot;
    }
    return nullptr;
}

int* CurrentEffect(UserData& u, int type) {
    switch (static_cast<EffectType>(type)) {
        case EffectType::Body:
            return &u.currentEffectBody;
        case EffectType::Blink:
            return &u.currentEffectBlink;
        case EffectType::Foot:
            return &u.currentEffectFoot;
    }
    return nullptr;
}

// Only the upper bound is checked, so the index must not be negative. A template with fewer
// children gives null, which ShowText and ShowPicture skip.
engine::GameObject* Child(engine::GameObject& entry, int index) {
    engine::Transform& t = entry.transform();
    return index < t.childCount() ? &t.GetChild(index)->gameObject() : nullptr;
}

void ShowText(engine::GameObject& entry, int index, const std::string& text) {
    engine::GameObject* child = Child(entry, index);
    if (!child) return;
    child->SetActive(true);
    if (auto* label = child->GetComponent<engine::Text>()) label->text = text;
}

// An empty sprite still switches the child on but keeps the picture it already has.
void ShowPicture(engine::GameObject& entry, int index, std::string_view sprite) {
    engine::GameObject* child = Child(entry, index);
    if (!child) return;
    child->SetActive(true);
    if (auto* image = child->GetComponent<engine::Image>(); image && !sprite.empty())
        image->sprite = std::string(sprite);
}

}  // namespace

// Both lookups and the range check come before the first write, so a bad type or id leaves the
// profile untouched. With four effects in the array, ids 0 to 3 pass and 4 is only logged; the
// array is never grown here.
void UnlockEffect(UserData& profile, GameFlow& flow, int id, int type) {
    std::vector<int>* owned = EffectArray(profile, type);
    int* current = CurrentEffect(profile, type);
    if (!owned || !current || id < 0 || id >= static_cast<int>(owned->size())) {
        engine::LogWarning("Retention: no effect ", id, " of type ", type);
        return;
    }
    (*owned)[size_t(id)] = 1;
    *current = id;
    flow.SaveUserData();
}

// The source matters only for rubies and the notice only for items; an effect raises its event
// whatever the notice says.
bool GrantReward(const ItemReward& reward, UserData& profile, GameFlow& flow,
                 std::string_view source, ItemNotice notice) {
    switch (reward.whatIsReward) {
        case WhatIsReward::Ruby:
            flow.GetWallet().Earn(Currency::Ruby, reward.ruby, source);
            return true;
        case WhatIsReward::Effect: {
            const int id = reward.effects.effectID;
            const int type = static_cast<int>(reward.effects.effectType);
            UnlockEffect(profile, flow, id, type);
            game_events::Raise(ItemGranted{GrantedKind::Effect, id, {}});
            return true;
        }
        case WhatIsReward::Item: {
            // The inventory holds names, not addresses, so the address is converted before the
            // search; comparing the raw address could add the same item twice.
            const std::string name = ItemNameFromAddress(reward.items);
            std::vector<std::string>& owned = profile.inventoryNameList;
            if (std::find(owned.begin(), owned.end(), name) == owned.end()) {
                owned.push_back(name);
                flow.SaveUserData();
            }
            // Raised after the name is in the inventory, so a listener that reads the profile
            // finds it. The event carries -1 as id because an item is identified by its name.
            if (notice == ItemNotice::Raise)
                game_events::Raise(ItemGranted{GrantedKind::Item, -1, name});
            return true;
        }
        case WhatIsReward::Model:
        case WhatIsReward::Anim:
            break;
    }
    return false;
}

bool IsShownReward(const ItemReward& reward) {
    return reward.whatIsReward == WhatIsReward::Ruby || reward.whatIsReward == WhatIsReward::Item ||
           reward.whatIsReward == WhatIsReward::Effect;
}

engine::GameObject* AddRewardEntry(const engine::GameObject& entryTemplate,
                                   engine::GameObject& parent, const ItemReward& reward,
                                   std::string_view topicIcon) {
    // Tested before the copy is made, so a kind that is not shown leaves no blank entry in the
    // list.
    if (!IsShownReward(reward)) return nullptr;
    engine::GameObject* entry = engine::Instantiate(entryTemplate, &parent.transform());
    entry->SetActive(true);
    entry->transform().localScale = {1, 1, 1};
    switch (reward.whatIsReward) {
        case WhatIsReward::Ruby:
            // The empty sprite keeps the template's own ruby picture.
            ShowPicture(*entry, kRubyIcon, "");
            ShowText(*entry, kKindLabel, "Diamonds");
            ShowText(*entry, kRubyAmount, engine::Str(reward.ruby));
            break;
        case WhatIsReward::Effect:
            ShowPicture(*entry, kPicture, reward.itemIcon);
            ShowText(*entry, kKindLabel, "Effect");
            break;
        case WhatIsReward::Item:
            ShowText(*entry, kTopicLabel, reward.itemTopic);
            // Without a topic icon the child must stay hidden, as ShowPicture would switch it on
            // with whatever picture the template has.
            if (!topicIcon.empty()) ShowPicture(*entry, kTopicPicture, topicIcon);
            ShowPicture(*entry, kPicture, reward.itemIcon);
            break;
        case WhatIsReward::Model:
        case WhatIsReward::Anim:
            break;
    }
    return entry;
}

// The first topic with the name wins. The empty result for a null catalogue or an unknown name is
// what AddRewardEntry takes as no topic picture.
std::string TopicIcon(const TopicData* topics, std::string_view topicName) {
    if (!topics) return {};
    for (const Topic& topic : topics->topics)
        if (topic.topicName == topicName) return topic.topicIcon;
    return {};
}

void ClearChildren(engine::GameObject& parent) {
    // Works on a copy of the child list, since destroying a child changes the parent's own list
    // during the loop.
    std::vector<engine::Transform*> children = parent.transform().children();
    for (engine::Transform* child : children)
        engine::DestroyImmediate(&child->gameObject());
}

// With 3725.2 seconds left, rounding up gives 3726, shown as 01:02:06. The hours are not wrapped,
// so 360000 seconds reads 100:00:00.
std::string CountdownText(engine::DateTime now, engine::DateTime end) {
    const int64_t ticks = end.ticks - now.ticks;
    // Whole seconds left, rounded up: the label reads 00:00:01 until the very end.
    int64_t seconds = ticks <= 0 ? 0
                                 : (ticks + engine::DateTime::kTicksPerSecond - 1) /
                                       engine::DateTime::kTicksPerSecond;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

// Times are counted from the call. Entry 2 starts to pop at 0.24 s; its ruby 3 waits until 0.24 +
// 0.3 + 0.24 = 0.78 s, grows for 0.1 s and flies for 0.7 s, arriving at 1.58 s.
void CelebrateRewards(engine::GameObject& list, engine::GameObject* counter) {
    namespace tween = engine::tween;
    constexpr float kPopSeconds = 0.3f, kPopStagger = 0.12f;
    constexpr float kFlightSeconds = 0.7f, kFlightStagger = 0.08f;
    constexpr int kFlyingRubies = 5;
    bool rubies = false;
    int k = 0;
    // The flying rubies go over the list, not into it: its layout would place them.
    engine::Transform* over =
        list.transform().parent() ? list.transform().parent() : &list.transform();
    // Copied before any ruby is made: when the list has no parent, the rubies become its own
    // children and must not be taken for entries.
    const std::vector<engine::Transform*> entries = list.transform().children();
    for (engine::Transform* entry : entries) {
        entry->localScale = engine::Vec3::Zero();
        const float delay = kPopStagger * static_cast<float>(k++);
        tween::Scale(*entry, 1.0f, kPopSeconds).SetDelay(delay).SetEase(engine::Ease::OutBack);
        engine::GameObject* icon = Child(entry->gameObject(), kRubyIcon);
        // Without a counter the loop also leaves the flag unset, so the closing sound is then the
        // one for other rewards.
        if (!icon || !icon->activeSelf() || !counter) continue;
        rubies = true;
        const auto* look = icon->GetComponent<engine::UINode>();
        const auto* picture = icon->GetComponent<engine::Image>();
        for (int r = 0; r < kFlyingRubies; ++r) {
            engine::GameObject* ruby = engine::GameObject::Create("FlyingRuby", over);
            auto* node = ruby->AddComponent<engine::UINode>();
            if (look) node->size = look->size * 0.6f;
            auto* image = ruby->AddComponent<engine::Image>();
            if (picture) image->sprite = picture->sprite;
            // Keeps a ruby in flight from catching taps meant for the buttons beneath it.
            image->raycastTarget = false;
            // World position, because the ruby and the icon have different parents.
            ruby->transform().SetPosition(icon->transform().position());
            ruby->transform().localScale = engine::Vec3::Zero();
            const float start = delay + kPopSeconds + kFlightStagger * static_cast<float>(r);
            // The ruby may be destroyed along with its parent before the flight ends, so the
            // completion callback tests a Ref.
            engine::Ref<engine::GameObject> piece(ruby);
            engine::Sequence flight = tween::NewSequence();
            flight.AppendInterval(start);
            flight.Append(tween::Scale(ruby->transform(), 1.0f, 0.1f));
            // The counter's position is read now, not at take-off, so a counter that moves later
            // is not followed.
            flight.Append(
                tween::Move(ruby->transform(), counter->transform().position(), kFlightSeconds));
            flight.OnComplete([piece] {
                if (piece) engine::Destroy(piece.get());
            });
            flight.SetTarget(ruby);
        }
    }
    // Played once for the whole list, however many entries it has; a single flying ruby entry is
    // enough to choose the ruby sound.
    SoundManager::PlayOneShot(rubies ? ClipName::AddRuby : ClipName::UnlockNewConcept);
}

}  // namespace retention
