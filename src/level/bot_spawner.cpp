/*
 * Fills the level's contestant list with bots, one at a time, through a chain of routines.
 * SpawnBots prepares the pools of names and skills and starts the first bot; SpawnBot builds a
 * figure and starts ShowRandom; ShowRandom draws the name, finishes the bot and calls SpawnBot for
 * the next index. The last link of the chain calls the level's BotsReady. Names, skills and walks
 * are taken out of their pools when used, which keeps the bots different from one another.
 */
#include "level/bot_spawner.h"

#include <algorithm>

#include "characters/bot.h"
#include "characters/figure.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/str.h"
#include "level/character_manager.h"
#include "level/game_play_manager.h"
#include "records/catalogue_loader.h"
#include "records/user_data.h"

void BotSpawner::SpawnBots() {
    GamePlayManager& L = *level;
    if (L.allModelData) {
        for (const ModelData& model : L.allModelData->modelData)
            botNameCloneList.push_back(model.modelName);
    }
    // The skills must be in place before the first SpawnBot, which draws one at once; from an
    // empty list every bot would be Medium.
    AddBotType();
    SpawnBot(bot);
}

void BotSpawner::AddBotType() {
    GamePlayManager& L = *level;
    botIQs.clear();
    // Without a profile the level counts as the first play, so the bots get the weakest skills.
    int play = L.userData ? L.userData->playTime : 1;
    if (play > 2) {
        botIQs.push_back(play % 5 != 0 ? BotIQ::High : BotIQ::Genius);
        botIQs.push_back(BotIQ::Low);
        // Pushed last on purpose of the draw in RandomBotIQ: the last entry stays until the end,
        // so the third bot is Medium here and Verylow in the early plays.
        botIQs.push_back(BotIQ::Medium);
    } else {
        botIQs = {BotIQ::Disability, BotIQ::Down, BotIQ::Verylow};
    }
}

BotIQ BotSpawner::RandomBotIQ() {
    if (botIQs.empty()) return BotIQ::Medium;
    // The last entry is never drawn while others remain: it goes to the last bot.
    int position = engine::Random::Range(0, static_cast<int>(botIQs.size()) - 1);
    BotIQ skill = botIQs[size_t(position)];
    botIQs.erase(botIQs.begin() + position);
    return skill;
}

void BotSpawner::SpawnBot(int posIndex) {
    GamePlayManager& L = *level;
    if (!botTemplate || posIndex < 0 || posIndex >= kBots) {
        engine::LogError("GamePlayManager: no bot template or spawn point for bot ", posIndex);
        return;
    }
    engine::GameObject* figure = engine::Instantiate(*botTemplate);
    figure->name = engine::Str("Bot_", posIndex + 1);
    figure->tag = "Bot";
    // With no spawn point bound, the figure stays where the template put it.
    if (botPos[size_t(posIndex)]) {
        engine::Transform& spawn = botPos[size_t(posIndex)]->transform();
        figure->transform().SetPosition(spawn.position());
        figure->transform().SetRotation(spawn.rotation());
    }
    Bot* spawned = figure->AddComponent<Bot>();
    BindFigure(*spawned);
    if (overheadRoot) BuildOverheadUI(*spawned, *overheadRoot);
    // Entry 0 of this list is the player, so bot k ends up at entry k; BotsReady relies on that
    // order.
    L.characters.push_back(spawned);
    botController = spawned;
    spawned->botIQ = RandomBotIQ();
    // Picture 0 belongs to the player, hence the shift by one.
    spawned->CharacterLoadNameImg(L.characterNameImg[size_t(posIndex + 1)]);
    StartRoutine(ShowRandom(kNameDraws));
}

engine::Routine BotSpawner::ShowRandom(int n) {
    GamePlayManager& L = *level;
    // The name spins through the free names; the last one drawn is the bot's.
    int position = 0;
    for (; n > 0; --n) {
        co_await engine::Wait(kNameDrawSeconds);
        position = engine::Random::Range(0, static_cast<int>(botNameCloneList.size()) - 1);
        if (botController && position < int(botNameCloneList.size()))
            botController->SetCharacterName(botNameCloneList[size_t(position)]);
    }
    // The bot may have been destroyed during the waits; the Ref then reads as null and there is
    // nobody left to name.
    if (!botController) co_return;
    FinishBotName(*botController, position);

    if (bot < kBots - 1) {
        // The index moves on before SpawnBot starts a new ShowRandom, and this routine then
        // returns, so BotsReady is reached just once, from the bot with index 2.
        ++bot;
        SpawnBot(bot);
        co_return;
    }
    L.BotsReady();
}

void BotSpawner::FinishBotName(Bot& spawned, int drawnPosition) {
    GamePlayManager& L = *level;
    // Also false for an empty name list, where position 0 is already out of range.
    if (drawnPosition < int(botNameCloneList.size())) {
        const std::string name = botNameCloneList[size_t(drawnPosition)];
        if (L.allModelData) {
            for (const ModelData& model : L.allModelData->modelData) {
                if (model.modelName != name) continue;
                spawned.CallEquipModel(model);
                spawned.PlaySpawnEffect();
            }
        }
        // Taken: the three bots' names differ.
        botNameCloneList.erase(botNameCloneList.begin() + drawnPosition);
    }
    LoadBotAnim(spawned);
    auto type = static_cast<EffectType>(engine::Random::Range(0, kEffectTypeCount));
    int id = engine::Random::Range(0, kBotEffectIds);
    if (L.queenEventData && !L.queenEventData->rank.empty()) {
        // The cap keeps the index inside a short rank list: with two ranks, a draw above 1 becomes
        // 1.
        int rank = std::min(engine::Random::Range(0, kMinRanks),
                            static_cast<int>(L.queenEventData->rank.size()) - 1);
        spawned.SetCharacterNameTag(L.queenEventData->rank[size_t(rank)].nameTagPath);
    }
    spawned.SpawnEffect(type, EffectAddress(type, id));
}

void BotSpawner::LoadBotAnim(Bot& spawned) {
    int walk = 0;
    if (!walkAnimIndex.empty()) {
        int position = engine::Random::Range(0, static_cast<int>(walkAnimIndex.size()));
        walk = walkAnimIndex[size_t(position)];
        // Five walks for three bots, each removed once drawn, so no two bots share one; the idle
        // below may repeat.
        walkAnimIndex.erase(walkAnimIndex.begin() + position);
    }
    int idle = engine::Random::Range(0, 2);
    spawned.CharacterLoadAnim("Win 0", "Lose 0", engine::Str("Idle ", idle),
                              engine::Str("CatWalk ", walk));
}
