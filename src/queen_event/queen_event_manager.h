// QueenEventManager: the queen-event scene's controller. Each visit it loads the rank road of
// 101 ranks from the player's current one (queen_road.h says which pieces and where), stands the
// player's figure on its rank, and, when stars are waiting, walks it forward once: the stars are
// used up, the rank moves on, and a milestone gives a medal, a new name tag and the
// congratulation screen. The flow hands it the profile and itself (GetData), then the scene
// starts (StartShowData, StartLoadMap). Its interface is QueenEventUIManager and its loading
// cover QueenEventFakeLoading (queen_event_ui.h); each piece carries a QueenEventRoad.
//
// What the profile keeps: the first visit grants the name tag of rank entry 0 and saves. A move
// writes the new rank, the banked stars and (at a milestone) the next name tag in one save
// through the wallet before the figure starts walking, so a game stopped mid-walk keeps the
// whole move; the congratulation shows once the walk ends.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "flow/scene_flow.h"
#include "queen_event/queen_road.h"
#include "records/catalogue.h"

namespace engine {
class Camera;
class Image;
}  // namespace engine

class Player;
class QueenEventRoad;
class QueenEventUIManager;

class QueenEventManager : public SceneController {
  public:
    static constexpr const char* kTag = "QueenEventManager";
    static constexpr int kMedals = 6;  // one per hundred, rank 0 to the queen
    // The move: the marker's pop, the figure's walk, the fills.
    static constexpr float kWalkDelay = 1.3f;
    static constexpr float kWalkSeconds = 1.5f;
    static constexpr float kFillSeconds = 1.5f;
    static constexpr float kPanelSeconds = 0.5f;

    QueenEventManager() : SceneController(kQueenEventScene) {}

    // [SECTION] Bound by the scene builder

    engine::Ref<QueenEventUIManager> uiManager;
    std::shared_ptr<const AllModelData> allModelData;
    std::shared_ptr<const QueenEventData> queenEventData;
    // Rival pictures and names, drawn separately for each rival (at least 17 of each).
    std::vector<std::string> randomModelImg, randomModelName;
    engine::Ref<Player> player;
    engine::Ref<engine::GameObject> cameraHolder, mainCamera;
    engine::Ref<engine::Image> fillProgress;
    std::array<engine::Ref<engine::Image>, kMedals> triggerMedals;
    // Where the pieces go, and the canvas node their labels hang on, with the label template.
    engine::Ref<engine::GameObject> roadRoot, labelCanvas, labelTemplate;

    // [SECTION] State of the visit

    engine::Vec3 newPlayerPos;
    int tempStar = 0;           // the running star count the rivals are given
    bool spawnMapDone = false;  // the first piece is there (or no piece could load)
    bool fakeLoadingDone = false;
    bool readyToMove = false;
    int loadingRange = queen_road::kLoadingRange;
    engine::Ref<engine::GameObject> addStarEffect;
    // Set once the visit's one move has been made (or there was none to make); for headless
    // runs and tests.
    bool moveDone = false;
    // The rank the visit's move went to (-1: no move).
    int movedTo = -1;

    // [SECTION] The flow's calls

    void GetData(UserData& data, GameFlow& manager);
    void ReceiveData(UserData& data, GameFlow& manager) override { GetData(data, manager); }
    // StartShowData, then StartLoadMap.
    void StartScene() override;
    // Ready once the road shows and the cover is gone.
    bool IsSceneReady() const override { return spawnMapDone && fakeLoadingDone; }

    // Shows the rubies, dresses the figure as its current model with its animations and hangs
    // the camera on the figure.
    void StartShowData();
    // The first visit's name tag, the progress and medals as they stand, the road's pieces, and
    // the placement and advance routines.
    void StartLoadMap();
    // The home button: back to the game-play scene.
    void BackToHomeScene();

    // Stars a rival gains per rank, by the hundred of the current rank: 1 up to the 200s; 1 or
    // 2 in the 300s; 1, 2 or 3 in the 400s; 0 at the queen.
    int GetRange() const;
    // Fills medal `index` (0..5) to full over `time` seconds; out of range: nothing.
    void TriggerMedal(int index, float time);

    // The piece of rank `rank` (found by its name, 500 - rank), or null.
    QueenEventRoad* FindPiece(int rank) const;
    // The pieces loaded so far.
    int PiecesLoaded() const { return piecesLoaded_; }

  private:
    void LoadPiece(const queen_road::PlannedPiece& planned);
    void PieceLoaded(const queen_road::PlannedPiece& planned, engine::GameObject& piece);
    // Gives the next name tag of the rank list to the player (bounded by the list) and shows it
    // in the profile; the caller saves.
    void AwardNameTag();
    engine::Routine PlacePlayer();
    engine::Routine AdvancePlayer();
    // The move to local `newPos` on the figure's piece; a celebration at a milestone.
    void MovePlayer(engine::Vec3 newPos, bool congrats, int newRank);
    void Celebrate(int newRank);
    // Shows the labels of the pieces near the camera only.
    void Update() override;

    int piecesLoaded_ = 0;
    int piecesPending_ = 0;  // loads asked for and not completed
    int visitRank_ = 0;      // the rank the visit's road was built from
};
