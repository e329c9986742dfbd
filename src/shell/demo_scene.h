// The model showcase ("--scene showcase"): a viewing scene for checking outfit items, face and
// skin materials, character models and animations on the player's figure. Every item is a card
// on one of ten pages (eight item slots, faces, skins) chosen from a drop-down; a name field
// finds an item or a material by name, a model index field puts a model on, an idle index field
// chooses the pose an item is shown in, and animation buttons play the figure's animations. A
// light turns slowly and endlessly.
//   DemoScene      the controller
//   DemoSceneItem  a card: an item to wear, or a material with its button
//   DemoSceneAnim  an animation button
//   LightRotation  the turning light
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

struct AllModelData;
class Player;
namespace engine {
class Dropdown;
class Image;
class InputField;
class Material;
class MeshRenderer;
class Text;
}  // namespace engine

// An item of the showcase's lists: its asset name, its slot's folder and its card picture.
struct ShowcaseItem {
    std::string name;    // "beach_straw_cap"
    std::string folder;  // "Hat": the name of its WhatIsItem value
    std::string iconImg;
};

// A face or skin material: its address, its name and the colour its card shows.
struct ShowcaseMaterial {
    std::string address;
    std::string name;
};

class DemoScene;

class DemoSceneItem : public engine::Component {
  public:
    engine::Ref<DemoScene> demoScene;
    engine::Ref<engine::Image> itemImage;
    engine::Ref<engine::Text> tmpName;
    engine::Ref<engine::GameObject> matBtn;  // hidden until a material is set
    std::string matAddress;
    std::string itemPath;
    bool whatIsMat = false;  // true: a face material; false: a skin material

    // The card's own tap: the player wears the item.
    void OnClickItem();
    // The material button: the face or the skin takes the material.
    void OnClickMat();
};

class DemoSceneAnim : public engine::Component {
  public:
    engine::Ref<DemoScene> demoScene;
    std::string animName;  // the animator state, "Win 3"
    std::string anim;      // its kind: "Win", "Walk" or "Idle"

    void OnClickPlayAnim();
};

class LightRotation : public engine::Component {
  public:
    static constexpr float kTurnSeconds = 8;
    void Start() override;
    void Update() override;

  private:
    engine::Quat start_;
    float elapsed_ = 0;
};

class DemoScene : public engine::Component {
  public:
    // Pages: the eight item slots, then face and skin materials.
    static constexpr int kPages = 10;
    static constexpr int kFacePage = 8;
    static constexpr int kSkinPage = 9;
    static constexpr const char* kLayout = "Layouts/Showcase.json";

    // [SECTION] Fields (set by the scene)

    std::vector<ShowcaseItem> allItems;         // for the name search
    std::vector<ShowcaseMaterial> allMatItems;  // for the name search
    std::array<std::vector<ShowcaseItem>, 8>
        itemsBySlot;  // dress, shirt, skirt, hat, wing, glass, hair, shoe
    std::vector<ShowcaseMaterial> faceMat;
    std::vector<ShowcaseMaterial> skinMat;
    engine::Ref<engine::GameObject> cardTemplate;
    std::array<engine::Ref<engine::GameObject>, kPages> itemContent;   // the card containers
    std::array<engine::Ref<engine::GameObject>, kPages> itemUIHolder;  // the pages
    engine::Ref<Player> player;
    engine::Ref<engine::MeshRenderer> playerFace;
    std::vector<engine::Ref<engine::MeshRenderer>> playerSkin;
    engine::Ref<engine::InputField> inputTmp;       // model index
    engine::Ref<engine::InputField> idleAnimIndex;  // idle animation index
    engine::Ref<engine::InputField> tmpInput;       // item or material name
    std::shared_ptr<const AllModelData> allModelData;

    // Binds the fields to the layout `root` and hooks its buttons and the page drop-down.
    void BindLayout(engine::GameObject& root);

    // [SECTION] Operations

    // Builds the cards, hides every page and shows the first.
    void Start() override;
    // The player wears the item at `itemPath` in the typed idle pose (0 when empty).
    void EquipItem(const std::string& itemPath);
    void EquipItemByName();
    // The typed name's materials, on the skin meshes and on the face.
    void EquipSkin();
    void EquipEmotion();
    void EquipMaterial(const std::string& address, bool face);
    void OnChangeItem(int page);
    void OnClickChangeModel();
    void PlayAnim(const std::string& animName, const std::string& anim);

    // The page on show.
    int shownPage() const { return shownPage_; }

  private:
    void AddItemCard(int page, const ShowcaseItem& item);
    void AddMaterialCard(int page, const ShowcaseMaterial& mat, bool face);

    int shownPage_ = 0;
};
