// Prefabs: object trees described as data, loaded as assets ("Map/Map_1.prefab") and
// instantiated into a scene. A prefab document is a JSON object, every member optional:
//   {"name": "...", "tag": "...", "active": true,
//    "transform": {"position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z]},
//    "components": [{"type": "TypeName", ...fields}], "children": [ ...same shape... ]}
// Rotations are Euler degrees. Component types readable from data are registered by name;
// "MeshRenderer" (fields: render.h) is known from the start.
//
// Reading rules. The document itself (names, tags, transforms, the shape of the component and
// child lists) reads whole or not at all: Prefab::FromJson refuses it, naming the first problem
// by its path ("children/1/transform/scale: expected [x, y, z]"). A component entry is read
// when the prefab is instantiated: one of an unknown type, or one whose fields do not all read,
// is skipped whole with one warning naming the entry and each bad field by its path, and the
// rest of the prefab still builds.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/json_fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

// [SECTION] Prefab data

struct PrefabComponent {
    std::string type;
    std::shared_ptr<const nlohmann::json> fields;  // the component's whole object
    std::string where;                             // its place: "children/0/components/1"
};

struct PrefabNode {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    Vec3 position = Vec3::Zero();
    Vec3 rotation = Vec3::Zero();  // Euler degrees
    Vec3 scale = Vec3::One();
    std::vector<PrefabComponent> components;
    std::vector<PrefabNode> children;
};

class Prefab {
  public:
    // Reads a prefab document. `name` is what instances are called (the asset's file name
    // without extension). Null when the document is malformed, with `error` saying where.
    static std::shared_ptr<Prefab> FromJson(std::string name, const nlohmann::json& doc,
                                            std::string& error);

    const std::string& name() const { return name_; }
    const PrefabNode& root() const { return root_; }

  private:
    std::string name_;
    PrefabNode root_;
};

// [SECTION] Component types readable from data

class ComponentRegistry {
  public:
    // Adds the component(s) of a prefab or layout entry to `object` and fills them from
    // `fields`, the entry's object, reporting each field that does not read to its sink (the
    // caller then removes what was added: see the reading rules above).
    using Reader = std::function<void(GameObject& object, const FieldReader& fields)>;
    // Registers the reader of "type"; a later registration replaces it. Registrations stay
    // across engine restarts.
    static void Register(std::string type, Reader reader);
    // The reader of `type`, or null.
    static const Reader* Find(std::string_view type);
};

// The registry's reader for T: adds a T and lets `reader` fill it.
template <class T>
ComponentRegistry::Reader ComponentReader(std::function<void(T&, const FieldReader&)> reader) {
    return [reader = std::move(reader)](GameObject& object, const FieldReader& fields) {
        T* component = object.AddComponent<T>();
        if (reader) reader(*component, fields);
    };
}

// Registers T under `type`: an entry of that type adds a T and lets `reader` fill it.
template <class T>
void RegisterComponent(std::string type,
                       std::function<void(T&, const FieldReader&)> reader = nullptr) {
    ComponentRegistry::Register(std::move(type), ComponentReader<T>(std::move(reader)));
}

// [SECTION] Instantiation

// Builds the prefab's tree in the active scene (or under `parent`, in its scene) and returns the
// root, named as the prefab; children keep the names of the data. Transforms are local to the
// parent. The tree is built inactive and its components filled from data first; then the root
// takes its data's active flag, so Awake and OnEnable run with the whole tree in place, root
// first and on down the children. A component entry of an unknown type, or one with a field
// that does not read, is warned about and skipped.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);

}  // namespace engine
