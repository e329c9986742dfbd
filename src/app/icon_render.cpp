#include "app/icon_render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_session.h"
#include "app/dressed_figure.h"
#include "app/picture.h"
#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/backends/gl_renderer.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/particles/particles.h"
#include "engine/platform/platform.h"
#include "engine/render/render.h"

namespace app {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vec3;

namespace {

// Every shot is drawn at twice its size and averaged down, for smooth edges.
constexpr int kSupersample = 2;
// Colours of a committed picture file (see EncodePng); sheets stay in true colour.
constexpr int kCardColours = 64;

// [SECTION] Bounds

struct Bounds {
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    bool empty() const { return lo.x > hi.x; }
    void Add(Vec3 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    void Add(const Bounds& b) {
        if (b.empty()) return;
        Add(b.lo);
        Add(b.hi);
    }
    Vec3 center() const { return (lo + hi) * 0.5f; }
    // Grown by `factor` about its centre.
    Bounds Scaled(float factor) const {
        Bounds b;
        Vec3 c = center(), half = (hi - lo) * (0.5f * factor);
        b.lo = c - half;
        b.hi = c + half;
        return b;
    }
};

// The world bounds of the drawn meshes under `root`; only those of objects named in `parts`
// when it is not empty.
Bounds MeshBounds(const GameObject& root, const std::vector<std::string>& parts = {}) {
    Bounds b;
    for (auto* r : root.GetComponentsInChildren<engine::MeshRenderer>()) {
        if (!r->mesh || r->mesh->vertices().empty() || !r->isActiveAndEnabled()) continue;
        if (r->material && r->material->invisible) continue;
        if (!parts.empty() &&
            std::find(parts.begin(), parts.end(), r->gameObject().name) == parts.end()) {
            continue;
        }
        engine::Mat4 m = r->transform().localToWorldMatrix();
        Vec3 a = r->mesh->boundsMin(), c = r->mesh->boundsMax();
        for (int i = 0; i < 8; ++i)
            b.Add(m.MultiplyPoint({i & 1 ? c.x : a.x, i & 2 ? c.y : a.y, i & 4 ? c.z : a.z}));
    }
    return b;
}

Bounds ParticleBounds() {
    std::vector<engine::ParticleDraw> particles;
    engine::RenderWorld::CollectParticles(particles);
    Bounds b;
    for (const engine::ParticleDraw& p : particles) {
        Vec3 half{p.size / 2, p.size / 2, p.size / 2};
        b.Add(p.position - half);
        b.Add(p.position + half);
    }
    return b;
}

Transform* FindNamed(Transform& root, std::string_view name) {
    if (root.gameObject().name == name) return &root;
    for (Transform* c : root.children()) {
        if (Transform* found = FindNamed(*c, name)) return found;
    }
    return nullptr;
}

// Starts the particle systems under the `roots` and runs them: looping ones for a second, bursts
// (steps, blinks) three times a quarter second apart, so the shot catches them in flight. On
// a card of about a hundred pixels, particles sized for a full screen would be specks:
// `sizeBoost` scales them up.
void RunEffects(const std::vector<GameObject*>& roots, float sizeBoost,
                const std::function<void(int)>& settle) {
    std::vector<engine::ParticleSystem*> systems;
    for (GameObject* root : roots) {
        for (auto* ps : root->GetComponentsInChildren<engine::ParticleSystem>(true))
            systems.push_back(ps);
    }
    bool bursts = false;
    for (auto* ps : systems) {
        ps->startSize.min *= sizeBoost;
        ps->startSize.max *= sizeBoost;
        bursts = bursts || !ps->looping;
        if (!ps->isPlaying()) ps->Play();
    }
    if (!bursts) {
        settle(60);
        return;
    }
    for (int round = 0; round < 3; ++round) {
        settle(round < 2 ? 15 : 10);
        for (auto* ps : systems) {
            if (!ps->looping && round < 2) ps->Play();
        }
    }
}

// The feet and shoes with the lower shins above them.
Bounds FeetBounds(GameObject& figure) {
    Bounds b;
    for (const char* name : {"Worn_5", "Worn_5_R", "Skin_Foot_L", "Skin_Foot_R"}) {
        if (Transform* t = FindNamed(figure.transform(), name)) b.Add(MeshBounds(t->gameObject()));
    }
    if (b.empty()) b = MeshBounds(figure, {"Leg_L_2", "Leg_R_2"});
    b.hi.y = std::max(b.hi.y, b.lo.y + 0.32f);
    return b.Scaled(1.2f);
}

uint64_t Seed(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (char c : text)
        h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return h;
}

// [SECTION] Studio

// The empty scene every shot is built in, its camera and its light.
class Studio {
  public:
    bool Init() {
        if (session_.Init() != AppSession::InitResult::Ready) return false;
        session_.LoadScenes(
            [] { engine::SceneManager::AddScene(0, "Studio", [](engine::Scene&) {}); });
        GameObject* cam = GameObject::Create("Studio Camera");
        cam->tag = "MainCamera";
        camera_ = cam->AddComponent<engine::Camera>();
        GameObject* sun = GameObject::Create("Studio Light");
        light_ = sun->AddComponent<engine::Light>();
        return true;
    }
    ~Studio() {
        session_.Shutdown();
        engine::Screen::width = screenWidth_;
        engine::Screen::height = screenHeight_;
    }

    // A fresh, empty root for the next shot; the last shot's is gone.
    Transform* NewSet(const std::string& name) {
        if (set_) engine::DestroyImmediate(set_.get());
        engine::Random::InitState(Seed(name));
        set_ = GameObject::Create("Set");
        Look(false);
        return &set_->transform();
    }
    GameObject& set() { return *set_; }

    // Frames without drawing: loads arrive, animators bind, particles run.
    void Settle(int frames) {
        for (int i = 0; i < frames; ++i)
            session_.Step();
    }

    // Soft studio light; `ground` gives the subject a blob shadow on y = 0.
    void Look(bool ground) {
        engine::RenderSettings::Reset();
        engine::RenderSettings::ambientLight = {0.62f, 0.6f, 0.68f, 1};
        engine::RenderSettings::toonSoftness = 0.14f;
        engine::RenderSettings::rimStrength = 0.3f;
        engine::RenderSettings::fogStart = 1000;
        engine::RenderSettings::fogEnd = 2000;
        engine::RenderSettings::groundHeight = 0;
        engine::RenderSettings::blobShadowOpacity = ground ? 0.35f : 0.0f;
        light_->color = {1.0f, 0.97f, 0.94f, 1};
        light_->intensity = 0.62f;
    }

    // Points the camera at `b` from `yaw` degrees round +Y (0 looks at the front, from +Z) and
    // `pitch` degrees above it, as close as keeps every corner inside the frame with `margin`
    // to spare; the light comes from above the camera's left shoulder.
    void Aim(const Bounds& b, float yaw, float pitch, float aspect, float margin, float fov = 28) {
        Vec3 c = b.center();
        float ry = yaw * engine::kDeg2Rad, rp = pitch * engine::kDeg2Rad;
        Vec3 dir{std::sin(ry) * std::cos(rp), std::sin(rp), std::cos(ry) * std::cos(rp)};
        Transform& t = camera_->transform();
        t.SetPosition(c + dir * 10.0f);
        t.LookAt(c);
        Vec3 r = t.right(), u = t.up(), f = t.forward();
        float tanV = std::tan(fov * 0.5f * engine::kDeg2Rad), tanH = tanV * aspect;
        float d = 0.05f;
        for (int i = 0; i < 8; ++i) {
            Vec3 p{i & 1 ? b.hi.x : b.lo.x, i & 2 ? b.hi.y : b.lo.y, i & 4 ? b.hi.z : b.lo.z};
            Vec3 rel = p - c;
            float z = Dot(rel, f);
            d = std::max({d, std::abs(Dot(rel, r)) * margin / tanH - z,
                          std::abs(Dot(rel, u)) * margin / tanV - z});
        }
        float radius = Length(b.hi - b.lo) * 0.5f;
        t.SetPosition(c - f * d);
        camera_->fieldOfView = fov;
        camera_->nearClipPlane = std::max(0.01f, (d - radius) * 0.5f);
        camera_->farClipPlane = d + radius * 2 + 10;
        light_->transform().SetRotation(
            engine::LookRotation(Normalize(f * 0.7f - u * 0.9f + r * 0.45f)));
    }
    // Places the camera at `eye` looking at `target`, for shots of whole places.
    void Place(Vec3 eye, Vec3 target, float fov) {
        Transform& t = camera_->transform();
        t.SetPosition(eye);
        t.LookAt(target);
        camera_->fieldOfView = fov;
        camera_->nearClipPlane = 0.1f;
        camera_->farClipPlane = 300;
        light_->transform().SetRotation(
            engine::LookRotation(Normalize(t.forward() * 0.6f - t.up() * 1.0f + t.right() * 0.4f)));
    }

    // The frame at `w` × `h`, clear where nothing was drawn.
    Picture Shoot(int w, int h) {
        engine::Screen::width = w * kSupersample;
        engine::Screen::height = h * kSupersample;
        camera_->backgroundColor = Color::Black();
        engine::FrameImage black = session_.DrawImage(0);
        camera_->backgroundColor = Color::White();
        engine::FrameImage white = session_.DrawImage(0);
        return Downsample(Matte(black, white), kSupersample);
    }

  private:
    AppSession session_{AppSession::Kind::Screenshot};
    // The screen size before the shots, given back when the studio closes.
    int screenWidth_ = engine::Screen::width, screenHeight_ = engine::Screen::height;
    engine::Ref<engine::Camera> camera_;
    engine::Ref<engine::Light> light_;
    engine::Ref<GameObject> set_;
};

// [SECTION] Content

// A catalogue document, read once for the run (an empty object when it does not read).
const nlohmann::json& Catalogue(const std::string& name) {
    static std::map<std::string, nlohmann::json> documents;
    auto [it, added] = documents.try_emplace(name, nlohmann::json::object());
    if (added) {
        std::optional<std::string> text =
            engine::Assets::LoadSettingsText("Catalogue/" + name + ".json");
        nlohmann::json doc = text ? engine::ParseJson(*text) : nlohmann::json();
        if (doc.is_object()) it->second = std::move(doc);
    }
    return it->second;
}

std::string Text(const nlohmann::json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const nlohmann::json& List(const nlohmann::json& doc, const char* key) {
    static const nlohmann::json kEmpty = nlohmann::json::array();
    auto it = doc.find(key);
    return it != doc.end() && it->is_array() ? *it : kEmpty;
}

std::string Stem(const std::string& address) {
    size_t slash = address.find_last_of('/');
    std::string name = slash == std::string::npos ? address : address.substr(slash + 1);
    return name.substr(0, name.find('.'));
}

// The items of every topic round, in catalogue order, each once.
std::vector<std::string> TopicItems() {
    std::vector<std::string> items;
    std::set<std::string> seen;
    for (const nlohmann::json& topic : List(Catalogue("Topics"), "topics")) {
        for (const nlohmann::json& round : List(topic, "topicItem")) {
            for (const nlohmann::json& path : List(round, "itemPath")) {
                if (path.is_string() && seen.insert(path.get<std::string>()).second)
                    items.push_back(path.get<std::string>());
            }
        }
    }
    return items;
}

std::string OutputPath(const std::string& address) {
    return engine::Assets::ContentRoot() + "/" + address;
}

// [SECTION] Shots

// Each slot's view: round from the front, shoes from the side, wings from behind; and each
// card's pastel.
struct SlotView {
    float yaw, pitch;
};
constexpr SlotView kSlotViews[kSlotCount] = {{20, 8},  {20, 8},  {25, 14}, {35, 10},  {18, 6},
                                             {55, 24}, {25, 28}, {12, 16}, {200, 10}, {20, 10}};

// Effects glow on a night-sky card; everything else sits on pastels.
constexpr Color kNightTop{0.42f, 0.3f, 0.62f, 1};
constexpr Color kNightBottom{0.2f, 0.14f, 0.34f, 1};

Color SlotTint(int slot, float value) {
    return Hsv(0.93f + 0.1f * static_cast<float>(slot), value > 0.9f ? 0.12f : 0.22f, value);
}

// The item alone, framed by its bounds (shoes stand as a pair).
Picture ItemShot(Studio& studio, const std::string& address, int w, int h) {
    Transform* set = studio.NewSet(address);
    int slot = SlotOfAddress(address);
    auto prefab = LoadPrefabNow(address);
    if (!prefab) return Picture(w, h);
    GameObject* item = engine::Instantiate(*prefab, set);
    if (slot == kSlotShoe && item->transform().childCount() > 0) {
        Transform* pair = item->transform().GetChild(0);
        for (int i = 0; i < pair->childCount() && i < 2; ++i)
            pair->GetChild(i)->localPosition.x += i == 0 ? -0.1f : 0.1f;
    }
    studio.Settle(2);
    if (slot == kSlotEffect) RunEffects({item}, 2.2f, [&studio](int n) { studio.Settle(n); });
    Bounds b = MeshBounds(*item);
    if (slot == kSlotEffect) b.Add(ParticleBounds());
    if (b.empty()) return Picture(w, h);
    SlotView v = slot >= 0 ? kSlotViews[slot] : SlotView{20, 10};
    studio.Aim(b, v.yaw, v.pitch, static_cast<float>(w) / h, 1.08f);
    return studio.Shoot(w, h);
}

Picture ItemCard(Studio& studio, const std::string& address) {
    constexpr int kSize = 128;
    int slot = std::max(0, SlotOfAddress(address));
    Picture card = slot == kSlotEffect
                       ? Card(kSize, kSize, kNightTop, kNightBottom, 18)
                       : Card(kSize, kSize, SlotTint(slot, 0.99f), SlotTint(slot, 0.9f), 18);
    return Framed(std::move(card), ItemShot(studio, address, kSize - 12, kSize - 12), 6);
}

// The figure of model `model`, idle and still.
GameObject* PosedFigure(Studio& studio, int model, const std::string& state, float phase) {
    FigureLook look;
    LoadModelLook(model, look);
    GameObject* figure = CreateFigure(look, &studio.set().transform());
    studio.Look(true);
    studio.Settle(3);
    if (auto* animator = figure->GetComponent<engine::Animator>()) {
        if (animator->controller()) {
            std::string s = animator->HasState(state) ? state : "Idle 0";
            animator->Play(s, -1, phase);
            animator->Update(0);
        }
        animator->speed = 0;
    }
    return figure;
}

Picture FigureCard(Studio& studio, const Bounds& b, float yaw, int w, int h, Color top,
                   Color bottom, float margin = 1.06f) {
    studio.Aim(b, yaw, 8, static_cast<float>(w - 8) / (h - 8), margin);
    return Framed(Card(w, h, top, bottom, 18), studio.Shoot(w - 8, h - 8), 4);
}

Picture ModelCard(Studio& studio, int model) {
    studio.NewSet("model" + std::to_string(model));
    GameObject* figure = PosedFigure(studio, model, "Idle 0", 0.3f);
    // From the hips up, so that the face, the hair and the outfit read on a small card.
    Bounds b = MeshBounds(*figure, {"Head", "Face", "Torso_1", "Torso_2", "Arm_L_1", "Arm_R_1"});
    if (Transform* hair = FindNamed(figure->transform(), "Worn_3"))
        b.Add(MeshBounds(hair->gameObject()));
    return FigureCard(studio, b, 18, 128, 160, {0.96f, 0.9f, 1, 1}, {1, 0.8f, 0.9f, 1}, 1.04f);
}

// The state an animation card plays: the animation's own state when the controller has it.
std::string AnimState(GameObject& figure, bool win, int index) {
    std::string own = (win ? "Win " : "CatWalk ") + std::to_string(index);
    auto* animator = figure.GetComponent<engine::Animator>();
    if (animator && animator->controller() && animator->HasState(own)) return own;
    return win ? "Win 0" : "CatWalk 0";
}

Picture AnimCard(Studio& studio, bool win, int index, float phase, int w, int h) {
    studio.NewSet((win ? "win" : "walk") + std::to_string(index));
    int model = ModelCount() > 0 ? (index * 7 + (win ? 3 : 0)) % ModelCount() : 0;
    GameObject* figure = PosedFigure(studio, model, "Idle 0", 0);
    auto* animator = figure->GetComponent<engine::Animator>();
    if (animator && animator->controller()) {
        animator->Play(AnimState(*figure, win, index), -1, phase);
        animator->Update(0);
    }
    Color top = win ? Color{1, 0.95f, 0.78f, 1} : Color{0.85f, 0.97f, 0.95f, 1};
    Color bottom = win ? Color{1, 0.8f, 0.55f, 1} : Color{0.62f, 0.86f, 0.9f, 1};
    return FigureCard(studio, MeshBounds(*figure), 22, w, h, top, bottom);
}

// The figure wearing the cosmetic effect, the effect run for a second; framed on the part it
// plays on.
Picture EffectCard(Studio& studio, int type, int id) {
    static constexpr const char* kFolders[] = {"BodyEffect", "BlinkEffect", "FootEffect"};
    static constexpr const char* kHolders[] = {"BodyEffectHolder", "BlinkEffectHolder",
                                               "LeftFootEffectHolder"};
    std::string address = std::string(kFolders[type]) + "/ef_" + std::to_string(id) + ".prefab";
    studio.NewSet(address);
    GameObject* figure = PosedFigure(studio, id % std::max(1, ModelCount()), "Idle 0", 0.3f);
    std::vector<GameObject*> effects;
    auto attach = [&](const char* holder) {
        Transform* at = FindNamed(figure->transform(), holder);
        if (auto prefab = LoadPrefabNow(address); prefab && at)
            effects.push_back(engine::Instantiate(*prefab, at));
    };
    attach(kHolders[type]);
    if (type == 2) attach("RightFootEffectHolder");
    if (effects.empty() ||
        effects[0]->GetComponentsInChildren<engine::ParticleSystem>(true).empty())
        engine::LogWarning("Pictures: ", address,
                           " has no particles; its card shows the figure alone");
    studio.Settle(2);
    RunEffects(effects, type == 0 ? 3.0f : 2.5f, [&studio](int n) { studio.Settle(n); });
    // Framed on where it plays: the body, the face, the feet.
    Bounds focus = type == 1 ? MeshBounds(*figure, {"Head", "Face"}).Scaled(1.6f)
                   : type == 2
                       ? FeetBounds(*figure)
                       : MeshBounds(*figure, {"Head", "Torso_1", "Torso_2", "Leg_L_1", "Leg_R_1"})
                             .Scaled(1.15f);
    return FigureCard(studio, focus, 15, 128, 128, kNightTop, kNightBottom, 1.04f);
}

// Each slot's picture on the figure: head pieces near, shoes at the feet, the rest whole.
std::vector<std::string> SlotFocus(int slot) {
    switch (slot) {
        case 3:
        case 4:
        case 6:
            return {"Head", "Face"};
        case 7:
            return {"Face", "Skin_Neck"};
        case 8:
            return {"Head", "Torso_1", "Torso_2"};
        case 5:
            return {"Leg_L_2", "Leg_R_2"};
        default:
            return {};
    }
}

Picture WornCard(Studio& studio, const std::string& address) {
    studio.NewSet("worn " + address);
    int slot = std::max(0, SlotOfAddress(address));
    GameObject* figure = PosedFigure(studio, 0, "Idle 0", 0.3f);
    GameObject* item = WearItem(*figure, address);
    studio.Settle(2);
    if (slot == kSlotEffect && item)
        RunEffects({item}, 2.2f, [&studio](int n) { studio.Settle(n); });
    Bounds b = MeshBounds(*figure, SlotFocus(slot));
    // Head pieces, necklaces and wings are framed with what they sit on, so long hair, tall hats
    // and wide wings stay whole.
    if ((slot == 3 || slot == 4 || slot == 6 || slot == 7 || slot == 8) && item) {
        b.Add(MeshBounds(*item));
        b = b.Scaled(1.1f);
    }
    if (slot == kSlotShoe) b = FeetBounds(*figure);
    // An effect is framed with the figure and where its particles fly.
    if (slot == kSlotEffect) b.Add(ParticleBounds());
    bool wholeFigure = SlotFocus(slot).empty();
    int w = wholeFigure ? 96 : 112, h = wholeFigure ? 144 : 112;
    float yaw = slot == 8 ? 200.0f : slot == kSlotShoe ? 40.0f : 20.0f;
    if (slot == kSlotEffect) return FigureCard(studio, b, yaw, w, h, kNightTop, kNightBottom);
    return FigureCard(studio, b, yaw, w, h, SlotTint(slot, 0.99f), SlotTint(slot, 0.88f));
}

// Up to three showpieces (the last card of a round) side by side, each brought to the same
// height, the first in the middle and a little larger.
Picture ShowpieceShot(Studio& studio, const std::vector<std::string>& items, int w, int h,
                      const std::string& name) {
    Transform* set = studio.NewSet(name);
    static constexpr float kPlaces[][2] = {{0, 1.0f}, {-1.15f, 0.78f}, {1.15f, 0.78f}};
    for (size_t i = 0; i < items.size() && i < 3; ++i) {
        auto prefab = LoadPrefabNow(items[i]);
        if (!prefab) continue;
        GameObject* holder = GameObject::Create("Showpiece", set);
        GameObject* item = engine::Instantiate(*prefab, &holder->transform());
        if (SlotOfAddress(items[i]) == kSlotShoe && item->transform().childCount() > 0) {
            Transform* pair = item->transform().GetChild(0);
            for (int k = 0; k < pair->childCount() && k < 2; ++k)
                pair->GetChild(k)->localPosition.x += k == 0 ? -0.1f : 0.1f;
            item->transform().SetLocalEulerAngles({0, -40, 0});
        }
        Bounds b = MeshBounds(*item);
        if (b.empty()) continue;
        Vec3 size = b.hi - b.lo;
        float scale = kPlaces[i][1] / std::max({size.x, size.y, size.z * 0.6f, 0.01f});
        holder->transform().localScale = {scale, scale, scale};
        holder->transform().localPosition =
            Vec3{kPlaces[i][0], 0, i == 0 ? 0.2f : 0} - b.center() * scale;
    }
    studio.Settle(30);
    Bounds all = MeshBounds(studio.set());
    if (all.empty()) return Picture(w, h);
    studio.Aim(all, 0, 10, static_cast<float>(w) / h, 1.06f);
    return studio.Shoot(w, h);
}

std::vector<std::string> Showpieces(const nlohmann::json& topic) {
    static constexpr int kOrder[] = {0, 1, 6, 3, 8, 2, 5, 4, 7, 9};
    std::vector<std::string> picks;
    for (int slot : kOrder) {
        for (const nlohmann::json& round : List(topic, "topicItem")) {
            const nlohmann::json& paths = List(round, "itemPath");
            if (round.value("whatIsItem", -1) == slot && !paths.empty() && paths.back().is_string())
                picks.push_back(paths.back().get<std::string>());
        }
    }
    return picks;
}

Picture TopicPicture(Studio& studio, const nlohmann::json& topic, bool image) {
    std::vector<std::string> picks = Showpieces(topic);
    if (!image && picks.size() > 1) picks.resize(1);
    int w = image ? 320 : 128, h = image ? 180 : 128;
    int inset = image ? 10 : 8;
    Picture shot =
        ShowpieceShot(studio, picks, w - 2 * inset, h - 2 * inset, Text(topic, "topicName"));
    float hue = 0, saturation = 0;
    DominantHue(shot, hue, saturation);
    // The backdrop takes the topic's own colour, turned a little so the showpieces stand out.
    Picture card = Card(w, h, Hsv(hue + 0.04f, 0.22f, 1.0f), Hsv(hue - 0.05f, 0.5f, 0.86f),
                        image ? 24.0f : 20.0f);
    return Framed(std::move(card), shot, inset);
}

Picture MapPicture(Studio& studio, int number, bool popup) {
    std::string address = "Map/Map_" + std::to_string(number) + ".prefab";
    Transform* set = studio.NewSet(address);
    int w = popup ? 320 : 160, h = popup ? 200 : 100;
    Picture card = Card(w, h, {0.75f, 0.88f, 1, 1}, {0.98f, 0.82f, 0.9f, 1}, popup ? 24.0f : 14.0f);
    if (auto prefab = LoadPrefabNow(address)) engine::Instantiate(*prefab, set);
    if (MeshBounds(studio.set()).empty() && !popup)
        engine::LogWarning("Pictures: ", address, " draws nothing; its pictures are bare cards");
    studio.Look(true);
    studio.Settle(30);
    // From behind the start, over the runway to the podiums and the city beyond; the small
    // picture closer in, so its landmark still reads at a hundred pixels.
    if (popup)
        studio.Place({0, 7.5f, -11}, {0, 1.2f, 14}, 52);
    else
        studio.Place({0, 5.5f, -5}, {0, 2.2f, 30}, 44);
    return Framed(std::move(card), studio.Shoot(w - 8, h - 8), 4);
}

// [SECTION] Kinds

struct Job {
    Studio& studio;
    int failures = 0;
    int written = 0;

    void Write(const Picture& p, const std::string& address) {
        if (address.empty()) return;
        if (WritePicture(p, OutputPath(address), kCardColours))
            ++written;
        else
            ++failures;
    }
};

// Where an item's card picture goes: the "iconImg" of its "Item" entry, else
// "Sprites/Items/<item>.png" as the content names them.
std::string ItemIconAddress(const std::string& item) {
    if (auto prefab = LoadPrefabNow(item)) {
        for (const engine::PrefabComponent& c : prefab->root().components) {
            if (c.type == "Item" && c.fields) {
                std::string icon = Text(*c.fields, "iconImg");
                if (!icon.empty()) return icon;
            }
        }
    }
    return "Sprites/Items/" + Stem(item) + ".png";
}

void RenderItems(Job& job) {
    for (const std::string& item : TopicItems())
        job.Write(ItemCard(job.studio, item), ItemIconAddress(item));
}

void RenderModels(Job& job) {
    const nlohmann::json& models = List(Catalogue("Models"), "modelData");
    for (size_t i = 0; i < models.size(); ++i)
        job.Write(ModelCard(job.studio, static_cast<int>(i)), Text(models[i], "modelUiImg"));
}

void RenderEffects(Job& job) {
    for (const nlohmann::json& e : List(Catalogue("Customize"), "effectItems")) {
        int type = e.value("effectType", 0), id = e.value("effectID", 0);
        if (type < 0 || type > 2) continue;
        job.Write(EffectCard(job.studio, type, id), Text(e, "effectImg"));
    }
}

void RenderAnims(Job& job) {
    const nlohmann::json& customize = Catalogue("Customize");
    const nlohmann::json& walks = List(customize, "walkItems");
    const nlohmann::json& wins = List(customize, "winItems");
    for (size_t i = 0; i < walks.size(); ++i) {
        job.Write(AnimCard(job.studio, false, static_cast<int>(i), 0.3f, 128, 160),
                  Text(walks[i], "walkItemImg"));
    }
    for (size_t i = 0; i < wins.size(); ++i) {
        job.Write(AnimCard(job.studio, true, static_cast<int>(i), 0.55f, 128, 160),
                  Text(wins[i], "winItemImg"));
    }
}

void RenderTopics(Job& job) {
    for (const nlohmann::json& topic : List(Catalogue("Topics"), "topics")) {
        job.Write(TopicPicture(job.studio, topic, false), Text(topic, "topicIcon"));
        job.Write(TopicPicture(job.studio, topic, true), Text(topic, "topicImage"));
    }
}

void RenderMaps(Job& job) {
    const nlohmann::json& maps = List(Catalogue("Maps"), "topicInMap");
    for (size_t i = 0; i < maps.size(); ++i) {
        int number = static_cast<int>(i) + 1;
        job.Write(MapPicture(job.studio, number, false), Text(maps[i], "mapImg"));
        job.Write(MapPicture(job.studio, number, true), Text(maps[i], "mapImgPopup"));
    }
}

struct Kind {
    const char* name;
    void (*render)(Job&);
};
constexpr Kind kKinds[] = {{"items", RenderItems},     {"models", RenderModels},
                           {"effects", RenderEffects}, {"anims", RenderAnims},
                           {"topics", RenderTopics},   {"maps", RenderMaps}};

}  // namespace

bool IsPictureKind(const std::string& kind) {
    return std::any_of(std::begin(kKinds), std::end(kKinds),
                       [&kind](const Kind& k) { return kind == k.name; });
}

int RunRenderPictures(const std::string& only) {
    Studio studio;
    if (!studio.Init()) return 1;
    Job job{studio};
    for (const Kind& kind : kKinds) {
        if (!only.empty() && only != kind.name) continue;
        int before = job.written;
        kind.render(job);
        std::printf("catwalk-crown: %d %s pictures\n", job.written - before, kind.name);
    }
    return job.failures == 0 ? 0 : 1;
}

int RunContactSheets(const std::string& outDir) {
    Studio studio;
    if (!studio.Init()) return 1;
    int failures = 0;
    auto write = [&](const std::vector<Picture>& cells, int columns, const std::string& name) {
        std::string path = outDir + "/" + name + ".png";
        if (WritePicture(Sheet(cells, columns), path, 0))
            std::printf("catwalk-crown: wrote %s (%zu pictures)\n", path.c_str(), cells.size());
        else
            ++failures;
    };

    // Every item of each slot, worn.
    std::vector<std::vector<std::string>> bySlot(kSlotCount);
    for (const std::string& item : TopicItems()) {
        if (int slot = SlotOfAddress(item); slot >= 0) bySlot[slot].push_back(item);
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (bySlot[slot].empty()) continue;
        std::vector<Picture> worn, cards;
        for (const std::string& item : bySlot[slot]) {
            worn.push_back(WornCard(studio, item));
            cards.push_back(ItemCard(studio, item));
        }
        // Rows of four are the four cards of one round.
        write(worn, 12, std::string("sheet_") + kSlotFolders[slot]);
        write(cards, 12, std::string("sheet_Cards_") + kSlotFolders[slot]);
    }

    std::vector<Picture> models;
    for (int i = 0; i < ModelCount(); ++i)
        models.push_back(ModelCard(studio, i));
    write(models, 10, "sheet_Models");

    std::vector<Picture> effects;
    for (const nlohmann::json& e : List(Catalogue("Customize"), "effectItems")) {
        int type = e.value("effectType", 0);
        if (type >= 0 && type <= 2)
            effects.push_back(EffectCard(studio, type, e.value("effectID", 0)));
    }
    write(effects, 8, "sheet_Effects");

    std::vector<Picture> maps;
    const nlohmann::json& mapList = List(Catalogue("Maps"), "topicInMap");
    for (size_t i = 0; i < mapList.size(); ++i) {
        maps.push_back(MapPicture(studio, static_cast<int>(i) + 1, true));
        maps.push_back(MapPicture(studio, static_cast<int>(i) + 1, false));
    }
    write(maps, 4, "sheet_Maps");

    std::vector<Picture> topics;
    for (const nlohmann::json& topic : List(Catalogue("Topics"), "topics"))
        topics.push_back(TopicPicture(studio, topic, true));
    write(topics, 5, "sheet_Topics");

    // The showcase strips: every walk and win animation at five phases, two to a row.
    const nlohmann::json& customize = Catalogue("Customize");
    for (bool win : {false, true}) {
        std::vector<Picture> strip;
        size_t count = List(customize, win ? "winItems" : "walkItems").size();
        for (size_t i = 0; i < count; ++i) {
            for (float phase : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f})
                strip.push_back(AnimCard(studio, win, static_cast<int>(i), phase, 96, 128));
        }
        write(strip, 10, win ? "sheet_Anim_Win" : "sheet_Anim_Walk");
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace app
