/*
 * Builds a character from a FigureLook and dresses it with items taken from the content.
 * CreateFigure instantiates the authored figure, or failing that a rig with a body of primitives,
 * then paints it and puts on the hair and shoes through WearItem. An item's folder decides its
 * slot, the slot decides where it hangs, and the item's own data says which body parts it covers.
 * Object names tie these steps together: painting, hiding, mounting and replacing all find their
 * targets by name. Prefabs and materials are kept in caches that live as long as the program.
 */
#include "app/dressed_figure.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/render/render.h"

namespace app {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::Transform;
using engine::Vec3;

namespace {

constexpr const char* kFigurePrefab = "Character/Contestant.prefab";
constexpr const char* kRigPrefab = "Anim/Character.prefab";

// The body parts an item can hide, by their WhereInvisible number.
constexpr const char* kRegions[] = {"Arm_L_1", "Arm_L_2", "Arm_R_1", "Arm_R_2", "Hand_L",
                                    "Hand_R",  "Leg_L_1", "Leg_L_2", "Leg_R_1", "Leg_R_2",
                                    "Torso_1", "Torso_2", "Head"};

// Where each slot is worn: the figure's anchor, and the rig node that the content's items are
// authored on when a figure has no anchors (the right shoe goes on anchor 9 / Shin_R).
struct SlotMount {
    int anchor;
    const char* bone;
};
// Indexed by slot, so the order must match kSlotFolders. The first two slots share anchor 0; their
// items stay apart because a worn object's name carries the slot number, not the anchor's.
constexpr SlotMount kMounts[kSlotCount] = {{0, "Hips"},  {0, "Chest"},  {1, "Hips"}, {2, "Head"},
                                           {3, "Head"},  {4, "Shin_L"}, {5, "Head"}, {6, "Neck"},
                                           {7, "Chest"}, {8, "Hips"}};
constexpr SlotMount kRightShoe{9, "Shin_R"};

// Returned by reference so that LoadPrefabNow can add to it. A null entry is meaningful: that
// address was tried and failed.
std::map<std::string, std::shared_ptr<const engine::Prefab>, std::less<>>& PrefabCache() {
    static std::map<std::string, std::shared_ptr<const engine::Prefab>, std::less<>> cache;
    return cache;
}

std::map<std::string, std::shared_ptr<Material>, std::less<>>& MaterialCache() {
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> cache;
    return cache;
}

// Both ways to fail, unreadable text and bad JSON, are logged by the time this returns, so callers
// only test for a value.
std::optional<nlohmann::json> ReadJson(const std::string& address) {
    std::optional<std::string> text = engine::Assets::LoadSettingsText(address);
    if (!text) return std::nullopt;  // logged by LoadSettingsText
    nlohmann::json doc = engine::ParseJson(*text);
    if (doc.is_discarded()) {
        engine::LogError("Figure: ", address, " is not JSON");
        return std::nullopt;
    }
    return doc;
}

std::string FileStem(const std::string& address) {
    size_t slash = address.find_last_of('/');
    std::string name = slash == std::string::npos ? address : address.substr(slash + 1);
    // Cuts at the first dot, so a double ending goes as a whole: "Anim/Character.controller.json"
    // becomes "Character".
    size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Lets CreateFigure test for the optional figure prefab without the error that trying to load it
// would log. The error_code form of exists does not throw on a file system error; it returns
// false, which counts as absent.
bool ContentHas(const std::string& address) {
    std::optional<std::string> path = engine::Assets::Resolve(address);
    std::error_code ec;
    return path && std::filesystem::exists(*path, ec);
}

std::shared_ptr<Material> Plain(const char* name, Color color) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    return m;
}

// No material is set here. Paint picks one later from the part's name, so renaming a part also
// changes what it wears and whether an item can hide it.
engine::MeshRenderer* AddPart(const char* name, Transform* parent, std::shared_ptr<const Mesh> mesh,
                              Vec3 position, Vec3 euler = {}, Vec3 scale = Vec3::One()) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform().localPosition = position;
    go->transform().SetLocalEulerAngles(euler);
    go->transform().localScale = scale;
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->mesh = std::move(mesh);
    r->castsBlobShadow = true;
    return r;
}

// The body of primitives on the rig, in the proportions the items are authored for: a chest
// capsule over a round hip, limbs hanging from their joints, a head of radius 0.13 whose centre
// is 0.1 above the Head node, a face and eyes on its front.
void BuildBody(Transform& rig) {
    auto at = [&rig](const char* path) { return rig.Find(path); };
    Transform* hips = at("Hips");
    Transform* chest = at("Hips/Spine/Chest");
    Transform* neck = at("Hips/Spine/Chest/Neck");
    Transform* head = at("Hips/Spine/Chest/Neck/Head");
    // Without these four nodes there is no body to build, so nothing is added. A missing limb
    // further down only skips that side.
    if (!hips || !chest || !neck || !head) {
        engine::LogError("Figure: ", kRigPrefab, " lacks the rig's nodes");
        return;
    }
    AddPart("Torso_1", chest, Mesh::Capsule(0.13f, 0.46f), {0, -0.05f, 0}, {}, {1.15f, 1, 0.72f});
    AddPart("Torso_2", hips, Mesh::Sphere(0.16f), {0, 0.03f, 0}, {}, {1, 0.72f, 0.75f});
    AddPart("Skin_Neck", neck, Mesh::Cylinder(0.045f, 0.16f), {0, 0.03f, 0});
    AddPart("Head", head, Mesh::Sphere(0.13f), {0, 0.1f, 0});
    AddPart("Face", head, Mesh::Sphere(0.1f), {0, 0.085f, 0.07f}, {}, {1, 1, 0.6f});
    auto eye = Plain("Eye", {0.16f, 0.1f, 0.18f, 1});
    for (float x : {-0.042f, 0.042f}) {
        // The eye sets its own material because Paint has no rule for its name. Its front reaches
        // 0.128 + 0.017 * 0.6 = 0.138, past the face's 0.07 + 0.1 * 0.6 = 0.13, so it stands out
        // from the face.
        AddPart("Eye", head, Mesh::Sphere(0.017f, 12, 8), {x, 0.11f, 0.128f}, {}, {1, 1.3f, 0.6f})
            ->material = eye;
    }
    for (const char* side : {"L", "R"}) {
        std::string s = side;
        Transform* arm = at(("Hips/Spine/Chest/Arm_" + s).c_str());
        Transform* forearm = at(("Hips/Spine/Chest/Arm_" + s + "/Forearm_" + s).c_str());
        Transform* leg = at(("Hips/Leg_" + s).c_str());
        Transform* shin = at(("Hips/Leg_" + s + "/Shin_" + s).c_str());
        if (!arm || !forearm || !leg || !shin) continue;
        // With "L" this makes "Arm_L_1". The numbered names must match kRegions exactly, or an
        // item could not hide the part.
        AddPart(("Arm_" + s + "_1").c_str(), arm, Mesh::Capsule(0.045f, 0.3f), {0, -0.13f, 0});
        AddPart(("Arm_" + s + "_2").c_str(), forearm, Mesh::Capsule(0.04f, 0.28f), {0, -0.12f, 0});
        AddPart(("Hand_" + s).c_str(), forearm, Mesh::Sphere(0.045f, 12, 8), {0, -0.27f, 0});
        AddPart(("Leg_" + s + "_1").c_str(), leg, Mesh::Capsule(0.065f, 0.48f), {0, -0.22f, 0});
        AddPart(("Leg_" + s + "_2").c_str(), shin, Mesh::Capsule(0.055f, 0.46f), {0, -0.22f, 0});
        GameObject* foot =
            GameObject::Create(s == "L" ? "LeftFootEffectHolder" : "RightFootEffectHolder", shin);
        foot->transform().localPosition = {0, -0.47f, 0};
    }
    GameObject::Create("BodyEffectHolder", hips);
    GameObject::Create("BlinkEffectHolder", head)->transform().localPosition = {0, 0.11f, 0.13f};
}

// The look's materials onto the parts that wear them: skin on the skin parts and the regions,
// the shirt on the chest, the skirt on the hips, the face on the face.
void Paint(GameObject& figure, const FigureLook& look) {
    for (auto* r : figure.GetComponentsInChildren<engine::MeshRenderer>(true)) {
        const std::string& name = r->gameObject().name;
        std::shared_ptr<Material> m;
        if (name == "Torso_1") {
            m = look.shirt;
        } else if (name == "Torso_2") {
            m = look.skirt;
        } else if (name == "Face") {
            m = look.face;
        } else if (name.rfind("Skin_", 0) == 0 || name == "Head" || name.rfind("Arm_", 0) == 0 ||
                   name.rfind("Hand_", 0) == 0 || name.rfind("Leg_", 0) == 0) {
            m = look.skin;
        }
        // A part whose name fits no rule, or whose material the look lacks, keeps what it had.
        if (m) r->material = m;
    }
}

// Finds where an item hangs by walking the figure twice with an explicit stack. For {4, "Shin_L"}
// it looks for "Anchor_4" everywhere first, and only if there is none for "Shin_L", so an authored
// anchor wins over the bone wherever it sits. Null means the figure has neither.
Transform* Mount(GameObject& figure, SlotMount mount) {
    Transform* root = &figure.transform();
    std::string anchor = "Anchor_" + std::to_string(mount.anchor);
    std::vector<Transform*> pending{root};
    while (!pending.empty()) {
        Transform* t = pending.back();
        pending.pop_back();
        if (t->gameObject().name == anchor) return t;
        for (Transform* c : t->children())
            pending.push_back(c);
    }
    pending = {root};
    while (!pending.empty()) {
        Transform* t = pending.back();
        pending.pop_back();
        if (t->gameObject().name == mount.bone) return t;
        for (Transform* c : t->children())
            pending.push_back(c);
    }
    return nullptr;
}

// The hidden body parts an item's "Item" entry lists (useInvisible, whereInvisibles).
std::vector<std::string> HiddenRegions(const engine::Prefab& prefab) {
    std::vector<std::string> regions;
    for (const engine::PrefabComponent& c : prefab.root().components) {
        if (c.type != "Item" || !c.fields) continue;
        const nlohmann::json& f = *c.fields;
        if (!f.value("useInvisible", false)) continue;
        auto list = f.find("whereInvisibles");
        if (list == f.end() || !list->is_array()) continue;
        for (const nlohmann::json& v : *list) {
            // The type is checked before the value is read, and the bound 13 is the length of
            // kRegions: 12 gives "Head", while 13 or -1 is skipped. The two must change together.
            if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < 13)
                regions.push_back(kRegions[v.get<int>()]);
        }
    }
    return regions;
}

void ReplaceWorn(Transform& mount, const std::string& name) {
    // Loops over a copy of the child list, because destroying a child at once changes the original
    // during the walk.
    for (Transform* c : std::vector<Transform*>(mount.children())) {
        if (c->gameObject().name == name) engine::DestroyImmediate(&c->gameObject());
    }
}

}  // namespace

// Only the part before the first slash counts, and it must equal a slot folder exactly. An address
// without a slash or in another folder gives -1, which WearItem treats as not wearable.
int SlotOfAddress(std::string_view address) {
    size_t slash = address.find('/');
    if (slash == std::string_view::npos) return -1;
    std::string_view folder = address.substr(0, slash);
    for (int s = 0; s < kSlotCount; ++s) {
        if (folder == kSlotFolders[s]) return s;
    }
    return -1;
}

std::shared_ptr<const engine::Prefab> LoadPrefabNow(const std::string& address) {
    // Item entries are read by the game's own component when it is registered; the tools only
    // need them to build quietly.
    if (!engine::ComponentRegistry::Find("Item")) {
        engine::ComponentRegistry::Register("Item", [](GameObject&, const engine::FieldReader&) {});
    }
    auto& cache = PrefabCache();
    // A hit may be null: a failed address is logged once and not tried again while the program
    // runs.
    if (auto it = cache.find(address); it != cache.end()) return it->second;
    std::optional<nlohmann::json> doc = ReadJson(address);
    std::shared_ptr<const engine::Prefab> prefab;
    if (doc) {
        std::string error;
        prefab = engine::Prefab::FromJson(FileStem(address), *doc, error);
        if (!prefab) engine::LogError("Figure: ", address, ": ", error);
    }
    cache[address] = prefab;
    return prefab;
}

// Works like LoadPrefabNow, failures cached too. Figures that use the same address get the same
// Material object, so editing it changes all of them.
std::shared_ptr<Material> LoadMaterialNow(const std::string& address) {
    auto& cache = MaterialCache();
    if (auto it = cache.find(address); it != cache.end()) return it->second;
    std::optional<nlohmann::json> doc = ReadJson(address);
    std::shared_ptr<Material> material;
    if (doc) {
        std::string error;
        material = engine::MaterialFromJson(FileStem(address), *doc, error);
        if (!material) engine::LogError("Figure: ", address, ": ", error);
    }
    cache[address] = material;
    return material;
}

// Any failure counts as no models, so a loop up to this number simply does not run.
int ModelCount() {
    std::optional<nlohmann::json> doc = ReadJson("Catalogue/Models.json");
    if (!doc || !doc->contains("modelData") || !(*doc)["modelData"].is_array()) return 0;
    return static_cast<int>((*doc)["modelData"].size());
}

bool LoadModelLook(int index, FigureLook& look) {
    std::optional<nlohmann::json> doc = ReadJson("Catalogue/Models.json");
    // The index is checked before look is written to, so on failure the caller's look is
    // unchanged.
    if (!doc || !doc->contains("modelData") || index < 0 ||
        index >= static_cast<int>((*doc)["modelData"].size())) {
        engine::LogError("Figure: Catalogue/Models.json has no model ", index);
        return false;
    }
    const nlohmann::json& m = (*doc)["modelData"][index];
    auto text = [&m](const char* key) {
        auto it = m.find(key);
        return it != m.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // A missing or non-text key gives a null material, which Paint passes over, so a model entry
    // may leave some out.
    auto material = [&text](const char* key) {
        std::string address = text(key);
        return address.empty() ? nullptr : LoadMaterialNow(address);
    };
    look.skin = material("skinMat");
    look.face = material("emotionMat");
    look.shirt = material("shirtMat");
    look.skirt = material("skirtMat");
    // The catalogue's path has no ending, so "A/b" becomes "A/b.prefab". An empty path stays empty
    // instead of turning into ".prefab", and CreateFigure then skips the item.
    look.hair = text("hairPath").empty() ? "" : text("hairPath") + ".prefab";
    look.shoes = text("shoePath").empty() ? "" : text("shoePath") + ".prefab";
    return true;
}

GameObject* CreateFigure(const FigureLook& look, Transform* parent) {
    GameObject* figure = nullptr;
    if (ContentHas(kFigurePrefab)) {
        if (auto prefab = LoadPrefabNow(kFigurePrefab))
            figure = engine::Instantiate(*prefab, parent);
    }
    // Reached when the authored figure is absent and also when it fails to load. If the rig fails
    // too, the caller still gets a bare "Character" object; BuildBody logs the missing nodes.
    if (!figure) {
        auto rig = LoadPrefabNow(kRigPrefab);
        figure = rig ? engine::Instantiate(*rig, parent) : GameObject::Create("Character", parent);
        BuildBody(figure->transform());
    }
    // Painting comes before the items go on, because it matches by name across all children and
    // could otherwise recolour an item's own parts.
    Paint(*figure, look);
    if (!look.hair.empty()) WearItem(*figure, look.hair);
    if (!look.shoes.empty()) WearItem(*figure, look.shoes);
    return figure;
}

GameObject* WearItem(GameObject& figure, const std::string& address) {
    int slot = SlotOfAddress(address);
    auto prefab = slot >= 0 ? LoadPrefabNow(address) : nullptr;
    Transform* mount = slot >= 0 ? Mount(figure, kMounts[slot]) : nullptr;
    // Slot, prefab and mount are all checked before anything is removed, so a failed call leaves
    // the current item in place.
    if (!prefab || !mount) {
        engine::LogError("Figure: cannot wear ", address);
        return nullptr;
    }
    std::string worn = "Worn_" + std::to_string(slot);
    // The old item goes first. The new one takes the same name below, which is how the next call
    // for this slot finds it.
    ReplaceWorn(*mount, worn);
    GameObject* item = engine::Instantiate(*prefab, mount);
    item->name = worn;
    if (slot == kSlotShoe) {
        // Root > "shoes" > [left, right]: the right one goes on the right shin as authored.
        Transform* right = Mount(figure, kRightShoe);
        Transform* pair =
            item->transform().childCount() > 0 ? item->transform().GetChild(0) : nullptr;
        if (right && pair && pair->childCount() > 1) {
            // The right shoe leaves the item's tree, so removing the left mount's object would not
            // remove it. Its holder has a name of its own, with "_R", and is replaced separately.
            ReplaceWorn(*right, worn + "_R");
            GameObject* holder = GameObject::Create(worn + "_R", right);
            // Passing false keeps the shoe's local pose, so it sits relative to the right shin as
            // it was authored.
            pair->GetChild(1)->SetParent(&holder->transform(), false);
        }
    }
    for (const std::string& region : HiddenRegions(*prefab)) {
        for (auto* r : figure.GetComponentsInChildren<engine::MeshRenderer>(true)) {
            // Only the renderer is switched off; the object stays in the tree.
            if (r->gameObject().name == region) r->SetEnabled(false);
        }
    }
    return item;
}

}  // namespace app
