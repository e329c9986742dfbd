/*
 * Connects a contestant's node tree to its Character and builds the interface that floats over its
 * head. LoadContestantTemplate reads the prefab, MakePlayerFigure makes a Player from it, and
 * BindFigure finds the figure's nodes by name and stores them in the character's fields.
 * BuildOverheadUI creates the name, tag, icon, score, place and reaction nodes on the canvas and
 * stores them in the same Character, whose overhead methods later show and animate them. From then
 * on OverheadAnchor moves and scales that tree on each LateUpdate, and removes it once its anchor
 * is gone.
 */
#include "characters/figure.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "characters/bot.h"
#include "characters/player.h"
#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

// The region meshes by WhereInvisible value.
constexpr std::string_view kRegionNames[] = {"Arm_L_1", "Arm_L_2", "Arm_R_1", "Arm_R_2", "Hand_L",
                                             "Hand_R",  "Leg_L_1", "Leg_L_2", "Leg_R_1", "Leg_R_2",
                                             "Torso_1", "Torso_2", "Head"};

// The first node called `name` below `from` (not `from` itself), parents before children.
Transform* FindBelow(const Transform& from, std::string_view name) {
    for (Transform* child : from.children()) {
        if (child->gameObject().name == name) return child;
        // A branch is searched to its end before the next sibling is looked at. If the children
        // are A, which holds an X, and then another X, the one inside A is returned.
        if (Transform* found = FindBelow(*child, name)) return found;
    }
    return nullptr;
}

// Adds to `out` without clearing it. A "Skin_" node with no MeshRenderer is passed over, but the
// nodes below it are still searched.
void CollectSkin(const Transform& from, std::vector<Ref<MeshRenderer>>& out) {
    for (Transform* child : from.children()) {
        if (child->gameObject().name.starts_with("Skin_")) {
            if (auto* mesh = child->gameObject().GetComponent<MeshRenderer>()) out.push_back(mesh);
        }
        CollectSkin(*child, out);
    }
}

// Looks up parts of one figure by name. A missing part gives a warning and a null, so binding
// carries on and the field stays empty; code that uses a bound field has to allow for null.
class Binder {
  public:
    explicit Binder(Character& c) : c_(c), root_(c.transform()) {}

    GameObject* Node(std::string_view name, const Transform* below = nullptr) {
        Transform* t = FindBelow(below ? *below : root_, name);
        if (!t)
            LogWarning("BindFigure: \"", c_.name(), "\" has no node \"", std::string(name), "\"");
        return t ? &t->gameObject() : nullptr;
    }
    template <class T>
    T* Component(std::string_view name, const Transform* below = nullptr) {
        GameObject* node = Node(name, below);
        T* found = node ? node->GetComponent<T>() : nullptr;
        // Node has already warned when the node itself is missing, so this warning is kept for a
        // node that exists without the component.
        if (node && !found)
            LogWarning("BindFigure: node \"", std::string(name), "\" of \"", c_.name(),
                       "\" lacks its component");
        return found;
    }

  private:
    Character& c_;
    Transform& root_;
};

}  // namespace

// Returns null when the text cannot be loaded, is not JSON or does not form a prefab. `scene`
// serves only to label the log line.
std::shared_ptr<const engine::Prefab> LoadContestantTemplate(std::string_view scene) {
    std::optional<std::string> text = engine::Assets::LoadSettingsText(kContestantPrefab);
    if (!text) return nullptr;
    auto doc = engine::ParseJson(*text);
    std::string error;
    // Text that is not JSON skips FromJson, so `error` is empty in the log line for that case.
    auto prefab = doc.is_discarded() ? nullptr : engine::Prefab::FromJson("Contestant", doc, error);
    if (!prefab) engine::LogError(scene, ": ", kContestantPrefab, " does not read: ", error);
    return prefab;
}

Player* MakePlayerFigure(const engine::Prefab& figureTemplate) {
    engine::GameObject* figure = engine::Instantiate(figureTemplate);
    figure->name = "Player";
    figure->tag = "Player";
    // The Player has to be attached before BindFigure, which takes the Character and tests whether
    // it is a Player to fill the player's own fields.
    auto* player = figure->AddComponent<Player>();
    BindFigure(*player);
    return player;
}

// Lists are cleared and components already present are reused, so binding a figure again replaces
// its entries instead of doubling them.
void BindFigure(Character& c) {
    Binder bind(c);
    Transform& root = c.transform();
    c.anim = c.gameObject().GetComponent<Animator>();
    // The template's pace for the approach (to the start point and the first line), the same
    // for every contestant; the rounds set their own.
    c.speed = kApproachSpeed;

    // The number in the node's name is the index in itemsHolder: "Anchor_0" goes to slot 0.
    for (int i = 0; i < Character::kAnchorCount; ++i)
        c.itemsHolder[size_t(i)] = bind.Node(Str("Anchor_", i));

    // The Head region is the mesh under the Head bone that shares its name.
    GameObject* headBone = bind.Node("Head");
    c.clothMeshDictionary.clear();
    c.bodyMesh.clear();
    // The index doubles as the WhereInvisible value, so kRegionNames must keep the order of that
    // enum. Index 10, for example, binds "Torso_1", and 12 is "Head".
    for (int i = 0; i < int(std::size(kRegionNames)); ++i) {
        MeshRenderer* mesh =
            i == int(WhereInvisible::Head)
                ? (headBone ? bind.Component<MeshRenderer>("Head", &headBone->transform())
                            : nullptr)
                : bind.Component<MeshRenderer>(kRegionNames[i]);
        // The three stores differ: clothMesh takes only the first kClothMeshCount regions, the
        // dictionary takes every region even when its mesh is null, and bodyMesh takes only meshes
        // that were found.
        if (i < Character::kClothMeshCount) c.clothMesh[size_t(i)] = mesh;
        c.clothMeshDictionary[static_cast<WhereInvisible>(i)] = mesh;
        if (mesh) c.bodyMesh.push_back(mesh);
    }
    CollectSkin(root, c.bodyMesh);
    c.legSkin.clear();
    for (WhereInvisible leg : {WhereInvisible::Leg_L_1, WhereInvisible::Leg_L_2,
                               WhereInvisible::Leg_R_1, WhereInvisible::Leg_R_2}) {
        // A leg's skin node is named after its region, so Leg_L_1 looks for "Skin_Leg_L_1". The
        // node is kept here, while its renderer, if it has one, is already in bodyMesh through
        // CollectSkin.
        const std::string name = Str("Skin_", kRegionNames[size_t(leg)]);
        c.legSkin[leg] = bind.Node(name);
    }
    c.face = bind.Component<MeshRenderer>("Face");
    // Each figure gets an invisible material of its own.
    c.invisibleMat = std::make_shared<Material>();
    c.invisibleMat->name = "Invisible";
    c.invisibleMat->invisible = true;

    c.bodeEffectHolder = bind.Node("BodyEffectHolder");
    c.blinkEffectHolder = bind.Node("BlinkEffectHolder");
    c.leftFootEffectHolder = bind.Node("LeftFootEffectHolder");
    c.rightFootEffectHolder = bind.Node("RightFootEffectHolder");
    c.equipParticle = bind.Component<ParticleSystem>(kEquipParticleNode);

    // These nodes are looked up only for the type that uses them, so a figure of another type
    // gives no warnings about them.
    if (auto* player = dynamic_cast<Player*>(&c)) {
        player->characterRender = &c.gameObject();
        player->cameraHolder = bind.Node(kCameraHolderNode);
        player->upgradeEffect = bind.Component<ParticleSystem>(kUpgradeEffectNode);
    }
    if (auto* bot = dynamic_cast<Bot*>(&c))
        bot->spawnEffect = bind.Component<ParticleSystem>(kSpawnEffectNode);

    auto* mover = c.gameObject().GetComponent<CharacterMover>();
    c.characterController = mover ? mover : c.gameObject().AddComponent<CharacterMover>();

    // The flag paired with each holder ends up in whatIsFoot: false for the left foot, true for
    // the right. A holder that was not found is skipped.
    for (auto [holder, right] :
         {std::pair{c.leftFootEffectHolder, false}, std::pair{c.rightFootEffectHolder, true}}) {
        if (!holder) continue;
        auto* foot = holder->GetComponent<CallPlayerTriggerGround>();
        if (!foot) foot = holder->AddComponent<CallPlayerTriggerGround>();
        foot->character = &c;
        foot->whatIsFoot = right;
    }
}

// [SECTION] Overhead interface

namespace {

constexpr Color kLabelColor{1, 1, 1, 0.92f};
constexpr Color kTextColor{0.32f, 0.16f, 0.36f, 1};
// The score panel stands right of the head's line, the place plate as far left of it.
constexpr float kScorePanelX = 80;

// Pictures made here are no raycast targets, so they do not catch the pointer over the game's own
// controls.
Image* AddImage(GameObject& node, std::string sprite, Color color = Color::White()) {
    auto* image = node.AddComponent<Image>();
    image->sprite = std::move(sprite);
    image->color = color;
    image->raycastTarget = false;
    return image;
}

Text* AddText(GameObject& node, float fontSize, bool bold) {
    auto* text = node.AddComponent<Text>();
    text->fontSize = fontSize;
    text->bold = bold;
    text->color = kTextColor;
    text->wrap = false;
    return text;
}

}  // namespace

// The name plate is visible from the start; the icon row, the score panel, the place plate and the
// pick picture start switched off until the Character's methods call for them. A null `camera`
// means the main camera, looked up at each placing.
GameObject* BuildOverheadUI(Character& c, GameObject& canvasRoot, Camera* camera) {
    UINode* rootNode = CreateUINode(Str("Overhead_", c.name()), &canvasRoot.transform(), {0, 0});
    GameObject& root = rootNode->gameObject();
    // Behind the screen's own interface: the canvas draws its children in order.
    root.transform().SetSiblingIndex(0);
    auto* group = root.AddComponent<CanvasGroup>();
    group->interactable = false;
    group->blocksRaycasts = false;
    auto* follow = root.AddComponent<OverheadAnchor>();
    Transform* anchor = FindBelow(c.transform(), kOverheadAnchorNode);
    // Without the anchor node the interface follows the figure's own origin instead.
    follow->anchor = anchor ? &anchor->gameObject() : &c.gameObject();
    follow->camera = camera;
    // The smallest scale, in pixels per canvas unit, at which the name keeps its minimum height. A
    // font of 40 units that must stay 20 pixels high would give 0.5.
    follow->minPixelsPerUnit = kOverheadNameMinPixels / kOverheadNameFontSize;

    // Bottom to top: the name, its tag, the icon row, the score panel.
    UINode* name = CreateUINode("Name", &root.transform(), {260, 64});
    name->transform().localPosition = {0, 30, 0};
    c.characterName = &name->gameObject();
    c.characterNameBgImg = AddImage(name->gameObject(), "Sprites/UI/panel_white.png", kLabelColor);
    UINode* nameText = CreateUINode("Text", &name->transform());
    nameText->stretch = true;
    c.characterNameTmp = AddText(nameText->gameObject(), kOverheadNameFontSize, true);

    // Sized by its picture once that has loaded (Character::SetCharacterNameTag).
    UINode* tag = CreateUINode("NameTag", &root.transform(), {0, 0});
    tag->transform().localPosition = {0, 104, 0};
    c.characterNameTag = &tag->gameObject();
    Image* tagImage = AddImage(tag->gameObject(), "");
    tagImage->SetEnabled(false);  // until a tag picture has loaded
    c.characterNameTagImg = tagImage;

    UINode* icons = CreateUINode("Icons", &root.transform(), {320, 48});
    icons->transform().localPosition = {0, 150, 0};
    auto* row = icons->gameObject().AddComponent<HorizontalLayoutGroup>();
    row->spacing = 6;
    row->childAlignment = TextAlign::MiddleCenter;
    c.iconReactionRoot = &icons->gameObject();
    c.iconReaction.clear();
    // One icon for each WhatIsItem value, in enum order. AddSesstionIcon later finds its icon by
    // that value and moves it to the end of the row.
    for (int slot = 0; slot < kWhatIsItemCount; ++slot) {
        UINode* iconNode = CreateUINode(Str("Icon_", slot), &icons->transform(), {44, 44});
        iconNode->transform().localScale = Vec3::Zero();  // popped in by the reveal
        AddImage(iconNode->gameObject(), "Sprites/UI/icon_circle_white.png");
        // Has to be the icon's first child, because AddSesstionIcon takes child 0 as the fill.
        UINode* fillNode = CreateUINode("Fill", &iconNode->transform());
        fillNode->stretch = true;
        Image* fill =
            AddImage(fillNode->gameObject(), "Sprites/UI/glow_tint.png", {1, 0.85f, 0.4f, 0.8f});
        fill->type = Image::Type::Filled;
        fill->fillMethod = FillMethod::Vertical;
        // Starts empty; ShowIcon fills it to 1 and TurnOffReaction drains it again.
        fill->SetFillAmount(0);
        iconNode->gameObject().SetActive(false);  // shown once its round is played
        c.iconReaction.push_back({static_cast<WhatIsItem>(slot), &iconNode->gameObject()});
    }
    icons->gameObject().SetActive(false);
    // AddSesstionIcon and CharacterSelectReaction index this list with the number they are given,
    // so the order of kRatingIcons decides which picture appears.
    c.icon.assign(kRatingIcons.begin(), kRatingIcons.end());

    // The score panel and the place plate share a row over the head: [place][score].
    UINode* panel = CreateUINode("ScorePanel", &root.transform(), {150, 84});
    panel->transform().localPosition = {kScorePanelX, 226, 0};
    AddImage(panel->gameObject(), "Sprites/UI/badge_gold.png");
    UINode* scoreText = CreateUINode("Score", &panel->transform());
    scoreText->stretch = true;
    c.score = AddText(scoreText->gameObject(), 52, true);
    c.score->text = "0";
    c.uiLastGame = &panel->gameObject();
    panel->gameObject().SetActive(false);

    // The place plate, its winning mark on its top.
    UINode* place = CreateUINode("PlacePanel", &root.transform(), {150, 84});
    place->transform().localPosition = {-kScorePanelX, 226, 0};
    AddImage(place->gameObject(), "Sprites/UI/panel_white.png", kLabelColor);
    UINode* placeText = CreateUINode("Place", &place->transform());
    placeText->stretch = true;
    c.placeTmp = AddText(placeText->gameObject(), 56, true);
    UINode* badge = CreateUINode("Badge", &place->transform(), {72, 54});
    badge->transform().localPosition = {0, 68, 0};
    // The crown is only the starting picture: ShowPlace chooses crown or star, and disables the
    // badge for places above 1.
    c.placeBadge = AddImage(badge->gameObject(), kPlaceCrown);
    c.uiPlace = &place->gameObject();
    place->gameObject().SetActive(false);

    // The pick picture pops in large and settles as it floats up and fades (Character).
    UINode* reactions = CreateUINode("Reactions", &root.transform(), {0, 0});
    reactions->transform().localPosition = {0, 30, 0};
    c.SelectReactionParent = &reactions->gameObject();
    UINode* pick = CreateUINode("SelectReaction", &root.transform(), {360, 360});
    AddImage(pick->gameObject(), kRatingIcons[0]);
    // Stays off as a pattern. CharacterSelectReaction puts a copy under "Reactions", switches that
    // copy on and destroys it after the fade, so several picks can overlap.
    pick->gameObject().SetActive(false);
    c.SelectReaction = &pick->gameObject();

    // Placed at once, so the interface does not wait for its first LateUpdate to reach the head.
    follow->Place();
    return &root;
}

void OverheadAnchor::LateUpdate() {
    // The interface goes with its figure.
    if (!anchor) {
        Destroy(&gameObject());
        return;
    }
    Place();
}

// Projects the anchor to the screen, measures how large a world unit appears there, and sets the
// position and scale of the interface from the two.
void OverheadAnchor::Place() {
    Camera* cam = camera ? camera.get() : Camera::main();
    auto* group = gameObject().GetComponent<CanvasGroup>();
    if (!cam || !anchor) {
        // Hidden, not removed, so it shows again once there is a camera.
        if (group) group->alpha = 0;
        return;
    }
    const float width = float(Screen::width), height = float(Screen::height);
    // The anchor, and a point one unit above it for the canvas units per world unit at the
    // anchor's distance.
    Vec3 world = anchor->transform().position();
    // The second point goes along the camera's up, not the world's. That keeps it square to the
    // view direction, so the measured length does not shrink when the camera looks down.
    const Vec3 points[2] = {world, world + cam->transform().up()};
    Vec3 screens[2];
    cam->WorldToScreenPoints(points, screens, width, height);
    const Vec3 screen = screens[0], above = screens[1];
    if (group) group->alpha = screen.z > cam->nearClipPlane ? 1.0f : 0.0f;
    // A point behind the near plane has no usable screen position, so the last placement is kept
    // while the alpha hides it.
    if (screen.z <= cam->nearClipPlane) return;

    Vec2 at = Canvas::ScreenToCanvas({screen.x, screen.y});
    Vec2 up = Canvas::ScreenToCanvas({above.x, above.y}) - at;
    // Taking the length rather than just the vertical difference keeps the measure right when the
    // direction is not exactly vertical on the canvas.
    float unitsPerWorldUnit = std::sqrt(up.x * up.x + up.y * up.y);
    const float pixelsPerUnit = Canvas::ScaleFactor();
    // Turns the pixel minimum into a canvas scale: 0.5 pixels per unit at a scale factor of 2
    // gives 0.25, and minScale wins if it is larger. A scale factor of zero falls back to
    // minScale, which avoids the division.
    const float floor =
        std::max(minScale, pixelsPerUnit > 0 ? minPixelsPerUnit / pixelsPerUnit : minScale);
    // The lower bound is capped at maxScale because std::clamp is undefined when its bounds cross.
    // With a floor of 1.5 and a maxScale of 1, both bounds are 1 and the scale is 1, so the
    // maximum wins over readability.
    float scale = std::clamp(unitsPerWorldUnit * kWorldUnitsPerCanvasUnit,
                             std::min(floor, maxScale), maxScale);

    Transform& t = transform();
    // Shifts the origin to the middle of the canvas: a point at half its width and half its height
    // becomes 0, 0.
    t.localPosition = {at.x - kCanvasWidth * 0.5f, at.y - kCanvasHeight * 0.5f, 0};
    t.localScale = {scale, scale, 1};
}
