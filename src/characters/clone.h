// Copies of live object trees, for equipping: a character wears a copy of the item node it is
// handed, never the node itself. Internal to the characters library.
#pragma once

#include "engine/core/object.h"

namespace characters_detail {

// A copy of `source` and its children (names, tags, active flags, local transforms) under
// `parent` (null: the active scene's root), with copies of the components an outfit item is
// made of (Item, MeshRenderer, Animator, ParticleSystem, UpArrow, FootParticleAutoPlay) and
// of the interface pieces of a pick picture (UINode, Image, Text).
// Components of other types are left out, with one warning per type. The copy is built
// inactive and then takes the source's active flag, so its components wake with it whole.
engine::GameObject* CloneObject(const engine::GameObject& source, engine::Transform* parent);

}  // namespace characters_detail
