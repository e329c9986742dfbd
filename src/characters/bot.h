// A computer contestant: a Character that takes one item a round by its skill level and keeps
// the sum of the scores of what it took.
#pragma once

#include <string>

#include "characters/character.h"

class Bot : public Character {
  public:
    BotIQ botIQ = BotIQ::Disability;
    int botAutoCalScore = 0;                    // sum of this level's item scores
    engine::Ref<engine::GameObject> itemSpawn;  // the latest item instance loaded
    engine::Ref<engine::ParticleSystem> spawnEffect;

    void Start() override;  // takes the mover and the world forward

    // This round's choice: `itemIndex` is the tier (0..2) the bot takes by default. Draws one
    // number in 1..99 (none for Genius); the score and the session icon count at once, the item
    // is worn when its load completes.
    //   Disability  r <= 80 nothing, else tier 0     Down     r <= 75 tier 0, else nothing
    //   Verylow     r <= 75 tier 1, else nothing     Genius   tier 3
    //   others      r > 5 tier itemIndex, else tier 3
    // Tier scores 1, 2, 3 or 4 (even odds), 5; nothing scores 0 and shows icon 0.
    void BotSelectItemByIQ(const TopicItem& itemToEquip, int itemIndex);
    // Loads the item template at `itemPath` and wears it; "Failed to load!" on failure.
    void FindItem(const std::string& itemPath);
    void BotAutoCalScore(int score);
    void PlaySpawnEffect();

    // The score of tier `tier` (0..3); tier 2 draws 3 or 4. Other values: 0.
    static int TierScore(int tier);
};
