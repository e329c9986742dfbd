/*
 * Keeps the lists of live renderers, cameras, lights and skies, and turns them each frame into
 * flat draw lists. Components enter a list in OnEnable and leave it in OnDisable or their
 * destructor, so Collect and the main() lookups see only what is live. The middle part builds
 * renderers and skies from JSON: fields are read first, with problems counted in a shared sink,
 * and asset loads start only when that count has not moved. Camera adds cached view and projection
 * matrices and the mapping from world to screen. The lists and the last statistics are
 * process-wide and take no lock.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/check.h"
#include "engine/core/json_fields.h"
#include "engine/core/scene.h"
#include "engine/particles/particles.h"
#include "engine/render/render.h"
#include "engine/render/render_internal.h"

namespace engine {

// The live renderers, cameras, lights and skies, kept by OnEnable/OnDisable so the renderer never
// walks the whole scene. Renderers swap-remove through their slot; cameras, lights and skies
// are few and keep the order in which they went live.
struct RenderWorldList {
    // For each renderer in here, renderers[r->slot_] == r; a slot_ below 0 means it is not in the
    // list. The order changes as renderers leave, so nothing may rely on it.
    std::vector<MeshRenderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<Sky*> skies;

    // Built on first use, so a component that goes live during static initialisation still finds a
    // constructed list.
    static RenderWorldList& Get() {
        static RenderWorldList list;
        return list;
    }

    // A second Add does nothing, which keeps a renderer from being listed, and so drawn, twice.
    void Add(MeshRenderer* r) {
        if (r->slot_ >= 0) return;
        r->slot_ = static_cast<int>(renderers.size());
        renderers.push_back(r);
    }
    // Constant time: the last renderer moves into the gap. With [A, B, C], removing A gives [C, B]
    // and C's slot goes from 2 to 0.
    void Remove(MeshRenderer* r) {
        if (r->slot_ < 0) return;
        MeshRenderer* last = renderers.back();
        renderers[r->slot_] = last;
        last->slot_ = r->slot_;
        renderers.pop_back();
        // Has to come after the write to last->slot_: when r is itself the last entry, that write
        // puts its old slot back, and only this line marks it as gone.
        r->slot_ = -1;
    }
    // A linear search is enough for these short lists, and unlike swap-remove it needs no slot in
    // the item. An item already present keeps its place.
    template <class T>
    static void AddOnce(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    template <class T>
    static void Erase(std::vector<T*>& list, T* item) {
        // Closes the gap without reordering the rest, which the main() lookups depend on. An
        // absent item is no error, so a destructor may call this after OnDisable already has.
        std::erase(list, item);
    }
};

namespace {
RenderStats gLastStats;
}  // namespace

// [SECTION] MeshRenderer

void MeshRenderer::OnEnable() {
    RenderWorldList::Get().Add(this);
}
void MeshRenderer::OnDisable() {
    RenderWorldList::Get().Remove(this);
}
// The copy shares the mesh and the material rather than duplicating them, so a later change to the
// material shows on both. slot_ is left out on purpose: it belongs to one list entry, and the copy
// gets its own when it is enabled.
Component* MeshRenderer::CopyTo(GameObject& target) const {
    auto* copy = target.AddComponent<MeshRenderer>();
    copy->mesh = mesh;
    copy->material = material;
    copy->castsBlobShadow = castsBlobShadow;
    return copy;
}
MeshRenderer::~MeshRenderer() {
    // Covers a renderer destroyed while still listed, which would leave a dangling pointer for
    // Collect. After OnDisable the slot is already -1 and this does nothing.
    RenderWorldList::Get().Remove(this);
}

// [SECTION] MeshRenderer from data
//
// Reading rule: the prefab's (prefab.h): an entry with a field that does not read is skipped
// whole, each bad field named by its path, and nothing is loaded for it. Segment counts are held
// to the ranges render.h gives, and the primitives' to the same bounds, so a number in a file
// cannot ask for a mesh of millions of triangles.

namespace {

constexpr int kMaxPrimitiveSegments = 256;

// A list of [a, b] pairs: a profile or an outline.
void ReadPoints(const FieldReader& r, std::string_view key, std::string_view shape,
                std::vector<Vec2>& out) {
    if (!r.Has(key)) {
        // Reporting the missing list raises the sink's count, which is how the caller learns not
        // to build the shape.
        r.Member(key).Problem("missing");
        return;
    }
    FieldReader list = r.Member(key);
    if (!list.ExpectArray()) return;
    out.clear();
    for (size_t i = 0; i < list.size(); ++i) {
        float xy[2];
        // xy starts uninitialised, so it is read only when both numbers arrived.
        if (list.Entry(i).ValueNumbers(xy, 2, shape) == 2) out.push_back({xy[0], xy[1]});
    }
}

// The mesh object: {"shape": "Box", ...parameters} or {"gltf": "Models/x.glb"}. A procedural
// mesh is built at once into `mesh`; a glTF address goes to `gltf`, loaded once all fields read.
void ReadMesh(const FieldReader& r, std::shared_ptr<const Mesh>& mesh, std::string& gltf) {
    // The names a file may use. A new shape needs an entry here as well as a case in the switch
    // below.
    static constexpr NamedValue<MeshShape> kShapes[] = {{"Box", MeshShape::Box},
                                                        {"Sphere", MeshShape::Sphere},
                                                        {"Capsule", MeshShape::Capsule},
                                                        {"Cylinder", MeshShape::Cylinder},
                                                        {"Cone", MeshShape::Cone},
                                                        {"Torus", MeshShape::Torus},
                                                        {"Plane", MeshShape::Plane},
                                                        {"Lathe", MeshShape::Lathe},
                                                        {"Extrusion", MeshShape::Extrusion},
                                                        {"Tube", MeshShape::Tube}};
    if (!r.ExpectObject()) return;
    // A "gltf" key wins: when both are given, "shape" is not looked at.
    if (r.Has("gltf")) {
        r.FieldRequired("gltf", gltf);
        return;
    }
    MeshShape shape = MeshShape::Box;
    if (!r.Has("shape")) {
        r.Problem("expected a \"shape\" or a \"gltf\" address");
        return;
    }
    if (!r.FieldNamed("shape", shape, kShapes)) return;
    // The count before any parameter is read. Each case builds its mesh only if the count is still
    // the same afterwards, so one bad parameter stops the build while the others are still read
    // and reported.
    const int before = r.sink().count();
    // Defaults shared by several shapes. A case that wants another default sets it before reading
    // its fields, so a value in the file still wins.
    float radius = 0.5f, height = 2, tube = 0.15f;
    int segments = 24, rings = 16;
    switch (shape) {
        case MeshShape::Box: {
            Vec3 size = Vec3::One();
            r.Field("size", size);
            if (r.sink().count() == before) mesh = Mesh::Box(size);
            break;
        }
        case MeshShape::Sphere:
            r.Field("radius", radius);
            r.Field("segments", segments, 3, kMaxPrimitiveSegments);
            r.Field("rings", rings, 2, kMaxPrimitiveSegments);
            if (r.sink().count() == before) mesh = Mesh::Sphere(radius, segments, rings);
            break;
        case MeshShape::Capsule:
            rings = 8;
            r.Field("radius", radius);
            r.Field("height", height);
            r.Field("segments", segments, 3, kMaxPrimitiveSegments);
            r.Field("rings", rings, 1, kMaxPrimitiveSegments);
            if (r.sink().count() == before) mesh = Mesh::Capsule(radius, height, segments, rings);
            break;
        case MeshShape::Cylinder:
        case MeshShape::Cone:
            // Cylinder and cone share their fields, but a cone is 1 high by default where a
            // cylinder is 2.
            if (shape == MeshShape::Cone) height = 1;
            r.Field("radius", radius);
            r.Field("height", height);
            r.Field("segments", segments, 3, kMaxPrimitiveSegments);
            if (r.sink().count() != before) break;
            mesh = shape == MeshShape::Cone ? Mesh::Cone(radius, height, segments)
                                            : Mesh::Cylinder(radius, height, segments);
            break;
        case MeshShape::Torus: {
            segments = 32;
            int tubeSegments = 12;
            r.Field("radius", radius);
            r.Field("tube", tube);
            r.Field("segments", segments, 3, kMaxPrimitiveSegments);
            r.Field("tubeSegments", tubeSegments, 3, kMaxPrimitiveSegments);
            if (r.sink().count() == before)
                mesh = Mesh::Torus(radius, tube, segments, tubeSegments);
            break;
        }
        case MeshShape::Plane: {
            std::array<float, 2> size{10, 10};
            int subdivisions = 1;
            r.FieldNumbers("size", size, 2, "[x, z]");
            r.Field("subdivisions", subdivisions, 1, kMaxPrimitiveSegments);
            if (r.sink().count() == before) mesh = Mesh::Plane({size[0], size[1]}, subdivisions);
            break;
        }
        case MeshShape::Lathe: {
            std::vector<Vec2> profile;
            float sweep = 360;
            segments = 32;
            ReadPoints(r, "profile", "[r, y]", profile);
            r.Field("segments", segments, 3, 256);
            r.Field("sweep", sweep);
            if (r.sink().count() == before) mesh = Mesh::Lathe(profile, segments, sweep);
            break;
        }
        case MeshShape::Extrusion: {
            std::vector<Vec2> outline;
            float depth = 0.1f, bevel = 0;
            int bevelSteps = 2;
            ReadPoints(r, "outline", "[x, y]", outline);
            r.Field("depth", depth);
            r.Field("bevel", bevel);
            r.Field("bevelSteps", bevelSteps, 1, 16);
            if (r.sink().count() == before) mesh = Mesh::Extrude(outline, depth, bevel, bevelSteps);
            break;
        }
        case MeshShape::Tube: {
            std::vector<Vec3> path;
            float startRadius = 0.05f, endRadius = 0.05f;
            int radialSegments = 12, samplesPerSpan = 8;
            r.FieldRequired("path", path);
            // "radius" sets both ends. Without it each end keeps its own default, so a file with
            // only "startRadius": 0.1 gets a tube that tapers from 0.1 to 0.05.
            if (r.Field("radius", startRadius)) endRadius = startRadius;
            if (r.Has("radius") && (r.Has("startRadius") || r.Has("endRadius")))
                r.Member("radius").Problem("give \"radius\" or \"startRadius\"/\"endRadius\"");
            r.Field("startRadius", startRadius);
            r.Field("endRadius", endRadius);
            r.Field("radialSegments", radialSegments, 3, 64);
            r.Field("samplesPerSpan", samplesPerSpan, 1, 64);
            if (r.sink().count() != before) break;
            // Tube itself forwards to TubeTapered with the radius given twice, so equal radii
            // reach the same cached mesh by either call.
            mesh = startRadius == endRadius
                       ? Mesh::Tube(path, startRadius, radialSegments, samplesPerSpan)
                       : Mesh::TubeTapered(path, startRadius, endRadius, radialSegments,
                                           samplesPerSpan);
            break;
        }
        // kShapes has no name for this value; a glTF mesh comes in through the "gltf" key above.
        case MeshShape::Gltf:
            break;
    }
}

// [r, g, b] or [r, g, b, a]; alpha 1 when left out.
void ReadColor(const FieldReader& r, std::string_view key, Color& out) {
    // Alpha starts at 1 and not at out.a, so three numbers give an opaque colour even where the
    // default was translucent. When nothing is read, out keeps all four of its old values.
    std::array<float, 4> rgba{out.r, out.g, out.b, 1.0f};
    if (r.FieldNumbers(key, rgba, 3, "[r, g, b] or [r, g, b, a]") > 0)
        out = {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// The material: a ".mat" address (into `address`, loaded once all fields read) or an inline
// object, which becomes this renderer's own material.
void ReadMaterial(const FieldReader& r, std::shared_ptr<Material>& material, std::string& address) {
    if (r.value().is_string()) {
        r.Value(address);
        return;
    }
    if (!r.IsObject()) {
        r.Expected("a material address or {\"color\": [r, g, b, a], ...}");
        return;
    }
    r.Field("name", material->name);
    ReadColor(r, "color", material->color);
    r.Field("texture", material->texture);
    ReadColor(r, "emission", material->emission);
    r.Field("transparent", material->transparent);
    r.Field("invisible", material->invisible);
}

void ReadMeshRenderer(MeshRenderer& renderer, const FieldReader& r) {
    const int before = r.sink().count();
    std::string gltf, materialAddress;
    // A renderer given no material draws in plain white, like a material with no members.
    renderer.material = std::make_shared<Material>();
    // Set before the material is read, so a "name" in the file replaces it.
    renderer.material->name = renderer.gameObject().name;
    if (r.Has("mesh")) ReadMesh(r.Member("mesh"), renderer.mesh, gltf);
    if (r.Has("material")) ReadMaterial(r.Member("material"), renderer.material, materialAddress);
    r.Field("castsBlobShadow", renderer.castsBlobShadow);
    if (r.sink().count() != before) return;

    // Loaded assets arrive in a later frame; the renderer may be gone by then.
    Ref<MeshRenderer> self(&renderer);
    if (!gltf.empty()) {
        Assets::LoadAsync<Mesh>(gltf).Completed([self](const AssetHandle<Mesh>& handle) {
            // A load that brings no result leaves the mesh as it was.
            if (self && handle.Result()) self->mesh = handle.Result();
        });
    }
    if (!materialAddress.empty()) {
        // Nothing is drawn until the material arrives, rather than a frame in plain white.
        renderer.material = nullptr;
        // Until this completes the null material makes Collect pass the renderer over; a load
        // without a result leaves it that way.
        Assets::LoadAsync<Material>(materialAddress)
            .Completed([self](const AssetHandle<Material>& handle) {
                // Every renderer of one ".mat" address shares its material, as render.h says
                // of shared materials; the loader made it mutable, so the cast is sound.
                if (self && handle.Result())
                    self->material = std::const_pointer_cast<Material>(handle.Result());
            });
    }
}

}  // namespace

ComponentRegistry::Reader detail::MeshRendererReader() {
    return ComponentReader<MeshRenderer>(ReadMeshRenderer);
}

ComponentRegistry::Reader detail::SkyReader() {
    return ComponentReader<Sky>([](Sky& sky, const FieldReader& r) {
        ReadColor(r, "horizon", sky.horizon);
        ReadColor(r, "middle", sky.middle);
        ReadColor(r, "zenith", sky.zenith);
        ReadColor(r, "clouds", sky.clouds);
    });
}

// [SECTION] Camera

Camera* Camera::main() {
    // The first live camera tagged MainCamera, else the one that has been live longest, else null.
    // A camera that is disabled and enabled again goes to the back of the list.
    auto& cameras = RenderWorldList::Get().cameras;
    for (Camera* c : cameras) {
        if (c->gameObject().CompareTag("MainCamera")) return c;
    }
    return cameras.empty() ? nullptr : cameras.front();
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    // The matrix is rebuilt only when the transform's stamp differs from the one stored with it,
    // so repeated calls for an unmoved camera cost one comparison.
    if (uint64_t stamp = t.poseStamp(); stamp != viewStamp_) {
        view_ = Mat4::ViewFromAxes(t.right(), t.up(), t.forward(), t.position());
        viewStamp_ = stamp;
    }
    return view_;
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    // Compared bit for bit: the same inputs give the same matrix.
    const float inputs[4] = {fieldOfView, aspect, nearClipPlane, farClipPlane};
    // A bitwise test also lets a NaN match itself, where == would rebuild on each call. Only the
    // latest inputs are kept, so calls that alternate between two aspects rebuild every time.
    if (!projectionBuilt_ || std::memcmp(inputs, projectionInputs_, sizeof inputs) != 0) {
        projection_ = Mat4::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
        std::memcpy(projectionInputs_, inputs, sizeof inputs);
        projectionBuilt_ = true;
    }
    return projection_;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, float width, float height) const {
    Vec3 screen;
    WorldToScreenPoints({&world, 1}, {&screen, 1}, width, height);
    return screen;
}

void Camera::WorldToScreenPoints(std::span<const Vec3> world, std::span<Vec3> screen, float width,
                                 float height) const {
    CATWALK_ASSERT(screen.size() == world.size(),
                   "Camera::WorldToScreenPoints: give as many screen points as world points");
    const Mat4 viewMatrix = ViewMatrix();
    // A height of 0 or less falls back to a square aspect instead of dividing by zero.
    const Mat4 proj = ProjectionMatrix(height > 0 ? width / height : 1);
    for (size_t i = 0; i < world.size(); ++i) {
        Vec3 view = viewMatrix.MultiplyPoint(world[i]);
        // The camera looks down -Z in view space, so w is the distance ahead of it, and negative
        // for a point behind.
        float w = -view.z;
        // A point in the camera's own plane has no projection; it gets the screen centre with
        // depth 0 rather than a division by nearly zero.
        if (std::abs(w) < 1e-6f) {
            screen[i] = {width * 0.5f, height * 0.5f, 0};
            continue;
        }
        float ndcX = (proj.m[0] * view.x) / w;
        float ndcY = (proj.m[5] * view.y) / w;
        // Maps -1..1 to pixels: ndcX 0.5 on a width of 800 gives 0.75 * 800 = 600. A point behind
        // the camera still gets an x and y, mirrored through the centre, so check that z is above
        // 0 before using them.
        screen[i] = {(ndcX * 0.5f + 0.5f) * width, (ndcY * 0.5f + 0.5f) * height, w};
    }
}

void Camera::OnEnable() {
    RenderWorldList::AddOnce(RenderWorldList::Get().cameras, this);
}
void Camera::OnDisable() {
    RenderWorldList::Erase(RenderWorldList::Get().cameras, this);
}
Camera::~Camera() {
    RenderWorldList::Erase(RenderWorldList::Get().cameras, this);
}

// [SECTION] Light

Light* Light::main() {
    // The light that has been live longest; when it is disabled the next oldest takes over. Null
    // when there is none.
    auto& lights = RenderWorldList::Get().lights;
    return lights.empty() ? nullptr : lights.front();
}

Sky* Sky::main() {
    auto& skies = RenderWorldList::Get().skies;
    return skies.empty() ? nullptr : skies.front();
}

void Sky::OnEnable() {
    RenderWorldList::AddOnce(RenderWorldList::Get().skies, this);
}
void Sky::OnDisable() {
    RenderWorldList::Erase(RenderWorldList::Get().skies, this);
}
Component* Sky::CopyTo(GameObject& target) const {
    auto* copy = target.AddComponent<Sky>();
    copy->horizon = horizon;
    copy->middle = middle;
    copy->zenith = zenith;
    copy->clouds = clouds;
    return copy;
}
Sky::~Sky() {
    RenderWorldList::Erase(RenderWorldList::Get().skies, this);
}

void Light::OnEnable() {
    RenderWorldList::AddOnce(RenderWorldList::Get().lights, this);
}
void Light::OnDisable() {
    RenderWorldList::Erase(RenderWorldList::Get().lights, this);
}
Light::~Light() {
    RenderWorldList::Erase(RenderWorldList::Get().lights, this);
}

// [SECTION] Settings, world, statistics

void RenderSettings::Reset() {
    ambientLight = {0.45f, 0.42f, 0.5f, 1};
    toonBands = 3;
    toonSoftness = 0.08f;
    rimStrength = 0.25f;
    groundHeight = 0;
    blobShadowOpacity = 0.45f;
    blobShadowColor = {0.16f, 0.1f, 0.22f, 1};
    fogStart = 30;
    fogEnd = 90;
}

// Appends to out without clearing it. The mesh and material pointers are borrowed from the
// renderer, so the list must not outlive them or be kept while renderers change.
void RenderWorld::Collect(std::vector<MeshDraw>& out) {
    const Scene* active = &SceneManager::GetActiveScene();
    const Scene* persistent = &SceneManager::PersistentScene();
    for (MeshRenderer* r : RenderWorldList::Get().renderers) {
        // An empty mesh (a shape whose data left nothing to build) would still cost a draw
        // call and lay a shadow at its origin.
        if (!r->mesh || r->mesh->indices().empty() || !r->material || r->material->invisible)
            continue;
        const Scene* scene = r->gameObject().scene();
        // Scenes are compared by address: only objects in the active or the persistent scene are
        // drawn, though renderers of other scenes may be in the list.
        if (scene != active && scene != persistent) continue;
        out.push_back({r->mesh.get(), r->material.get(), r->transform().localToWorldMatrix(),
                       r->transform().root(), r->castsBlobShadow});
    }
}

void RenderWorld::CollectParticles(std::vector<ParticleDraw>& out) {
    const Scene* active = &SceneManager::GetActiveScene();
    const Scene* persistent = &SceneManager::PersistentScene();
    for (const ParticleSystem* system : ParticleSystem::All()) {
        const Scene* scene = system->gameObject().scene();
        if (scene != active && scene != persistent) continue;
        bool local = system->simulationSpace == SimulationSpace::Local;
        // Local particles follow their system's transform, so their positions are converted here;
        // world-space ones are stored ready to use. Size and colour pass through unchanged in both
        // cases.
        Mat4 toWorld = local ? system->transform().localToWorldMatrix() : Mat4::Identity();
        for (const Particle& p : system->particles()) {
            Vec3 position = local ? toWorld.MultiplyPoint(p.position) : p.position;
            out.push_back({position, p.size, p.color});
        }
    }
}

int RenderWorld::liveRendererCount() {
    // Counts each enabled renderer, including those Collect skips for their scene, mesh or
    // material.
    return static_cast<int>(RenderWorldList::Get().renderers.size());
}

const RenderStats& RenderStats::Last() {
    // A reference to the stored statistics, so its values change at the next Publish; copy it to
    // compare two frames.
    return gLastStats;
}
void RenderStats::Publish(const RenderStats& frame) {
    gLastStats = frame;
}

}  // namespace engine
