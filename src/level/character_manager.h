// The contestants of a level: the player and the three bots. Group commands go to the player
// first, then to each bot in spawn order; the player's look and animations are set through
// the forwarding operations (the customization and queen-event scenes use those too, with
// only the player). At the end of a round the bots pick by skill, and at the rating show the
// sorted scores become heights, podium looks and win or lose animations.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "records/catalogue.h"

class Bot;
class Character;
class GamePlayManager;
class Player;

class CharacterManager : public engine::Component {
  public:
    static constexpr int kContestants = 4;
    // Rise per rating place: the best stands 0.75 above the runway.
    static constexpr float kRatingStep = 0.25f;

    engine::Ref<Player> player;
    engine::Ref<engine::GameObject> playerCamera;  // the camera rig
    engine::Ref<GamePlayManager> gamePlayManager;
    std::vector<engine::Ref<Bot>> bots;  // in spawn order: bot k is entry k - 1
    // Contestant numbers in ascending score order, filled by the rating show.
    std::vector<int> characterRatingIndex;
    bool playerIsWinner = false;  // first or second
    int playerRank = 0;           // 0 = first (highest score) to 3 = fourth

    // Registration; each makes this manager the figure's manager. The game manager may be
    // absent (customization and queen-event scenes).
    void GetPlayer(Player& player, engine::GameObject* playerCamera,
                   GamePlayManager* gamePlayManager);
    void GetBot(Bot& bot);

    // [SECTION] Player forwarding
    void CallCharacterShowName(const std::string& name, const std::string& nameTag);
    void CallPlayerEquipEffect(EffectType type, const std::string& path);
    void CallPlayerRemoveEffect(EffectType type);
    void CallPlayerEquipModel(const ModelData& modelData);
    void CallPlayerShowEquipParticle();
    void CallPlayerLoadAnim(const std::string& win, const std::string& lose,
                            const std::string& idle, const std::string& catwalk);
    void CallPlayerLoadImg(const std::string& picture);
    // The player walks to the start point with the camera rig.
    void CallPlayerStartGame();
    void CallPlayerMovingUp(float height);

    // [SECTION] Group commands: the player, then the bots in order
    void CallCharacterMoveForward();
    void CallCharacterTurnOffName();
    void StartChoseEvent();
    void StopChoseEven();

    // [SECTION] Rounds and rating
    // Wakes the item's animator when it has one, then the player wears the item.
    void PlayerEquipItem(engine::GameObject& item);
    // The player's round icon for the slot, its level from the pick's score (-1: no pick).
    void AddPlayerIconReaction(WhatIsItem whatIsItem, int itemScore);
    // The icon level of a pick's score: 2 -> 1, 3 and 4 -> 2, 5 -> 3, anything else -> 0.
    static int IconLevel(int itemScore);
    // Every bot picks from the last topic item of the slot, each with a different default tier
    // among 0, 1 and 2.
    void BotChoseItem(WhatIsItem whatIsItem, const std::vector<TopicItem>& topicItem);
    // For each rating position p (0 = lowest score) with contestant c: c rises to 0.25 p, its
    // place plate shows its place (3 - p), its podium takes the look of p, and it plays lose
    // (p 0, 1) or win (p 2, 3). Sets the player's rank and winner flag.
    void ShowRatingReaction();
    // Podium k goes under contestant k, keeping its world position.
    void AddPodium(const std::array<engine::Ref<engine::GameObject>, kContestants>& podium);
    // The score panel over contestant `who` (0 = the player, 1 to 3 = the bots).
    void CallCharacterShowUILastGame(int who, int score);

    // Contestant `who` (0 = the player, k = bot k), or null when there is none.
    Character* Contestant(int who) const;
};
