// A copy of a UI tree: the interface makes the map ruler's marks and the reward offer's extra
// win-animation cards from template nodes of its layout this way.
#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// A copy of the UI tree `from` under `parent`: sizes, pictures, labels, buttons (without their
// listeners) and their sounds, each node as active as its original.
engine::GameObject* CloneNode(const engine::GameObject& from, engine::Transform* parent);
