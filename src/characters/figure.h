// The contestant figure template ("Character/Contestant.prefab", written by tools/gen_figure.py)
// and the binding of a Character, Player or Bot to its nodes, the way a scene builder binds
// named nodes. The figure's interface (name label, name tag, icon row, score panel, pick
// pictures) lives on the scene's screen canvas and is kept over the figure's head by an
// OverheadAnchor; BuildOverheadUI makes and binds it.
//
//   auto figure = engine::Instantiate(*contestantPrefab);
//   Player* player = figure->AddComponent<Player>();
//   BindFigure(*player);                       // anchors, meshes, effects, feet, mover
//   BuildOverheadUI(*player, *canvasRoot);    // its interface on the canvas
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object.h"

namespace engine {
class Camera;
class Prefab;
}  // namespace engine

class Character;
class Player;

inline constexpr const char* kContestantPrefab = "Character/Contestant.prefab";

// Names in the template (beside the rig, the "Anchor_<i>" anchors and the region meshes named
// as the WhereInvisible values; "Skin_*" meshes and "Face" take skin and face).
inline constexpr const char* kOverheadAnchorNode = "OverheadAnchor";  // above the head
inline constexpr const char* kCameraHolderNode = "CameraHolder";
inline constexpr const char* kEquipParticleNode = "EquipParticle";
inline constexpr const char* kUpgradeEffectNode = "UpgradeEffect";
inline constexpr const char* kSpawnEffectNode = "SpawnEffect";

// The rating pictures, worst to best (one, two, three stars, the crown): Character::icon of every
// figure BuildOverheadUI makes, popped over the head at a pick and shown in the round icons.
inline constexpr std::array<const char*, 4> kRatingIcons = {
    "Sprites/UI/rating_1.png", "Sprites/UI/rating_2.png", "Sprites/UI/rating_3.png",
    "Sprites/UI/crown.png"};

// The marks of the two winning places on the place plate: first and second.
inline constexpr const char* kPlaceCrown = "Sprites/UI/crown.png";
inline constexpr const char* kPlaceStar = "Sprites/UI/star.png";

// The template's walking speed factor until the first choosing round: the approach to the start
// point and the first line goes quicker than the rounds' pace of 1.
inline constexpr float kApproachSpeed = 1.8f;

// The contestant template read from the content, or null: a file that does not read is one
// error naming `scene` (a missing one was logged by the asset layer).
std::shared_ptr<const engine::Prefab> LoadContestantTemplate(std::string_view scene);
// The player's figure made from `figureTemplate`: an object "Player" tagged "Player" with its
// Player component bound to the template's nodes (BindFigure).
Player* MakePlayerFigure(const engine::Prefab& figureTemplate);

// Binds `character`'s outfit, effect and body fields to the template nodes below its object:
// itemsHolder, clothMesh and clothMeshDictionary, bodyMesh, face, invisibleMat, anim (the
// root's Animator), speed (kApproachSpeed), the effect anchors, equipParticle, and for a Player
// characterRender, cameraHolder and upgradeEffect, for a Bot spawnEffect. Adds the root's
// CharacterMover when it has none and a CallPlayerTriggerGround on each foot anchor. A node the
// template lacks leaves its field empty, with one warning naming it.
void BindFigure(Character& character);

// Builds the figure's interface under `canvasRoot` (the canvas object, or a node centred on it
// that covers it), as its first child so the screen's own interface draws over it, kept over the
// figure by an OverheadAnchor seen through `camera` (null: Camera::main() each frame), and binds
// it: characterName, characterNameTmp, characterNameBgImg, characterNameTag(Img), iconReaction
// (one icon per slot), iconReactionRoot, icon, uiLastGame, score, uiPlace, placeTmp,
// placeBadge, SelectReaction(Parent).
// None of it takes taps. Returns the interface's root, which goes with the figure.
engine::GameObject* BuildOverheadUI(Character& character, engine::GameObject& canvasRoot,
                                    engine::Camera* camera = nullptr);

// The name's font size on the overhead board, and the fewest screen pixels it is drawn at: the
// size at which the game's bold font draws capitals 13 pixels tall.
inline constexpr float kOverheadNameFontSize = 40;
inline constexpr float kOverheadNameMinPixels = 16;

// Keeps a screen-canvas node over a world point. Its children are laid out as if on a small
// board in the world: kWorldUnitsPerCanvasUnit world units per canvas unit, so they grow and
// shrink with the distance and read the same size at the same distance on any window. Placed
// each late update; faded out (alpha 0) while the point is behind the camera; removed, node and
// all, once the anchor is gone. Its node should be a direct child of the canvas root (or of a
// node centred on it that covers it). Far away it draws no smaller than minPixelsPerUnit screen
// pixels per canvas unit, so that its texts still read on a small window.
class OverheadAnchor : public engine::Component {
  public:
    static constexpr float kWorldUnitsPerCanvasUnit = 0.005f;

    engine::Ref<engine::GameObject> anchor;  // the world point: this node's position
    engine::Ref<engine::Camera> camera;      // null: Camera::main()
    float minScale = 0.2f, maxScale = 3;
    float minPixelsPerUnit = 0;

    void LateUpdate() override;
    // Places the node now (LateUpdate does it every frame).
    void Place();
};
