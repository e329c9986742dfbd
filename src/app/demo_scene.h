// The engine's demo scene: a runway under soft toon light, pillars and arches along it, a
// rigid-part model walking towards the camera with the walk clip of "Anim/", sparkles rising
// from the pillars, and the UI panel of "Layouts/Demo.json" whose "Button" fills the bar.
// The window shows it with --scene demo; the screenshot tests render it.
#pragma once

#include "engine/core/object.h"

namespace app {

// Object names the screenshot test looks for.
inline constexpr const char* kDemoShowcaseName = "Showcase";  // a lit sphere on a pedestal
inline constexpr const char* kDemoModelName = "Model";
inline constexpr const char* kDemoPanelPath = "Demo";  // the layout's root below the canvas

void RegisterDemoScene(int buildIndex);

// A contestant in the active scene: the 13-node rig of "Anim/Character.prefab" with a rigid part
// on every node, ten worn items, a blob shadow, and the walk clip playing. `look` varies the
// colours and the sizes of the worn items, as different outfits would.
engine::GameObject* CreateModel(const char* name, engine::Vec3 position, int look);

}  // namespace app
