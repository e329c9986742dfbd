// Layout files: node trees described as JSON, built under a parent node.
#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

using nlohmann::json;

// Bad data in a layout file; caught by LoadLayout, which reports it and builds nothing.
struct LayoutError {
    explicit LayoutError(std::string m, std::string w = {})
        : message(std::move(m)), where(std::move(w)) {}
    std::string message;
    std::string where;  // the node's path from the layout's root
};

[[noreturn]] void Fail(std::string_view key, std::string_view expected) {
    throw LayoutError(Str("\"", key, "\" must be ", expected));
}

float Number(const json& j, const char* key, float fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) Fail(key, "a number");
    return it->get<float>();
}

// A count or index: a number, cut to a whole one. Bounded first, so that a huge value in a file
// cannot overflow the conversion or the arithmetic done with it later.
int Whole(const json& j, const char* key, int fallback) {
    constexpr float kLimit = 1e9f;
    return static_cast<int>(std::clamp(Number(j, key, float(fallback)), -kLimit, kLimit));
}

bool Flag(const json& j, const char* key, bool fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_boolean()) Fail(key, "true or false");
    return it->get<bool>();
}

std::string String(const json& j, const char* key, std::string fallback = {}) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_string()) Fail(key, "a string");
    return it->get<std::string>();
}

// An array of `minCount` to `maxCount` numbers.
std::vector<float> Numbers(const json& j, const char* key, size_t minCount, size_t maxCount,
                           std::string_view expected) {
    const json& v = j.at(key);
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) Fail(key, expected);
    std::vector<float> out;
    for (const json& n : v) {
        if (!n.is_number()) Fail(key, expected);
        out.push_back(n.get<float>());
    }
    return out;
}

Vec2 Pair(const json& j, const char* key, Vec2 fallback) {
    if (!j.contains(key)) return fallback;
    auto v = Numbers(j, key, 2, 3, "[x, y]");
    return {v[0], v[1]};
}

Color ColorOf(const json& j, const char* key, Color fallback) {
    if (!j.contains(key)) return fallback;
    auto v = Numbers(j, key, 3, 4, "[r, g, b] or [r, g, b, a]");
    return {v[0], v[1], v[2], v.size() > 3 ? v[3] : 1.0f};
}

Padding PaddingOf(const json& j) {
    if (!j.contains("padding")) return {};
    auto v = Numbers(j, "padding", 4, 4, "[left, right, top, bottom]");
    return {v[0], v[1], v[2], v[3]};
}

TextAlign AlignOf(const json& j, const char* key, TextAlign fallback) {
    static constexpr std::string_view kNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                  "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                  "LowerLeft",  "LowerCenter",  "LowerRight"};
    if (!j.contains(key)) return fallback;
    std::string name = String(j, key);
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (kNames[i] == name) return static_cast<TextAlign>(i);
    }
    Fail(key, "an alignment such as \"MiddleCenter\"");
}

FillMethod FillMethodOf(const json& fill) {
    std::string name = String(fill, "method", "horizontal");
    if (name == "horizontal") return FillMethod::Horizontal;
    if (name == "vertical") return FillMethod::Vertical;
    if (name == "radial360") return FillMethod::Radial360;
    Fail("method", "\"horizontal\", \"vertical\" or \"radial360\"");
}

// References between nodes are bound once the whole tree exists.
struct Builder {
    std::vector<std::function<void()>> bindings;

    // Binds `ref` to the node at the path in `j[key]`, from `from` ("" is `from` itself).
    template <class T>
    void Reference(const json& j, const char* key, GameObject& from, Ref<T>& ref) {
        if (!j.contains(key)) return;
        std::string path = String(j, key);
        bindings.push_back([this, &from, &ref, path, key] {
            Transform* t = path.empty() ? &from.transform() : from.transform().Find(path);
            T* target = nullptr;
            if (t) {
                if constexpr (std::is_same_v<T, GameObject>)
                    target = &t->gameObject();
                else
                    target = t->gameObject().GetComponent<T>();
            }
            if (!target) {
                throw LayoutError(Str("\"", key, "\": no fitting node \"", path, "\""),
                                  PathOf(from));
            }
            ref = target;
        });
    }

    void ReadSelectable(Selectable& s, const json& j) {
        s.interactable = Flag(j, "interactable", true);
    }

    void AddComponent(GameObject& go, const json& j) {
        if (!j.is_object()) throw LayoutError("a component must be an object");
        std::string type = String(j, "type");
        if (type == "Image") {
            auto* c = go.AddComponent<Image>();
            c->sprite = String(j, "sprite");
            c->color = ColorOf(j, "color", c->color);
            c->raycastTarget = Flag(j, "raycastTarget", true);
            if (j.contains("fill")) {
                const json& fill = j["fill"];
                if (!fill.is_object()) Fail("fill", "an object");
                c->type = Image::Type::Filled;
                c->fillMethod = FillMethodOf(fill);
                c->fillOrigin = Whole(fill, "origin", 0);
                c->fillClockwise = Flag(fill, "clockwise", true);
                c->SetFillAmount(Number(fill, "amount", 1));
            }
        } else if (type == "Text") {
            auto* c = go.AddComponent<Text>();
            c->text = String(j, "text");
            c->fontSize = Number(j, "fontSize", c->fontSize);
            c->color = ColorOf(j, "color", c->color);
            c->align = AlignOf(j, "align", c->align);
            c->wrap = Flag(j, "wrap", c->wrap);
            c->bold = Flag(j, "bold", c->bold);
            c->raycastTarget = Flag(j, "raycastTarget", false);
        } else if (type == "Button") {
            ReadSelectable(*go.AddComponent<Button>(), j);
        } else if (type == "Toggle") {
            auto* c = go.AddComponent<Toggle>();
            ReadSelectable(*c, j);
            c->SetIsOnWithoutNotify(Flag(j, "isOn", false));
            Reference(j, "graphic", go, c->graphic);
        } else if (type == "Dropdown") {
            auto* c = go.AddComponent<Dropdown>();
            ReadSelectable(*c, j);
            if (j.contains("options")) {
                const json& options = j["options"];
                if (!options.is_array()) Fail("options", "an array of strings");
                for (const json& o : options) {
                    if (!o.is_string()) Fail("options", "an array of strings");
                    c->options.push_back(o.get<std::string>());
                }
            }
            c->SetValueWithoutNotify(Whole(j, "value", 0));
            Reference(j, "caption", go, c->captionText);
        } else if (type == "InputField") {
            auto* c = go.AddComponent<InputField>();
            ReadSelectable(*c, j);
            c->characterLimit = Whole(j, "characterLimit", 0);
            c->SetText(String(j, "text"));
            Reference(j, "textComponent", go, c->textComponent);
            Reference(j, "placeholder", go, c->placeholder);
        } else if (type == "CanvasGroup") {
            auto* c = go.AddComponent<CanvasGroup>();
            c->alpha = Number(j, "alpha", 1);
            c->interactable = Flag(j, "interactable", true);
            c->blocksRaycasts = Flag(j, "blocksRaycasts", true);
        } else if (type == "VerticalLayoutGroup" || type == "HorizontalLayoutGroup") {
            LayoutGroup* c;
            if (type == "VerticalLayoutGroup") {
                auto* v = go.AddComponent<VerticalLayoutGroup>();
                v->spacing = Number(j, "spacing", 0);
                v->expandChildren = Flag(j, "expandChildren", false);
                c = v;
            } else {
                auto* h = go.AddComponent<HorizontalLayoutGroup>();
                h->spacing = Number(j, "spacing", 0);
                h->expandChildren = Flag(j, "expandChildren", false);
                c = h;
            }
            ReadLayoutGroup(*c, j);
        } else if (type == "GridLayoutGroup") {
            auto* c = go.AddComponent<GridLayoutGroup>();
            c->cellSize = Pair(j, "cellSize", c->cellSize);
            c->spacing = Pair(j, "spacing", c->spacing);
            c->columns = Whole(j, "columns", 0);
            ReadLayoutGroup(*c, j);
        } else if (type == "ScrollRect") {
            auto* c = go.AddComponent<ScrollRect>();
            c->horizontal = Flag(j, "horizontal", false);
            c->vertical = Flag(j, "vertical", true);
            Reference(j, "content", go, c->content);
        } else if (const ComponentRegistry::Reader* reader = ComponentRegistry::Find(type)) {
            // A reader of another module may throw on fields it cannot read.
            try {
                (*reader)(go, j);
            } catch (const std::exception& e) {
                throw LayoutError(Str(type, ": ", e.what()));
            }
        } else {
            LogWarning("UI layout ", address, ": ", PathOf(go), ": unknown component type \"", type,
                       "\" skipped");
        }
    }

    void ReadLayoutGroup(LayoutGroup& g, const json& j) {
        g.padding = PaddingOf(j);
        g.childAlignment = AlignOf(j, "childAlignment", g.childAlignment);
        g.fitContent = Flag(j, "fitContent", false);
    }

    // Builds the node `j` under `parent`.
    GameObject* Node(const json& j, Transform* parent, std::string fallbackName) {
        if (!j.is_object()) throw LayoutError("a node must be an object");
        UINode* node = CreateUINode(String(j, "name", std::move(fallbackName)), parent);
        GameObject& go = node->gameObject();
        if (!root) root = &go;
        try {
            node->size = Pair(j, "size", node->size);
            node->pivot = Pair(j, "pivot", node->pivot);
            node->stretch = Flag(j, "stretch", false);
            Vec2 position = Pair(j, "position", {});
            go.transform().localPosition = {position.x, position.y, 0};
            if (auto it = j.find("scale"); it != j.end()) {
                Vec2 scale = it->is_number() ? Vec2{it->get<float>(), it->get<float>()}
                                             : Pair(j, "scale", {1, 1});
                go.transform().localScale = {scale.x, scale.y, 1};
            }
            if (auto it = j.find("components"); it != j.end()) {
                if (!it->is_array()) Fail("components", "an array");
                for (const json& c : *it)
                    AddComponent(go, c);
            }
            if (auto it = j.find("children"); it != j.end()) {
                if (!it->is_array()) Fail("children", "an array");
                for (const json& child : *it)
                    Node(child, &go.transform(), "Node");
            }
            // Last, so that components are set up on an active node.
            go.SetActive(Flag(j, "active", true));
        } catch (LayoutError& e) {
            if (e.where.empty()) e.where = PathOf(go);
            throw;
        }
        return &go;
    }

    // "Root/Child/Node" from the layout's root.
    std::string PathOf(GameObject& go) const {
        std::string path = go.name;
        for (const GameObject* at = &go; at != root && at->transform().parent();) {
            at = &at->transform().parent()->gameObject();
            path = Str(at->name, "/", path);
        }
        return path;
    }

    std::string_view address;
    GameObject* root = nullptr;
};

// Builds `doc` under `parent`: the root, or null with `error` saying where and what is wrong,
// and then nothing is left built.
GameObject* Build(std::string_view address, const json& doc, Transform* parent,
                  std::string& error) {
    Builder builder;
    builder.address = address;
    try {
        builder.Node(doc, parent, std::filesystem::path(address).stem().string());
        for (auto& bind : builder.bindings)
            bind();
    } catch (const LayoutError& e) {
        error = Str(e.where, e.where.empty() ? "" : ": ", e.message);
        DestroyImmediate(builder.root);
        return nullptr;
    }
    return builder.root;
}

// The document of a layout file; discarded, with `error` saying why, when it is not JSON.
json ParseLayout(std::string_view text, std::string& error) {
    json doc = ParseJsonExplained(text, &error);
    if (doc.is_discarded()) error = Str("not valid JSON: ", error);
    return doc;
}

}  // namespace

GameObject* LoadLayout(std::string_view address, Transform* parent) {
    std::optional<std::string> text = Assets::LoadSettingsText(address);
    if (!text) return nullptr;
    std::string error;
    json doc = ParseLayout(*text, error);
    GameObject* root = doc.is_discarded() ? nullptr : Build(address, doc, parent, error);
    if (!root) LogError("UI layout ", address, ": ", error);
    return root;
}

std::string CheckLayout(std::string_view address, std::string_view text) {
    std::string error;
    json doc = ParseLayout(text, error);
    if (doc.is_discarded()) return error;
    // Under an inactive holder no component of the tree wakes or enables: only the readers of
    // its fields run. The holder and the tree go at once.
    GameObject* holder = GameObject::Create("LayoutCheck");
    holder->SetActive(false);
    Build(address, doc, &holder->transform(), error);
    DestroyImmediate(holder);
    return error;
}

}  // namespace engine
