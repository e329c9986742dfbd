// BotSpawner: the three computer contestants of a level. Once the player stands at the start
// point they are spawned one after the other, each with a short animated draw of its name
// among the models' names, a skill drawn from the level's skill list, a walk, an effect and a
// rank's name tag; then the level lets everyone walk.
//
// It lives on the level's scene beside GamePlayManager, whose level state it reads and whose
// contestant list it fills; the scene builder binds the fields below.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "records/catalogue.h"

class Bot;
class GamePlayManager;
namespace engine {
class Prefab;
}

class BotSpawner : public engine::Component {
  public:
    static constexpr int kBots = 3;
    // Name draws per bot, and the pause before each: a short spin, as the bots come one
    // after the other while the player waits at the start point.
    static constexpr int kNameDraws = 4;
    static constexpr float kNameDrawSeconds = 0.1f;

    // [SECTION] Bound by the scene

    engine::Ref<GamePlayManager> level;
    // The bot asset template, the spawn points, and the canvas node the name plates go under.
    std::shared_ptr<const engine::Prefab> botTemplate;
    std::array<engine::Ref<engine::GameObject>, kBots> botPos;
    engine::Ref<engine::GameObject> overheadRoot;

    // [SECTION] Spawning

    // Spawns the three bots one after the other; the level's BotsReady follows the last.
    void SpawnBots();
    // Refills botIQs: plays 1 and 2 get the three weakest skills; later plays High (Genius on
    // every fifth play), Low and Medium.
    void AddBotType();
    // Takes a skill out of botIQs; the last entry is left for the last bot.
    BotIQ RandomBotIQ();

    engine::Ref<Bot> botController;                 // the bot being spawned
    std::vector<BotIQ> botIQs;                      // skills still to hand out
    int bot = 0;                                    // index of the bot being spawned
    std::vector<std::string> botNameCloneList;      // names still free for bots
    std::vector<int> walkAnimIndex{0, 1, 2, 3, 4};  // walks still free for bots

  private:
    void SpawnBot(int posIndex);
    engine::Routine ShowRandom(int n);
    void FinishBotName(Bot& bot, int drawnPosition);
    void LoadBotAnim(Bot& bot);
};
