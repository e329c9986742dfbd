/*
 * Plays a contestant's round without a person: a random draw against the bot's skill level picks
 * an item tier, or nothing. A pick starts an asynchronous load and counts its score and round icon
 * at once, so the total does not wait for the asset. When the load completes, the inherited
 * EquipItem wears a copy of the item.
 */
#include "characters/bot.h"

#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/particles/particles.h"

using namespace engine;

void Bot::Start() {
    TakeMover();
}

int Bot::TierScore(int tier) {
    switch (tier) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return Random::Range(3, 5);
        case 3:
            return 5;
        default:
            return 0;
    }
}

void Bot::BotSelectItemByIQ(const TopicItem& itemToEquip, int itemIndex) {
    const WhatIsItem slot = itemToEquip.whatIsItem;
    auto take = [&](int tier) {
        bool listed = tier >= 0 && tier < static_cast<int>(itemToEquip.itemPath.size());
        // A tier outside itemPath asks for an empty path instead of indexing past the vector;
        // score and icon count whatever comes of the load.
        FindItem(listed ? itemToEquip.itemPath[size_t(tier)] : std::string());
        BotAutoCalScore(TierScore(tier));
        AddSesstionIcon(slot, tier);
    };
    // Taking nothing still marks the round in the icon row.
    auto nothing = [&] { AddSesstionIcon(slot, 0); };

    if (botIQ == BotIQ::Genius) {
        take(3);
        return;
    }
    const int r = Random::Range(1, 100);
    switch (botIQ) {
        case BotIQ::Disability:
            r <= 80 ? nothing() : take(0);
            break;
        case BotIQ::Down:
            r <= 75 ? take(0) : nothing();
            break;
        case BotIQ::Verylow:
            r <= 75 ? take(1) : nothing();
            break;
        default:
            // With itemIndex 1, a draw of 6 takes tier 1 and a draw of 5 takes tier 3.
            r > 5 ? take(itemIndex) : take(3);
            break;
    }
}

void Bot::FindItem(const std::string& itemPath) {
    Ref<Bot> self(this);
    Assets::LoadAsync<Prefab>(itemPath).Completed([self](const AssetHandle<Prefab>& h) {
        // The bot may be gone before the load completes; the captured Ref then tests false.
        if (!self) return;
        if (!h.Result()) {
            Log("Failed to load!");
            return;
        }
        GameObject* instance = Instantiate(*h.Result());
        self->itemSpawn = instance;
        self->EquipItem(*instance);
        // EquipItem wore a copy of it.
        Destroy(instance);
    });
}

void Bot::BotAutoCalScore(int score) {
    botAutoCalScore += score;
}

void Bot::PlaySpawnEffect() {
    if (spawnEffect) spawnEffect->Play();
}
