/*
 * Dresses one piece of the rank road with its labels, rival picture and added-stars marker. Bind
 * has to run first: it finds the piece's nodes and hangs hidden copies of the label templates on
 * the canvas, which the other methods then write to. GetRoadData fills the piece in for a rival,
 * and MakePlayers turns it over to the player. Nodes that are not found leave null fields, and the
 * methods test for these, so a piece lacking some parts still works with the rest.
 */
#include "queen_event/queen_event_road.h"

#include <memory>

#include "characters/figure.h"
#include "engine/assets/prefab.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

using engine::GameObject;
using engine::Text;
using engine::Transform;

namespace {

constexpr float kLabelMaxScale = 0.75f;

// Null when the root, the node on the path or its Text is absent, so lookups can be chained
// without checks.
Text* TextAt(GameObject* root, const char* path) {
    Transform* t = root ? root->transform().Find(path) : nullptr;
    return t ? t->gameObject().GetComponent<Text>() : nullptr;
}

GameObject* NodeAt(const GameObject& root, const char* path) {
    Transform* t = root.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

// A copy of `source` on the canvas, kept over `point` (the piece's own node), hidden.
GameObject* Hang(const GameObject* source, GameObject& canvasRoot, GameObject* point) {
    if (!source || !point) return nullptr;
    GameObject* copy = engine::Instantiate(*source, &canvasRoot.transform());
    // Copies start hidden; ShowLabels switches the board on, and MakePlayers the marker's holder.
    copy->SetActive(false);
    auto* follow = copy->AddComponent<OverheadAnchor>();
    follow->anchor = point;
    // The lowest scale at which the name's font still reaches its minimum pixel height: 20 pixels
    // for a font size of 40 would give 0.5.
    follow->minPixelsPerUnit = kOverheadNameMinPixels / kOverheadNameFontSize;
    // The nearest boards would cover the figure at their full size.
    follow->maxScale = kLabelMaxScale;
    return copy;
}

}  // namespace

void QueenEventRoad::Bind(const GameObject& labelTemplate, GameObject& canvasRoot) {
    const GameObject& piece = gameObject();
    endPos = NodeAt(piece, "endPos");
    playerStantPos = NodeAt(piece, "standPos");
    if (GameObject* card = NodeAt(piece, "rival"))
        botImg = card->GetComponent<engine::MeshRenderer>();

    labels = Hang(NodeAt(labelTemplate, "Board"), canvasRoot, NodeAt(piece, "labelPoint"));
    characterName = TextAt(labels.get(), "Name");
    characterRank = TextAt(labels.get(), "Rank/Text");
    characterStar = TextAt(labels.get(), "Star/Text");

    // The marker pops and rises inside its holder, which the anchor places each frame.
    GameObject* holder =
        Hang(NodeAt(labelTemplate, "StarAddedHolder"), canvasRoot, NodeAt(piece, "starAddedPoint"));
    if (holder && holder->transform().childCount() > 0) {
        // The marker is the holder's child, not the holder itself, so the move's tweens can change
        // its local height and scale without working against the anchor.
        starAdded = &holder->transform().GetChild(0)->gameObject();
        Transform* text =
            starAdded->transform().childCount() > 0 ? starAdded->transform().GetChild(0) : nullptr;
        characterStarAdded = text ? text->gameObject().GetComponent<Text>() : nullptr;
    }
}

void QueenEventRoad::GetRoadData(const std::string& name, const std::string& rank,
                                 const std::string& star, const std::string& picture) {
    if (characterName) characterName->text = name;
    if (characterRank) characterRank->text = rank;
    SetStar(star);
    if (botImg) {
        // Each card shows its own rival: the card's material is its own.
        auto material = std::make_shared<engine::Material>(botImg->material ? *botImg->material
                                                                            : engine::Material{});
        material->texture = picture;
        botImg->material = std::move(material);
        botImg->gameObject().SetActive(true);
    }
}

void QueenEventRoad::SetStar(const std::string& star) {
    if (!characterStar) return;
    // An empty string hides the whole row, so a rival without a shown count has no bare star.
    characterStar->text = star;
    // The star row goes with its count.
    if (Transform* parent = characterStar->transform().parent())
        parent->gameObject().SetActive(!star.empty());
}

void QueenEventRoad::MakePlayers(const std::string& userName, const std::string& star,
                                 const std::string& added) {
    // The rival's card goes, but the rank text is not touched and keeps what GetRoadData wrote.
    if (botImg) botImg->gameObject().SetActive(false);
    if (characterName) characterName->text = userName;
    SetStar(star);
    if (characterStarAdded) characterStarAdded->text = added;
    // The marker's parent is the holder that Hang left hidden. It shows only when there is text
    // such as "+5", and an empty string hides it again after the move.
    if (starAdded && starAdded->transform().parent())
        starAdded->transform().parent()->gameObject().SetActive(!added.empty());
}

void QueenEventRoad::ShowLabels(bool shown) {
    // The manager calls this on every update, so the active state is touched only when it changes.
    if (labels && labels->activeSelf() != shown) labels->SetActive(shown);
}
