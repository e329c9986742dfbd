/*
 * Runs each choosing round as one routine, ChoseEventEnd, whose handle also tells whether a round
 * is on. StartChoseEvent deals the cards and starts that routine with the round's length;
 * ClickedItem dresses the player and only remembers the score in tempItemScore; when the wait is
 * over, the routine lets the bots pick, turns the remembered score into points, likes and a
 * reaction, and loads the next cards. EquipItemNow reaches the same ending early by restarting the
 * routine with no wait. Likes by time run beside this in a routine of their own and add to the
 * same total.
 */
#include "level/choosing_rounds.h"

#include <algorithm>

#include "characters/item.h"
#include "characters/player.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "level/character_manager.h"
#include "level/game_play_manager.h"
#include "level/item_manager.h"
#include "level/map_manager.h"
#include "level/score_manager.h"
#include "records/desktop_settings.h"
#include "records/game_events.h"
#include "records/user_data.h"
#include "ui/game_play_sound.h"
#include "ui/like_counter.h"
#include "ui/round_interface.h"

// [SECTION] Likes that come with time

void ChoosingRounds::StartLikesByTime() {
    // The handle is kept because the loop in LikeByTime has no end of its own; StopLikesByTime
    // needs it.
    addLike_ = StartRoutine(LikeByTime());
}

void ChoosingRounds::StopLikesByTime() {
    StopRoutine(addLike_);
}

engine::Routine ChoosingRounds::LikeByTime() {
    GamePlayManager& L = *level;
    // Every 3 s while walking, until the rating show stops it.
    while (true) {
        // The wait comes first, so likes arrive at 3, 6 and 9 seconds: a walk of 10 seconds brings
        // 6.
        co_await engine::Wait(kLikeByTimeSeconds);
        L.like += kLikesByTime;
        if (L.ui.likeCounter) {
            L.ui.likeCounter->RenderLike(L.like);
            L.ui.likeCounter->RenderLikeEffect(true);
        }
    }
}

// [SECTION] Rounds

bool ChoosingRounds::IsRoundRunning() const {
    // The handle stands for the round, so every path that ends a round has to go through this
    // routine; otherwise StartChoseEvent would refuse the next line.
    return choseEvent_.IsValid();
}

void ChoosingRounds::StartChoseEvent() {
    GamePlayManager& L = *level;
    if (IsRoundRunning()) {
        engine::LogWarning("GamePlayManager: a round started while one runs; the new line waits");
        return;
    }
    // A pick that arrived while the last round's cards slid away belongs to no round.
    tempItemScore = -1;
    if (L.itemManager) {
        L.itemManager->RenderItem();
        L.itemManager->RandomItemPos();
    }
    // A player who asked for longer rounds gets them; the authored length otherwise.
    float seconds = choseTime * desktop_settings::RoundTimeScale();
    if (L.ui.roundInterface) {
        L.ui.roundInterface->ShowChoseTime(seconds);
        L.ui.roundInterface->ShowEquipNow(true);
    }
    if (L.characterManager) L.characterManager->StartChoseEvent();
    // Given the same scaled length as the timer shown above, so the display and the real end
    // agree.
    choseEvent_ = StartRoutine(ChoseEventEnd(seconds));
    if (L.userData && L.userData->playTime == 1) {
        // The counter starts at 0, so on the first play round 1 logs checkpoint 3, round 2 logs 4
        // and round 6 logs 8.
        LogCheckpoint(logChoseItemFirstTime + 3);
        ++logChoseItemFirstTime;
    }
}

void ChoosingRounds::ClickedItem(engine::GameObject& item, int itemIndex) {
    GamePlayManager& L = *level;
    if (L.characterManager) L.characterManager->PlayerEquipItem(item);
    game_events::Raise(ItemWorn{item.name});
    // Overwritten by each pick and counted at the round's end, so changing one's mind several
    // times scores once. An object without an Item is worn but leaves the score as it was.
    if (const Item* picked = item.GetComponent<Item>()) tempItemScore = picked->sessionScore;
    if (L.characterManager && L.characterManager->player)
        L.characterManager->player->CharacterSelectReaction(itemIndex);
    if (L.ui.likeCounter) L.ui.likeCounter->SelectReaction();
}

void ChoosingRounds::AddItemToIventory(const std::string& itemName) {
    GamePlayManager& L = *level;
    if (!L.userData) return;
    L.userData->inventoryNameList.push_back(itemName);
    // The profile is written before the event is raised, so listeners hear of an item that is
    // already saved.
    L.Save();
    game_events::Raise(ItemGranted{GrantedKind::Item, -1, itemName});
}

void ChoosingRounds::EquipItemNow() {
    GamePlayManager& L = *level;
    // Between rounds there is nothing to end, and the line must not move on.
    if (!IsRoundRunning()) return;
    // The waiting routine has to stop first; left running, it would end the round a second time
    // when its own wait ran out.
    StopRoutine(choseEvent_);
    choseEvent_ = StartRoutine(ChoseEventEnd(0));
    if (L.mapManager) L.mapManager->DragLineNow();
}

engine::Routine ChoosingRounds::ChoseEventEnd(float seconds) {
    GamePlayManager& L = *level;
    co_await engine::Wait(seconds);
    if (L.ui.roundInterface) L.ui.roundInterface->ShowEquipNow(false);
    // One slot value serves the bots and the player's icon, and it is read before the cards are
    // reset and reloaded below.
    WhatIsItem slot = L.itemManager ? L.itemManager->whatIsItem : WhatIsItem::FullDress;
    if (L.characterManager) {
        if (L.topic) L.characterManager->BotChoseItem(slot, L.topic->topicItem);
        L.characterManager->StopChoseEven();
        // Has to come before the pick is cleared further down. Without a pick, -1 is passed on and
        // the icon gets level 0.
        L.characterManager->AddPlayerIconReaction(slot, tempItemScore);
    }
    if (tempItemScore != -1) {
        if (L.characterManager) L.characterManager->CallPlayerShowEquipParticle();
        if (L.gamePlaySound) L.gamePlaySound->TriggerSound(ClipName::EquipItem);
        StartRoutine(TextReactionNextFrame(tempItemScore));
        if (L.scoreManager) L.scoreManager->CalculatePlayerScore(tempItemScore);
        LikeByItem(tempItemScore);
        // Cleared once the score is used, so the same pick cannot count in the next round.
        tempItemScore = -1;
    }
    if (L.itemManager) {
        L.itemManager->ResetItem();
        L.itemManager->CallLoadItem();
    }
    // Counted last and for early endings too, with or without a pick.
    ++L.roundsPlayed;
}

int ChoosingRounds::LikesForItem(int score, int bonusLikeCost) {
    // Integer arithmetic: score 4 with bonus 1 gives 20 + 3 + 3 = 26. Multiplying before dividing
    // keeps the fraction's worth: bonus 3 adds 60 / 6 = 10, where 20 / 6 * 3 would add 9.
    return 5 * score + (20 * bonusLikeCost) / 6 + 3;
}

void ChoosingRounds::LikeByItem(int score) {
    GamePlayManager& L = *level;
    L.like += LikesForItem(score, L.userData ? L.userData->bonusLikeCost : 1);
    if (L.ui.likeCounter) {
        L.ui.likeCounter->RenderLike(L.like);
        L.ui.likeCounter->RenderLikeEffect(false);
    }
}

engine::Routine ChoosingRounds::TextReactionNextFrame(int score) {
    co_await engine::NextFrame();
    ShowTextReaction(score);
}

void ChoosingRounds::ShowTextReaction(int score) {
    GamePlayManager& L = *level;
    if (score < 1 || score > 5 || !L.topicData) return;
    // Tier by score: 5 is the best words, 1 the mildest; tier 3 has one reaction fewer.
    int tier = score == 5 ? 0 : score >= 3 ? 1 : score == 2 ? 2 : 3;
    // Score 4 falls in tier 1 and draws among four reactions; score 1 falls in tier 3 and draws
    // among three.
    int draws = tier == 3 ? 3 : 4;
    if (tier >= int(L.topicData->itemReactionTMPs.size())) return;
    const std::vector<ReactionData>& reactions =
        L.topicData->itemReactionTMPs[size_t(tier)].reaction;
    // A catalogue with fewer reactions narrows the draw, so the index stays inside the list.
    draws = std::min(draws, static_cast<int>(reactions.size()));
    if (draws == 0) return;
    int index = engine::Random::Range(0, draws);
    // With one reaction only, a repeat cannot be avoided.
    while (draws > 1 && index == tempIndex)
        index = engine::Random::Range(0, draws);
    // Remembered across tiers: after index 2 in one tier, index 2 of another tier is redrawn as
    // well.
    tempIndex = index;
    if (L.ui.roundInterface)
        L.ui.roundInterface->LoadReachtionTmp(reactions[size_t(index)].tmpSprite);
    // The reaction's voice says the word on the picture.
    if (L.gamePlaySound) L.gamePlaySound->TriggerSound(ClipName(reactions[size_t(index)].clipName));
}
