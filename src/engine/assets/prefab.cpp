#include "engine/assets/prefab.h"

#include <exception>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

namespace {

using nlohmann::json;

// Error texts name the member by its path in the document: "children/1/transform/scale".
std::string At(const std::string& where, std::string_view key) {
    return where.empty() ? std::string(key) : Str(where, '/', key);
}

bool Fail(std::string& error, std::string text) {
    error = std::move(text);
    return false;
}

bool ReadVec3(const json& object, const char* key, const std::string& where, Vec3& out,
              std::string& error) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    bool ok = it->is_array() && it->size() == 3;
    for (size_t i = 0; ok && i < 3; ++i)
        ok = (*it)[i].is_number();
    if (!ok) return Fail(error, At(where, key) + ": expected [x, y, z]");
    out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    return true;
}

bool ReadNode(const json& doc, const std::string& where, PrefabNode& node, std::string& error) {
    if (!doc.is_object()) {
        return Fail(error,
                    (where.empty() ? std::string("the document") : where) + ": expected an object");
    }
    if (auto it = doc.find("name"); it != doc.end()) {
        if (!it->is_string()) return Fail(error, At(where, "name") + ": expected a string");
        node.name = it->get<std::string>();
    }
    if (auto it = doc.find("tag"); it != doc.end()) {
        if (!it->is_string()) return Fail(error, At(where, "tag") + ": expected a string");
        node.tag = it->get<std::string>();
    }
    if (auto it = doc.find("active"); it != doc.end()) {
        if (!it->is_boolean()) return Fail(error, At(where, "active") + ": expected true or false");
        node.active = it->get<bool>();
    }
    if (auto it = doc.find("transform"); it != doc.end()) {
        std::string at = At(where, "transform");
        if (!it->is_object()) return Fail(error, at + ": expected an object");
        if (!ReadVec3(*it, "position", at, node.position, error) ||
            !ReadVec3(*it, "rotation", at, node.rotation, error) ||
            !ReadVec3(*it, "scale", at, node.scale, error)) {
            return false;
        }
    }
    if (auto it = doc.find("components"); it != doc.end()) {
        std::string at = At(where, "components");
        if (!it->is_array()) return Fail(error, at + ": expected an array");
        for (size_t i = 0; i < it->size(); ++i) {
            const json& entry = (*it)[i];
            auto type = entry.is_object() ? entry.find("type") : entry.end();
            if (!entry.is_object() || type == entry.end() || !type->is_string()) {
                return Fail(error, Str(at, '/', i, ": expected an object with a \"type\" string"));
            }
            node.components.push_back({type->get<std::string>(), std::make_shared<json>(entry)});
        }
    }
    if (auto it = doc.find("children"); it != doc.end()) {
        std::string at = At(where, "children");
        if (!it->is_array()) return Fail(error, at + ": expected an array");
        node.children.resize(it->size());
        for (size_t i = 0; i < it->size(); ++i) {
            if (!ReadNode((*it)[i], Str(at, '/', i), node.children[i], error)) return false;
        }
    }
    return true;
}

std::map<std::string, ComponentRegistry::Reader, std::less<>>& Readers() {
    static std::map<std::string, ComponentRegistry::Reader, std::less<>> readers;
    return readers;
}

void Build(GameObject& object, const PrefabNode& node, const Prefab& prefab) {
    object.tag = node.tag;
    Transform& transform = object.transform();
    transform.localPosition = node.position;
    transform.localRotation = Quat::Euler(node.rotation);
    transform.localScale = node.scale;
    for (const PrefabComponent& component : node.components) {
        const ComponentRegistry::Reader* reader = ComponentRegistry::Find(component.type);
        if (!reader) {
            LogWarning("Prefab ", prefab.name(), ": unknown component type \"", component.type,
                       "\" on ", object.name, " skipped");
            continue;
        }
        // A reader reads fields with the json accessors, which throw on a wrong type; the
        // component keeps the values read so far and the prefab goes on.
        try {
            (*reader)(object, *component.fields);
        } catch (const std::exception& e) {
            LogWarning("Prefab ", prefab.name(), ": component \"", component.type, "\" on ",
                       object.name, " has bad fields: ", e.what());
        }
    }
    for (const PrefabNode& childNode : node.children) {
        GameObject* child = GameObject::Create(childNode.name, &transform);
        child->SetActive(childNode.active);
        Build(*child, childNode, prefab);
    }
}

}  // namespace

// [SECTION] Prefab

std::shared_ptr<Prefab> Prefab::FromJson(std::string name, const json& doc, std::string& error) {
    auto prefab = std::make_shared<Prefab>();
    if (!ReadNode(doc, "", prefab->root_, error)) return nullptr;
    prefab->name_ = std::move(name);
    return prefab;
}

// [SECTION] ComponentRegistry

void ComponentRegistry::Register(std::string type, Reader reader) {
    Readers()[std::move(type)] = std::move(reader);
}

const ComponentRegistry::Reader* ComponentRegistry::Find(std::string_view type) {
    auto it = Readers().find(type);
    return it == Readers().end() ? nullptr : &it->second;
}

// [SECTION] Instantiation

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    GameObject* root = GameObject::Create(prefab.name(), parent);
    // Inactive while it is built: components are added and filled without lifecycle calls,
    // which all come at the end, once the tree is whole.
    root->SetActive(false);
    Build(*root, prefab.root(), prefab);
    root->SetActive(prefab.root().active);
    return root;
}

}  // namespace engine
