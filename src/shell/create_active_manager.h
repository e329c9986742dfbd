// CreateActiveManager: the creative capture tool of the game-play scene, for recording
// promotional footage. It is in the scene only when the game is started with --creative-tool.
// On a profile that has not had it yet it unlocks all content once; it lets the operator switch
// the level's topic and the runway map from two drop-downs, and can hide its own controls for a
// clean picture. Its layout is "Layouts/CreativeTool.json" on a canvas above the game's.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "engine/core/object.h"
#include "engine/core/routine.h"

struct Topic;
struct TopicData;
struct UserData;
class GameFlow;
namespace engine {
class Dropdown;
}

class CreateActiveManager : public engine::Component {
  public:
    static constexpr const char* kLayout = "Layouts/CreativeTool.json";
    static constexpr float kShowDropDownsSeconds = 2;
    // What the unlock opens: models 0 to 199, topic indexes 0 to 24 (those the catalogue has).
    static constexpr int kUnlockedModels = 200;
    static constexpr int kUnlockedTopics = 25;

    // Whether the game-play scene carries the tool (the command line's --creative-tool).
    static void SetEnabled(bool enabled);
    static bool IsEnabled();

    // [SECTION] Fields (bound by the scene)

    engine::Ref<engine::GameObject> uiInvisibleBtn;  // the control that hides the tool's controls
    engine::Ref<engine::Dropdown> uiDropDownMap;
    engine::Ref<engine::Dropdown> uiDropDownConcept;
    std::shared_ptr<const TopicData> topicData;
    // The level's GetTopicData with the topic chosen.
    std::function<void(const Topic&)> chooseTopic;
    // The game manager's current map object (null before it has loaded).
    std::function<engine::GameObject*()> currentMapObject;
    UserData* userData = nullptr;
    engine::Ref<GameFlow> gameFlow;
    std::map<int, engine::Ref<engine::GameObject>> maps;  // by map id

    // Binds the fields to the tool's layout `root` and hooks its controls.
    void BindLayout(engine::GameObject& root);

    // [SECTION] Operations

    // Fills the topic drop-down, waits 2 s, shows both drop-downs, records the current map and
    // runs OpenAllItem.
    void Start() override;
    // The map drop-down: map id = its position + 1; every map is hidden and that one shown,
    // loaded ("Map/Map_{id}.prefab") and kept on its first choice.
    void LoadMap(engine::Dropdown& dropdown);
    // Shows or hides the hide control and the map drop-down; the topic drop-down only hides.
    void OnClickInvisible(bool shown);
    // The one-time unlock of everything; nothing when the profile has had it.
    void OpenAllItem();

  private:
    engine::Routine StartTool();
    void Save();

    bool controlsShown_ = true;
};
