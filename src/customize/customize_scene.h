// The wardrobe's scene (build index 2): the figure on its stand before a camera, the screen of
// content/Layouts/CustomizeScreen.json with its tabs, lists and pop-ups, the loading cover, and
// the controller that the game's flow starts. The customize library registers it itself.
#pragma once

#include <functional>
#include <memory>

struct AllModelData;
struct CustomizeData;

// The run's catalogues the scene reads; a null one is read from the content at the build.
struct CustomizeCatalogues {
    std::shared_ptr<const AllModelData> allModelData;
    std::shared_ptr<const CustomizeData> customizeData;
};

// Registers the customization scene with the scene manager; `catalogues` is asked at each build.
void RegisterCustomizeScene(std::function<CustomizeCatalogues()> catalogues);
