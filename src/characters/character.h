// A contestant figure: the player's, the bots' and the single figure of the customization,
// queen-event and capture scenes. Its outfit side dresses it (ten slots on ten anchors, body
// region meshes that take clothes by material, bare skin or invisibility, whole models loaded
// by address); its living side drives its animators, walks it, and shows its name, per-round
// icons, pick pictures, score count and effects. The over-head part (name, icons, reaction,
// score, place) is in character_overhead.cpp; the rest in character.cpp.
//
// Animators: the body animator `anim` and every equipped item's animator (`itemAnim`) share
// parameter and state names, so one call drives them all. Each animation call below acts on
// the item animators first (skipping any that is gone), then on the body, unless it says so.
//
// Ownership: EquipItem never takes the node it is given; it equips a clone of it, or only its
// material. Anchors hold at most one item each (the shoe anchor 4 holds the shoe root and the
// left shoe). All calls run on the main thread; asset loads complete in later frames.
//
// The figure template and the binding of these fields to its nodes: figure.h.
#pragma once

#include <array>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "records/catalogue.h"

namespace engine {
class Animator;
class CharacterMover;
class Image;
class MeshRenderer;
class ParticleSystem;
class Text;
struct Material;
}  // namespace engine

class CharacterManager;  // level/: the scene's contestant manager
class Item;

// One entry of a figure's per-round icon row: the slot and that slot's icon node (its child 0
// carries the fill image).
struct IconReaction {
    WhatIsItem whatIsItem = WhatIsItem::FullDress;
    engine::Ref<engine::GameObject> iconTrans;
};

class Character : public engine::Component {
  public:
    static constexpr int kAnchorCount = 10;
    static constexpr int kClothMeshCount = 12;

    // [SECTION] Fields, in declaration order

    engine::Ref<engine::Animator> anim;  // the body animator
    engine::Ref<engine::ParticleSystem> equipParticle;
    // Walking speed factor: the template's value until the first round, then 0.15 while
    // choosing and 1 otherwise.
    float speed = 1;
    engine::Ref<engine::CharacterMover> characterController;
    // The outfit anchors by slot (see EquipItem).
    std::array<engine::Ref<engine::GameObject>, kAnchorCount> itemsHolder;
    // Region meshes by WhereInvisible value 0..11 (arms, hands, legs, torso).
    std::array<engine::Ref<engine::MeshRenderer>, kClothMeshCount> clothMesh;
    // The twelve clothMesh meshes under their regions plus the Head (12) mesh, whose material
    // counts as the skin.
    std::map<WhereInvisible, engine::Ref<engine::MeshRenderer>> clothMeshDictionary;
    std::vector<engine::Ref<engine::MeshRenderer>> bodyMesh;  // take the skin material
    // The skin layers inside the leg regions (Leg_L_1 .. Leg_R_2): a long dress that hides a leg
    // hides its skin too, or the leg would swing out through the skirt.
    std::map<WhereInvisible, engine::Ref<engine::GameObject>> legSkin;
    engine::Ref<engine::MeshRenderer> face;  // takes the face material
    // Interface nodes (on the screen canvas, kept over the figure: figure.h).
    engine::Ref<engine::GameObject> uiLastGame;  // the score panel
    engine::Ref<engine::Text> score;             // the panel's number
    engine::Ref<engine::GameObject> uiPlace;     // the place plate beside the score panel
    engine::Ref<engine::Text> placeTmp;          // its place, "1st" to "4th"
    engine::Ref<engine::Image> placeBadge;       // its mark of a winning place
    engine::Ref<engine::Text> characterNameTmp;  // the name
    engine::Ref<engine::Image> characterNameTagImg;
    engine::Ref<engine::Image> characterNameBgImg;
    std::shared_ptr<engine::Material> invisibleMat;  // given to regions an item hides
    std::shared_ptr<engine::Material> defaultMat;    // the skin, read from the Head region
    std::vector<engine::Ref<engine::Animator>> itemAnim;
    engine::Vec3 moveDirection = engine::Vec3::Forward();  // world forward, set at Start
    bool move = false;                                     // walks while set
    CharacterManager* manager = nullptr;
    std::string catwalkAnimName, winAnimName, loseAnimName, idleAnimName;
    // The instance made by the latest EquipItem of a model; cleared when a round ends.
    engine::Ref<engine::GameObject> currentItem;
    // The latest equipped instance whose animator has not yet gone into itemAnim.
    engine::Ref<engine::GameObject> tempItem;
    int tempScore = 0;  // the number the score panel shows
    // Hand-over slots of the model loader; empty when nothing is pending.
    std::shared_ptr<engine::Material> tempSkinMat, tempEmotionMat, tempShirtMat, tempSkirtMat;
    engine::Ref<engine::GameObject> tempHair, tempShoe;
    engine::Ref<engine::GameObject> characterName;     // the name label node
    engine::Ref<engine::GameObject> characterNameTag;  // the name tag node
    engine::Ref<engine::GameObject> iconReactionRoot;
    std::vector<IconReaction> iconReaction;
    std::vector<std::string> icon;  // rating pictures (sprite addresses), 0 worst .. 3 best
    std::vector<engine::Ref<engine::GameObject>> sesstionIcon;
    std::vector<engine::Ref<engine::Image>> sesstionIconFill;
    engine::Ref<engine::GameObject> bodeEffectHolder, blinkEffectHolder;
    engine::Ref<engine::GameObject> leftFootEffectHolder, rightFootEffectHolder;
    engine::Ref<engine::ParticleSystem> leftFootParticle, rightFootParticle;
    engine::Ref<engine::GameObject> SelectReaction;        // the pick picture template
    engine::Ref<engine::GameObject> SelectReactionParent;  // where its copies go
    std::array<engine::Vec3, 3> SelectReactionPath{};

    ~Character() override;

    // [SECTION] Outfit

    // Equips the item whose template root is `item` (a node carrying Item), by its slot:
    //   FullDress  anchor 0; bares the skin, hides its regions, deactivates all 12 clothMesh
    //   Shirt      anchor 0; bares the skin, hides its regions; clothMesh 0-3, 10, 11 get the
    //              item's material, or (a model) no material
    //   Skirt      anchor 1; clothMesh 6-9 get the material, or (a model) none
    //   Hair 2, Glass 3, Wing 7, Hat 5 (clears 6 too), Neck 6 (clears 5 too), Effect 8
    //   Shoe       the root and left shoe on anchor 4, the right shoe on anchor 9
    // A model's clone becomes currentItem and tempItem, snapped to the anchor's origin; its
    // animator, if any, starts in catwalkAnimName at the body's phase with "Speed" 0.2. An item
    // by material changes neither. A node without Item is warned about and ignored.
    void EquipItem(engine::GameObject& item);
    // Gives each region of the item's whereInvisibles invisibleMat; hiding Leg_L_2 takes the
    // shoes off.
    void CheckInvisible(const Item& item);
    // LoadDefaultMat, then every clothMeshDictionary mesh gets defaultMat.
    void BackToBaseSkin();
    // defaultMat = the material on the Head region mesh.
    void LoadDefaultMat();
    void ChangeSkinColor(std::shared_ptr<engine::Material> material);  // every bodyMesh
    void ChangeFace(std::shared_ptr<engine::Material> material);       // face
    // Dresses the figure as a whole model: loads its hair and shoe templates and its skin,
    // face, shirt and skirt materials in parallel, and applies them strictly in that order as
    // they arrive (skin, face, shirt, skirt, hair, shoes). A piece that fails to load stops the
    // pieces after it; those before stay applied. One call per figure at a time.
    void CallEquipModel(const ModelData& modelData);
    void ShowEquipParticle();
    // Moves tempItem's animator (if any) into itemAnim and empties tempItem; nothing when empty.
    void AddItemAnimToList();
    // Waits (once per frame) until tempItem is set, then AddItemAnimToList: for items that
    // arrive by a load.
    void CallLoadAnimItemToList();
    void WhoIsManager(CharacterManager* owner);
    void SetGameReady(bool flag);  // does nothing

    // [SECTION] Animation

    // Body: bools idleAnim, winAnim, loseAnim true; stores the four names.
    void CharacterLoadAnim(const std::string& winAnim, const std::string& loseAnim,
                           const std::string& idleAnim, const std::string& catwalkAnim);
    // Every animator: "WinTrigger" and bool `winAnim`; winAnimName stays.
    void CharacterChangeWinAnim(const std::string& winAnim);
    void AnimMoveForward();  // catwalk trigger, "Speed" 0.5 on items and 1 on the body; walk
    void AnimStop();         // stop; items: idle bool, "Speed" 0; body: "Speed" 0
    void AnimShow();         // "CuteTrigger"
    void AnimWin();          // items: win bool + "WinTrigger"; body: "WinTrigger"
    void AnimLost();         // items: lose bool + "LoseTrigger"; body: "LoseTrigger"
    // The slow motion of a choosing round: every animator and `speed` at 0.15.
    void StartChoseItemEvent();
    // Back to speed 1. The player's round item animator is collected at once, a bot's when its
    // item arrives; then currentItem is emptied.
    void StopChoseItemEvent(WhatIsCharacter _character);

    // [SECTION] Name

    void SetCharacterName(const std::string& name);
    // Loads the picture at `path`; on success shows it on the (then enabled) name tag image.
    void SetCharacterNameTag(const std::string& path);
    void CharacterLoadNameImg(const std::string& picture);  // the name background
    void TurnOffName();  // name label and tag shrink to 0 over 0.5 s after 1 s
    void TurnOnName();   // the name label back at its shown scale

    // [SECTION] Per-round icons

    // Records the round of `whatIsItem` with rating picture icon[index]; nothing for a slot
    // without an iconReaction entry.
    void AddSesstionIcon(WhatIsItem whatIsItem, int index);
    // Reveals the row: each icon pops and fills in turn, 0.08 s apart, then turns off.
    void CallShowIcon();
    engine::Routine ShowIcon(float delay, int index);
    engine::Routine TurnOffReaction(int index);

    // [SECTION] Reactions, score and rating

    // The pick picture of station position `reactionIndex` (0..3) floats up and fades.
    void CharacterSelectReaction(int reactionIndex);
    // After 2 s: raises the name, shows the score panel and counts 1 .. `score` every 0.025 s.
    void RenderUILastGameSession(int score);
    engine::Routine Render(int score);
    engine::Routine ScoreAdding(int score);
    // Moves the figure to world height `y` over 1 s.
    void TranformByRating(float y);
    // The place plate comes up with `place` (0 first to 3 fourth). The two winning places carry
    // a mark of their own shape, a crown for the first and a star for the second, so that the
    // places differ by text and shape, not by colour alone.
    void ShowPlace(int place);

    // [SECTION] Effects

    // Equips an effect from `path`: body (0) and blink (1) replace their anchor's children;
    // foot (2) puts one instance on each foot anchor and takes their particles for footsteps.
    // A failed load logs "Load Faild".
    void SpawnEffect(EffectType type, const std::string& path);
    void RemoveEffect(EffectType type);
    // Removes every child of `parent` at once, last first.
    static void RemoveAllChildren(engine::Transform& parent);
    // Places and plays the right (WhatIsFoot set) or left footstep particle at `_position`;
    // nothing until a foot effect is loaded.
    void FootTriggerGround(bool WhatIsFoot, engine::Vec3 _position);

    // [SECTION] Engine calls

    void LateUpdate() override;  // the walk, after every frame's updates

  protected:
    // Sets moveDirection to the figure's world forward; Player and Bot call it when they start.
    void TakeMover();

  private:
    // Clears an anchor: removes its first child at once, if it has one.
    void ClearAnchor(int anchor);
    // Removes the worn shoes (two first children of anchor 4, one of anchor 9), if any.
    void TakeOffShoes();
    // Gives `regions` the item's material, now or when it arrives.
    void ApplyItemMaterial(const Item& item, std::initializer_list<int> regions, int group);
    void SetRegionMaterial(std::initializer_list<int> regions,
                           const std::shared_ptr<engine::Material>& material);
    // Starts a freshly equipped animated item in the body's walk phase.
    void SyncItemAnimator(engine::Animator& itemAnimator);
    engine::Routine SyncItemAnimatorWhenReady(engine::Ref<engine::Animator> itemAnimator);
    engine::Routine LoadMaterial(std::string address, std::shared_ptr<engine::Material>* slot);
    engine::Routine EquipModel();
    engine::Routine WaitForItem();

    // A material by address per region group (0 shirt, 1 skirt) that arrives after a newer
    // change of the same meshes is dropped.
    std::array<int, 2> materialSerial_{};
};
