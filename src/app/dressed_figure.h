// Contestant figures dressed from content, for the tools and benchmarks that show them outside a
// level: the picture renderer (model cards, items worn), the contact sheets and the render
// benchmark. The figure is content/Character/Contestant.prefab when the content has it, else the
// rig of content/Anim/Character.prefab with a body of primitives whose parts carry the same
// names (region meshes, "Face", "Skin_" parts, the effect holders). Items go on the figure's
// "Anchor_<n>" nodes, or on the rig node their slot is authored for when there are none.
//
//   app::FigureLook look;
//   app::LoadModelLook(0, look);                      // model 0 of Catalogue/Models.json
//   GameObject* figure = app::CreateFigure(look);
//   app::WearItem(*figure, "Hat/beach_straw_cap.prefab");
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object.h"

namespace engine {
struct Material;
class Prefab;
}  // namespace engine

namespace app {

// The outfit slots, numbered as the catalogues number them, and their content folders.
inline constexpr int kSlotCount = 10;
inline constexpr const char* kSlotFolders[kSlotCount] = {
    "FullDress", "Shirt", "Skirt", "Hair", "Glass", "Shoe", "Hat", "Neck", "Wing", "Effect"};
inline constexpr int kSlotShoe = 5;
inline constexpr int kSlotEffect = 9;

// The slot an item address lies in by its folder ("Hat/x.prefab" is 6); -1 for none.
int SlotOfAddress(std::string_view address);

// What a model looks like: its materials, and its own hair and shoes (prefab addresses).
struct FigureLook {
    std::shared_ptr<engine::Material> skin, face, shirt, skirt;
    std::string hair, shoes;
};

// How many models Catalogue/Models.json lists.
int ModelCount();
// Model `index` of Catalogue/Models.json. False (logged) when there is no such model; the
// materials that do not load stay null and the figure keeps its own there.
bool LoadModelLook(int index, FigureLook& look);

// The prefab at a content address, read at once and kept for the run; null (logged) when it
// cannot be read.
std::shared_ptr<const engine::Prefab> LoadPrefabNow(const std::string& address);
// A material document at a content address, read at once and shared for the run; null (logged).
std::shared_ptr<engine::Material> LoadMaterialNow(const std::string& address);

// A figure in the active scene (under `parent` when given), facing +Z with its feet at the
// origin, in the look's materials and wearing its hair and shoes. Its Animator plays the
// controller of the rig once the frame loop has run.
engine::GameObject* CreateFigure(const FigureLook& look, engine::Transform* parent = nullptr);
// Puts the item prefab at `address` on the figure, on the anchor of its slot: shoes split over
// both feet, and the body parts the item's "Item" entry names as hidden stop drawing. An item
// of a slot already worn replaces it. The item's root, or null (logged).
engine::GameObject* WearItem(engine::GameObject& figure, const std::string& address);

}  // namespace app
