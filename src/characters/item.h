// The outfit item: the component on the root of every item template (FullDress, Shirt, Skirt,
// Hair, Glass, Shoe, Hat, Neck, Wing, Effect). It says which slot the item dresses, whether it
// is worn as a material on the body's region meshes instead of as a model, which regions it
// hides, and the card picture. Characters read it when they dress (character.h).
//
// In a prefab (registered as "Item"; every member optional):
//   {"type": "Item", "whatIsItem": 1, "equipByMaterial": false, "mat": "Materials/Shirt/x.mat",
//    "iconImg": "Sprites/Items/x.png", "useInvisible": false, "whereInvisibles": [10, 11]}
// "mat" is a material address, loaded when the instance is built (the material arrives a frame
// later at the earliest); "iconImg" a sprite address. Reading rule: the prefab's (prefab.h): an
// entry with a field that does not read (a bad slot or region number, an unsafe address) is
// skipped whole, each bad field named by its path.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "records/catalogue.h"

namespace engine {
struct Material;
}

class Item : public engine::Component {
  public:
    ~Item() override;

    WhatIsItem _whatIsItem = WhatIsItem::FullDress;  // the slot the item dresses
    // Worn by giving `mat` to the slot's region meshes instead of attaching the model.
    bool equipByMaterial = false;
    // Null until the load of `matAddress` completes (or when it failed).
    std::shared_ptr<engine::Material> mat;
    std::string matAddress;
    // Points the item is worth this round; set by the station when it loads the item.
    int sessionScore = 0;
    std::string iconImg;  // sprite address of the card picture
    // Body regions hidden while the item is worn, when useInvisible is set.
    bool useInvisible = false;
    std::vector<WhereInvisible> whereInvisibles;

    // Dressing never changes an item's own material, so the copy shares it.
    Component* CopyTo(engine::GameObject& target) const override;
};

// Registers "Item" and the figure's small data-readable components ("UpArrow",
// "FootParticleAutoPlay"). Runs before main from item.cpp; calling it again is harmless, so a
// program that might not link item.cpp's static registration can call it explicitly.
void RegisterCharacterComponents();
