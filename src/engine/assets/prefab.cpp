#include "engine/assets/prefab.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/render/render_internal.h"

namespace engine {

namespace {

using nlohmann::json;

// The node at `r` (an object; the document's root when `r` is at the root). Problems go to the
// reader's sink, which keeps the first: the document is refused as a whole.
void ReadNode(const FieldReader& r, PrefabNode& node) {
    if (!r.ExpectObject()) return;
    r.Field("name", node.name);
    r.Field("tag", node.tag);
    r.Field("active", node.active);
    if (r.Has("transform")) {
        FieldReader transform = r.Member("transform");
        if (transform.ExpectObject()) {
            transform.Field("position", node.position);
            transform.Field("rotation", node.rotation);
            transform.Field("scale", node.scale);
        }
    }
    if (r.Has("components")) {
        FieldReader components = r.Member("components");
        components.ExpectArray();
        for (size_t i = 0; i < components.size(); ++i) {
            FieldReader entry = components.Entry(i);
            const json& type = entry.Member("type").value();
            if (!type.is_string()) {
                entry.Problem("expected an object with a \"type\" string");
                continue;
            }
            node.components.push_back(
                {type.get<std::string>(), std::make_shared<json>(entry.value()), entry.path()});
        }
    }
    if (r.Has("children")) {
        FieldReader children = r.Member("children");
        children.ExpectArray();
        node.children.resize(children.size());
        for (size_t i = 0; i < children.size(); ++i)
            ReadNode(children.Entry(i), node.children[i]);
    }
}

std::map<std::string, ComponentRegistry::Reader, std::less<>>& Readers() {
    // MeshRenderer and Sky are readable wherever prefabs are: their module registers nothing of
    // itself, as a headless program that never draws would not link it and would skip them.
    static std::map<std::string, ComponentRegistry::Reader, std::less<>> readers{
        {"MeshRenderer", detail::MeshRendererReader()}, {"Sky", detail::SkyReader()}};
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
        std::string bad;  // each field that did not read: "\"speed\": expected a number"
        FieldSink sink(
            [&bad](const FieldProblem& p) {
                if (!bad.empty()) bad += "; ";
                bad += p.path.empty() ? p.message : Str('"', p.path, "\": ", p.message);
            },
            PathStyle::Slashed);
        size_t before = object.components().size();
        (*reader)(object, FieldReader(*component.fields, sink));
        if (sink.count() == 0) continue;
        // Skipped whole. The tree is still inactive, so what the reader added goes again
        // without a lifecycle call.
        while (object.components().size() > before)
            DestroyImmediate(object.components().back().get());
        LogWarning("Prefab ", prefab.name(), ": component \"", component.type, "\" on ",
                   object.name, " has bad fields and is skipped (", component.where, "): ", bad);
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
    std::string first;
    FieldSink sink(
        [&first](const FieldProblem& p) {
            if (first.empty())
                first = Str(p.path.empty() ? std::string_view("the document") : p.path, ": ",
                            p.message);
        },
        PathStyle::Slashed);
    auto prefab = std::make_shared<Prefab>();
    ReadNode(FieldReader(doc, sink), prefab->root_);
    if (sink.count() > 0) {
        error = std::move(first);
        return nullptr;
    }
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
