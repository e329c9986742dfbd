// QueenEventRoad: the component on every piece of the queen road. A piece is a template from
// content (a road tile, a milestone, the start or the queen's stage) with named nodes: "endPos",
// "standPos", a rival's picture card "rival" (road tiles only) and the points its labels hang
// over ("labelPoint", "starAddedPoint"). Its labels (the rival's or the player's name, the rank
// and the star count, and the added-stars marker) are nodes on the scene's screen canvas kept
// over those points, made from the label template of the scene (Bind).
#pragma once

#include <string>

#include "engine/core/object.h"

namespace engine {
class Image;
class MeshRenderer;
class Text;
}  // namespace engine

class QueenEventRoad : public engine::Component {
  public:
    engine::Ref<engine::GameObject> endPos, playerStantPos;
    engine::Ref<engine::Text> characterName, characterRank, characterStar, characterStarAdded;
    engine::Ref<engine::MeshRenderer> botImg;  // the rival's picture card; null on other pieces
    // The label board over the piece and the added-stars marker (characterStarAdded's parent),
    // each on the screen canvas; null until Bind.
    engine::Ref<engine::GameObject> labels, starAdded;

    // Finds the piece's own nodes and makes its labels from `labelTemplate` (a layout with a
    // "Board" holding "Name", "Rank/Text" and "Star/Text", and a "StarAdded" marker holding a
    // text as its child 0) under `canvasRoot`, kept over the piece's label points. Labels start
    // empty and hidden; the added-stars marker stays hidden until the piece is the player's.
    void Bind(const engine::GameObject& labelTemplate, engine::GameObject& canvasRoot);

    // Sets each present label (name, rank, star) and, if the piece has a rival card, shows
    // `botImg` on it. An empty star text hides the star count.
    void GetRoadData(const std::string& name, const std::string& rank, const std::string& star,
                     const std::string& botImg);
    // The star count alone (the rivals just ahead of the player's new piece).
    void SetStar(const std::string& star);
    // Makes the piece the player's: the rival card goes, the player's name and stars show, and
    // the added-stars marker shows `added` when it is not empty.
    void MakePlayers(const std::string& userName, const std::string& star,
                     const std::string& added);
    // Labels drawn or not (the scene shows those near the camera only).
    void ShowLabels(bool shown);

    // The labels go with the piece: they follow its points and end when those do.
};
