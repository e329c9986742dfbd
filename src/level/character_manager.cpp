/*
 * Passes the level's commands on to the player and the bots, and turns the final order of scores
 * into what each contestant shows. Figures are held by Ref and tested before each call, so a
 * missing one is skipped and the others still act. Rating, podiums and score panels share one
 * numbering, resolved by Contestant: 0 is the player and k is the k-th registered bot. GetPlayer
 * and GetBot therefore have to run before the commands have any effect, and characterRatingIndex
 * has to be filled before ShowRatingReaction.
 */
#include "level/character_manager.h"

#include <algorithm>

#include "characters/bot.h"
#include "characters/player.h"
#include "engine/anim/anim.h"
#include "engine/core/random.h"
#include "level/game_play_manager.h"
#include "level/map_manager.h"

// A later call replaces the player, while GetBot appends. Null is accepted for the camera and the
// level, and the methods that use them test for it.
void CharacterManager::GetPlayer(Player& figure, engine::GameObject* camera,
                                 GamePlayManager* level) {
    player = &figure;
    playerCamera = camera;
    gamePlayManager = level;
    figure.WhoIsManager(this);
}

// Registration order sets the contestant number, and the list is not checked for duplicates:
// register each bot once, or the numbers after it shift.
void CharacterManager::GetBot(Bot& bot) {
    bots.emplace_back(&bot);
    bot.WhoIsManager(this);
}

// A destroyed bot leaves its entry in place as null, so the other numbers hold. With three bots, 3
// reads entry 2, and 4 or -1 gives null.
Character* CharacterManager::Contestant(int who) const {
    if (who == 0) return player.get();
    if (who < 1 || who > static_cast<int>(bots.size())) return nullptr;
    return bots[static_cast<size_t>(who - 1)].get();
}

// [SECTION] Player forwarding

void CharacterManager::CallCharacterShowName(const std::string& name, const std::string& nameTag) {
    if (!player) return;
    player->SetCharacterName(name);
    player->SetCharacterNameTag(nameTag);
}

void CharacterManager::CallPlayerEquipEffect(EffectType type, const std::string& path) {
    if (player) player->SpawnEffect(type, path);
}

void CharacterManager::CallPlayerRemoveEffect(EffectType type) {
    if (player) player->RemoveEffect(type);
}

void CharacterManager::CallPlayerEquipModel(const ModelData& modelData) {
    if (player) player->CallEquipModel(modelData);
}

void CharacterManager::CallPlayerShowEquipParticle() {
    if (player) player->ShowEquipParticle();
}

void CharacterManager::CallPlayerLoadAnim(const std::string& win, const std::string& lose,
                                          const std::string& idle, const std::string& catwalk) {
    if (player) player->CharacterLoadAnim(win, lose, idle, catwalk);
}

void CharacterManager::CallPlayerLoadImg(const std::string& picture) {
    if (player) player->CharacterLoadNameImg(picture);
}

void CharacterManager::CallPlayerStartGame() {
    // The walk needs both the figure and the camera rig; without either the call does nothing.
    if (player && playerCamera) player->ShowStartGame(*playerCamera);
}

void CharacterManager::CallPlayerMovingUp(float height) {
    if (player) player->StartMovingUp(height);
}

// [SECTION] Group commands

void CharacterManager::CallCharacterMoveForward() {
    if (player) player->AnimMoveForward();
    for (auto& bot : bots) {
        if (bot) bot->AnimMoveForward();
    }
}

void CharacterManager::CallCharacterTurnOffName() {
    if (player) player->TurnOffName();
    for (auto& bot : bots) {
        if (bot) bot->TurnOffName();
    }
}

void CharacterManager::StartChoseEvent() {
    if (player) player->StartChoseItemEvent();
    for (auto& bot : bots) {
        if (bot) bot->StartChoseItemEvent();
    }
}

void CharacterManager::StopChoseEven() {
    if (player) player->StopChoseItemEvent(WhatIsCharacter::Player);
    for (auto& bot : bots) {
        if (bot) bot->StopChoseItemEvent(WhatIsCharacter::Bot);
    }
}

// [SECTION] Rounds and rating

void CharacterManager::PlayerEquipItem(engine::GameObject& item) {
    if (auto* animator = item.GetComponent<engine::Animator>()) animator->SetEnabled(true);
    if (player) player->EquipItem(item);
}

int CharacterManager::IconLevel(int itemScore) {
    switch (itemScore) {
        case 2:
            return 1;
        case 3:
        case 4:
            return 2;
        case 5:
            return 3;
        default:
            return 0;
    }
}

void CharacterManager::AddPlayerIconReaction(WhatIsItem whatIsItem, int itemScore) {
    // A round without a pick arrives as -1, falls to the default case of IconLevel and still adds
    // an icon, at level 0.
    if (player) player->AddSesstionIcon(whatIsItem, IconLevel(itemScore));
}

void CharacterManager::BotChoseItem(WhatIsItem whatIsItem,
                                    const std::vector<TopicItem>& topicItem) {
    // The last topic item of the slot; none leaves the bots an empty item set.
    TopicItem items;
    for (const TopicItem& candidate : topicItem) {
        if (candidate.whatIsItem == whatIsItem) items = candidate;
    }
    // Each bot draws its default tier from what the bots before it left.
    std::vector<int> tiers{0, 1, 2};
    for (auto& bot : bots) {
        // There are three tiers, so a bot beyond the third would make no pick.
        if (tiers.empty()) break;
        const int at = engine::Random::Range(0, static_cast<int>(tiers.size()));
        if (bot) bot->BotSelectItemByIQ(items, tiers[static_cast<size_t>(at)]);
        // Removed even when the bot is gone. For example, a draw at 1 gives the first bot tier 1
        // and leaves 0 and 2; a draw at 1 again gives the second bot tier 2, and the third bot
        // gets 0.
        tiers.erase(tiers.begin() + at);
    }
}

void CharacterManager::ShowRatingReaction() {
    // An empty or short rating list shows just the places it holds.
    const int count = std::min(static_cast<int>(characterRatingIndex.size()), kContestants);
    for (int p = 0; p < count; ++p) {
        const int c = characterRatingIndex[static_cast<size_t>(p)];
        Character* contestant = Contestant(c);
        // The position still advances past a missing contestant, so the others keep their own
        // heights and places.
        if (!contestant) continue;
        contestant->TranformByRating(kRatingStep * static_cast<float>(p));
        // Positions count up from the lowest score and places count down from the best: position 3
        // rises 0.75 and shows place 0, position 0 stays at height 0 and shows place 3.
        contestant->ShowPlace(kContestants - 1 - p);
        if (gamePlayManager && gamePlayManager->mapManager)
            gamePlayManager->mapManager->AddRankingMesh(c, p);
        const bool wins = p >= 2;
        if (wins) {
            contestant->AnimWin();
        } else {
            contestant->AnimLost();
        }
        if (c == 0) {
            // Kept for the player alone, from the same position as the animation, so the flag and
            // the rank agree with what is on screen.
            playerIsWinner = wins;
            playerRank = kContestants - 1 - p;
        }
    }
}

void CharacterManager::AddPodium(
    const std::array<engine::Ref<engine::GameObject>, kContestants>& podium) {
    for (int k = 0; k < kContestants; ++k) {
        engine::GameObject* stand = podium[static_cast<size_t>(k)].get();
        Character* contestant = Contestant(k);
        // As a child of the contestant, the podium moves along when the contestant's transform
        // does.
        if (stand && contestant) stand->transform().SetParent(&contestant->transform(), true);
    }
}

void CharacterManager::CallCharacterShowUILastGame(int who, int score) {
    if (Character* contestant = Contestant(who)) contestant->RenderUILastGameSession(score);
}
