// The runway of the game-play scene. It paces a level with one trigger line across the
// runway: armed when the player reaches the start point, each crossing by the player starts a
// choosing round, and 9 s later the line moves 5 units on; after the sixth round it becomes
// the final line, where every contestant stops and the first arrival starts the rating show.
// It also puts up the slot signboards of the topic and dresses the podiums by rank.
//
// The line is drawn twice (RunwayLine): a hidden line whose ends give the trigger its shape,
// and a shown line the player sees; both move together. BindMap wires a map prefab's named
// nodes ("StartPoint", "LineEnd_0", "LineEnd_1", "Podium_0".."Podium_3",
// "RankMesh_0".."RankMesh_3") to the manager.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class LineTrigger;
class MeshRenderer;
struct Material;
}  // namespace engine
class GamePlayManager;
struct Topic;
struct TopicData;

// [SECTION] Runway line

// A polyline whose points are in its own object's space. With a strip material it draws the
// segment from point 0 to point 1 as a thin strip on the runway; without one it draws nothing.
class RunwayLine : public engine::Component {
  public:
    static constexpr float kStripWidth = 0.08f;
    static constexpr float kStripLift = 0.01f;

    int positionCount() const { return static_cast<int>(points_.size()); }
    engine::Vec3 GetPosition(int index) const;
    // Out-of-range indexes are ignored.
    void SetPosition(int index, engine::Vec3 point);
    void SetPositions(std::vector<engine::Vec3> points);
    // Point `index` in world space.
    engine::Vec3 WorldPosition(int index) const;

    // Draws the first segment with `material` from now on.
    void ShowStrip(std::shared_ptr<engine::Material> material);

  private:
    void RefreshStrip();

    std::vector<engine::Vec3> points_{engine::Vec3::Zero(), engine::Vec3::Zero()};
    engine::Ref<engine::GameObject> strip_;
};

// [SECTION] MapManager

class MapManager : public engine::Component {
  public:
    // The object name CheckStartPoint finds the manager by.
    static constexpr const char* kObjectName = "MapManager";
    static constexpr int kPodiums = 4;
    // Choosing lines before the final one.
    static constexpr int kChoosingLines = 6;
    // How far the line moves after each round.
    static constexpr float kLineStep = 5;
    // How long a round's line stays before it moves on.
    static constexpr float kRoundLineSeconds = 9;

    engine::Ref<GamePlayManager> gamePlay;
    engine::Ref<RunwayLine> lineRendererHide;
    engine::Ref<RunwayLine> lineRendererShow;
    // The trigger built from the hidden line; on this manager's object, so its contacts reach
    // OnTriggerEnter. Made by the first AddLineCollider when not bound.
    engine::Ref<engine::LineTrigger> meshCollider;
    // Podium object k stands under contestant k in the rating show.
    std::array<engine::Ref<engine::GameObject>, kPodiums> rankingPodium;
    // The podium look per rank position (0 = lowest score): its mesh and material are copied.
    std::array<engine::Ref<engine::MeshRenderer>, kPodiums> rankingPodiumMesh;

    bool itIsShowTime = false;  // the line is the final line
    int choseCount = 1;         // number of the current choosing line
    engine::Vec3 startPos{1.832f, 0.3f, 5.2f};
    engine::Vec3 distantPos{0, 0, 5};
    bool called = false;  // the rating show has been started

    // Wires the named nodes of a map instance: the line ends (both lines are created under
    // this manager when not bound, the shown one drawn as a light strip), the podiums, the rank
    // looks, and the start point's trigger (a CheckStartPoint with a trigger box is added to
    // "StartPoint" unless it has one). Logs each node it cannot find; returns whether all were
    // found.
    bool BindMap(engine::GameObject& mapRoot);

    // Puts up the signboard of every round's slot along the runway: round i at
    // startPos + i * distantPos.
    void SpawnLable(const Topic& topic, const TopicData& topicData);
    // Builds the trigger from the hidden line's ends and switches it on.
    void AddLineCollider();
    // The player reached the start point: arm the line, then tell the level.
    void TriggerStartPoint();
    // Equip-now: the running round's line moves at once (next frame). Does nothing when no
    // round is running, so a second press cannot move the line past a round.
    void DragLineNow();
    // Podium `podiumIndex` (the one under that contestant) takes the look of rank position
    // `rank`.
    void AddRankingMesh(int podiumIndex, int rank);

    bool isLineRoutineRunning() const { return lineRoutine_.IsValid(); }

    void OnTriggerEnter(engine::Collider& other) override;

  private:
    engine::Routine LineRoutine(float delay);
    void StartLineRoutine(float delay);

    engine::RoutineHandle lineRoutine_;
};

// [SECTION] Start point

// On the start point's trigger: the player walking into it arms the runway.
class CheckStartPoint : public engine::Component {
  public:
    engine::Ref<MapManager> mapManager;

    // Finds the scene object named "MapManager".
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

// [SECTION] Authored runway helpers

// One waypoint list per contestant lane, authored with the map; the game does not walk them.
class MapInformation : public engine::Component {
  public:
    std::vector<engine::Vec3> player_1_Waypoint;
    std::vector<engine::Vec3> player_2_Waypoint;
    std::vector<engine::Vec3> player_3_Waypoint;
    std::vector<engine::Vec3> player_4_Waypoint;
};

// Marks the game-play camera rig; the camera's moves are the player's and the rating show's.
class CameraController : public engine::Component {};
