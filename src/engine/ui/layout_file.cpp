// Layout files: node trees described as JSON, built under a parent node.
//
// Reading rule: a layout is built whole or not at all. Every member that does not read (wrong
// type, a number past float range, a name outside its table, a reference to no fitting node)
// is a problem; a file with any problem builds nothing, and its one error line names the first
// problem by the node's path from the layout's root and the member's path inside the node or
// component ("Broken/Row/Label: \"fontSize\" must be a number"). Screens bind their nodes by
// name, so a half-built screen would fail later and farther from the fault.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/json_fields.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

using nlohmann::json;

// Counts and indexes read from a layout stay far inside int, so that the arithmetic done with
// them later cannot overflow either.
constexpr int kWholeLimit = 1000000000;

constexpr NamedValue<TextAlign> kAlignments[] = {
    {"UpperLeft", TextAlign::UpperLeft},       {"UpperCenter", TextAlign::UpperCenter},
    {"UpperRight", TextAlign::UpperRight},     {"MiddleLeft", TextAlign::MiddleLeft},
    {"MiddleCenter", TextAlign::MiddleCenter}, {"MiddleRight", TextAlign::MiddleRight},
    {"LowerLeft", TextAlign::LowerLeft},       {"LowerCenter", TextAlign::LowerCenter},
    {"LowerRight", TextAlign::LowerRight}};

constexpr NamedValue<FillMethod> kFillMethods[] = {{"horizontal", FillMethod::Horizontal},
                                                   {"vertical", FillMethod::Vertical},
                                                   {"radial360", FillMethod::Radial360}};

// "<node path>: \"<member>\" must be <form>", as the layout's error line tells a problem.
std::string Describe(const std::string& node, const FieldProblem& p) {
    std::string subject = p.path.empty() ? std::string("the node") : Str('"', p.path, '"');
    std::string what =
        p.expected.empty() ? Str(subject, ": ", p.message) : Str(subject, " must be ", p.expected);
    return node.empty() ? what : Str(node, ": ", what);
}

// [x, y]; a third number (a z the editor wrote) is allowed and ignored.
void ReadPair(const FieldReader& r, std::string_view key, Vec2& out) {
    float xy[3];
    if (r.FieldNumbers(key, xy, 2, "[x, y]")) out = {xy[0], xy[1]};
}

void ReadColor(const FieldReader& r, std::string_view key, Color& out) {
    float rgba[4];
    size_t count = r.FieldNumbers(key, rgba, 3, "[r, g, b] or [r, g, b, a]");
    if (count) out = {rgba[0], rgba[1], rgba[2], count > 3 ? rgba[3] : 1.0f};
}

// A sliced image's border; the sides are sprite pixels, so none is below 0.
void ReadBorder(const FieldReader& r, Image& image) {
    constexpr std::string_view kShape = "[left, top, right, bottom], each 0 or more";
    float ltrb[4];
    if (!r.FieldNumbers("border", ltrb, 4, kShape)) return;
    if (*std::min_element(std::begin(ltrb), std::end(ltrb)) < 0) {
        r.Member("border").Expected(kShape);
        return;
    }
    image.border = {ltrb[0], ltrb[1], ltrb[2], ltrb[3]};
    image.type = Image::Type::Sliced;
}

void ReadBorderScale(const FieldReader& r, float& out) {
    float scale = out;
    if (!r.Field("borderScale", scale)) return;
    if (scale <= 0) {
        r.Member("borderScale").Expected("a number above 0");
        return;
    }
    out = scale;
}

void ReadPadding(const FieldReader& r, Padding& out) {
    float lrtb[4];
    if (r.FieldNumbers("padding", lrtb, 4, "[left, right, top, bottom]"))
        out = {lrtb[0], lrtb[1], lrtb[2], lrtb[3]};
}

// References between nodes are bound once the whole tree exists.
struct Builder {
    std::vector<std::function<void()>> bindings;
    std::vector<std::unique_ptr<FieldSink>> sinks;  // one per node: its path for the messages
    std::string error;                              // the first problem
    int problems = 0;

    void Report(std::string problem) {
        if (problems++ == 0) error = std::move(problem);
    }

    // A sink whose problems are told as the node at `nodePath`'s.
    FieldSink& SinkFor(std::string nodePath) {
        sinks.push_back(std::make_unique<FieldSink>(
            [this, nodePath = std::move(nodePath)](const FieldProblem& p) {
                Report(Describe(nodePath, p));
            }));
        return *sinks.back();
    }

    // Binds `ref` to the node at the path in member `key`, from `from` ("" is `from` itself).
    template <class T>
    void Reference(const FieldReader& r, const char* key, GameObject& from, Ref<T>& ref) {
        if (!r.Has(key)) return;
        std::string path;
        if (!r.Field(key, path)) return;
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
                Report(Str(PathOf(from), ": \"", key, "\": no fitting node \"", path, "\""));
                return;
            }
            ref = target;
        });
    }

    void ReadSelectable(Selectable& s, const FieldReader& r) {
        r.Field("interactable", s.interactable);
    }

    // The component entry at `entry` (a member of the node's "components"), added to `go`. Its
    // members' paths start at the entry: "fontSize", "fill.amount".
    void AddComponent(GameObject& go, const FieldReader& entry) {
        if (!entry.ExpectObject()) return;
        FieldReader r(entry.value(), entry.sink());
        std::string type;
        r.Field("type", type);
        if (type == "Image") {
            auto* c = go.AddComponent<Image>();
            r.Field("sprite", c->sprite);
            ReadColor(r, "color", c->color);
            r.Field("raycastTarget", c->raycastTarget);
            ReadBorder(r, *c);
            ReadBorderScale(r, c->borderScale);
            if (r.Has("fill")) {
                FieldReader fill = r.Member("fill");
                if (fill.ExpectObject()) {
                    c->type = Image::Type::Filled;
                    fill.FieldNamed("method", c->fillMethod, kFillMethods);
                    fill.Field("origin", c->fillOrigin, -kWholeLimit, kWholeLimit);
                    fill.Field("clockwise", c->fillClockwise);
                    float amount = 1;
                    fill.Field("amount", amount);
                    c->SetFillAmount(amount);
                }
            }
        } else if (type == "Text") {
            auto* c = go.AddComponent<Text>();
            r.Field("text", c->text);
            r.Field("fontSize", c->fontSize);
            r.Field("minFontSize", c->minFontSize);
            ReadColor(r, "color", c->color);
            r.FieldNamed("align", c->align, kAlignments);
            r.Field("wrap", c->wrap);
            r.Field("bold", c->bold);
            r.Field("raycastTarget", c->raycastTarget);
        } else if (type == "Button") {
            ReadSelectable(*go.AddComponent<Button>(), r);
        } else if (type == "Toggle") {
            auto* c = go.AddComponent<Toggle>();
            ReadSelectable(*c, r);
            bool isOn = false;
            r.Field("isOn", isOn);
            c->SetIsOnWithoutNotify(isOn);
            Reference(r, "graphic", go, c->graphic);
        } else if (type == "Dropdown") {
            auto* c = go.AddComponent<Dropdown>();
            ReadSelectable(*c, r);
            r.Field("options", c->options);
            int value = 0;
            r.Field("value", value, -kWholeLimit, kWholeLimit);
            c->SetValueWithoutNotify(value);
            Reference(r, "caption", go, c->captionText);
        } else if (type == "InputField") {
            auto* c = go.AddComponent<InputField>();
            ReadSelectable(*c, r);
            r.Field("characterLimit", c->characterLimit, -kWholeLimit, kWholeLimit);
            std::string text;
            r.Field("text", text);
            c->SetText(text);
            Reference(r, "textComponent", go, c->textComponent);
            Reference(r, "placeholder", go, c->placeholder);
        } else if (type == "CanvasGroup") {
            auto* c = go.AddComponent<CanvasGroup>();
            r.Field("alpha", c->alpha);
            r.Field("interactable", c->interactable);
            r.Field("blocksRaycasts", c->blocksRaycasts);
        } else if (type == "VerticalLayoutGroup") {
            auto* c = go.AddComponent<VerticalLayoutGroup>();
            r.Field("spacing", c->spacing);
            r.Field("expandChildren", c->expandChildren);
            ReadLayoutGroup(*c, r);
        } else if (type == "HorizontalLayoutGroup") {
            auto* c = go.AddComponent<HorizontalLayoutGroup>();
            r.Field("spacing", c->spacing);
            r.Field("expandChildren", c->expandChildren);
            ReadLayoutGroup(*c, r);
        } else if (type == "GridLayoutGroup") {
            auto* c = go.AddComponent<GridLayoutGroup>();
            ReadPair(r, "cellSize", c->cellSize);
            ReadPair(r, "spacing", c->spacing);
            r.Field("columns", c->columns, -kWholeLimit, kWholeLimit);
            ReadLayoutGroup(*c, r);
        } else if (type == "ScrollRect") {
            auto* c = go.AddComponent<ScrollRect>();
            r.Field("horizontal", c->horizontal);
            r.Field("vertical", c->vertical);
            Reference(r, "content", go, c->content);
        } else if (const ComponentRegistry::Reader* reader = ComponentRegistry::Find(type)) {
            (*reader)(go, r);
        } else {
            LogWarning("UI layout ", address, ": ", PathOf(go), ": unknown component type \"", type,
                       "\" skipped");
        }
    }

    void ReadLayoutGroup(LayoutGroup& g, const FieldReader& r) {
        ReadPadding(r, g.padding);
        r.FieldNamed("childAlignment", g.childAlignment, kAlignments);
        r.Field("fitContent", g.fitContent);
    }

    // Builds the node at `entry` under `parent`. The entry's own form and its name are told
    // as the parent's problems (the node does not exist yet), the rest as the node's.
    void Node(const FieldReader& entry, Transform* parent, std::string name) {
        if (!entry.ExpectObject()) return;
        entry.Field("name", name);
        UINode* node = CreateUINode(std::move(name), parent);
        GameObject& go = node->gameObject();
        if (!root) root = &go;
        FieldReader r(entry.value(), SinkFor(PathOf(go)));
        ReadPair(r, "size", node->size);
        ReadPair(r, "pivot", node->pivot);
        r.Field("stretch", node->stretch);
        Vec2 position;
        ReadPair(r, "position", position);
        go.transform().localPosition = {position.x, position.y, 0};
        if (r.Has("scale")) {
            Vec2 scale{1, 1};
            FieldReader s = r.Member("scale");
            if (s.value().is_number()) {
                if (s.Value(scale.x)) scale.y = scale.x;
            } else {
                ReadPair(r, "scale", scale);
            }
            go.transform().localScale = {scale.x, scale.y, 1};
        }
        FieldReader components = r.Member("components");
        if (components.IsPresent() && components.ExpectArray()) {
            for (size_t i = 0; i < components.size(); ++i)
                AddComponent(go, components.Entry(i));
        }
        FieldReader children = r.Member("children");
        if (children.IsPresent() && children.ExpectArray()) {
            for (size_t i = 0; i < children.size(); ++i)
                Node(children.Entry(i), &go.transform(), "Node");
        }
        // Last, so that components are set up on an active node.
        bool active = true;
        r.Field("active", active);
        go.SetActive(active);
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

// Builds `doc` under `parent`: the root, or null with `error` naming the first problem, and
// then nothing is left built.
GameObject* Build(std::string_view address, const json& doc, Transform* parent,
                  std::string& error) {
    Builder builder;
    builder.address = address;
    // The root's own form is told without a node path: there is no node yet.
    builder.Node(FieldReader(doc, builder.SinkFor({})), parent,
                 std::filesystem::path(address).stem().string());
    // References only in a tree that read: a refused one goes anyway.
    if (builder.problems == 0) {
        for (auto& bind : builder.bindings)
            bind();
    }
    if (builder.problems == 0) return builder.root;
    error = std::move(builder.error);
    DestroyImmediate(builder.root);
    return nullptr;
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
