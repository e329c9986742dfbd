#include <algorithm>

#include "engine/core/scene.h"
#include "engine/particles/particles.h"
#include "engine/render/render.h"

namespace engine {

// The live renderers, cameras and lights, kept by OnEnable/OnDisable so the renderer never
// walks the whole scene. Renderers swap-remove through their slot; cameras and lights are few
// and keep the order in which they went live.
struct RenderWorldList {
    std::vector<MeshRenderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;

    static RenderWorldList& Get() {
        static RenderWorldList list;
        return list;
    }

    void Add(MeshRenderer* r) {
        if (r->slot_ >= 0) return;
        r->slot_ = static_cast<int>(renderers.size());
        renderers.push_back(r);
    }
    void Remove(MeshRenderer* r) {
        if (r->slot_ < 0) return;
        MeshRenderer* last = renderers.back();
        renderers[r->slot_] = last;
        last->slot_ = r->slot_;
        renderers.pop_back();
        r->slot_ = -1;
    }
    template <class T>
    static void AddOnce(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    template <class T>
    static void Erase(std::vector<T*>& list, T* item) {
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
MeshRenderer::~MeshRenderer() {
    RenderWorldList::Get().Remove(this);
}

// [SECTION] Camera

Camera* Camera::main() {
    auto& cameras = RenderWorldList::Get().cameras;
    for (Camera* c : cameras) {
        if (c->gameObject().CompareTag("MainCamera")) return c;
    }
    return cameras.empty() ? nullptr : cameras.front();
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    return Mat4::ViewFromAxes(t.right(), t.up(), t.forward(), t.position());
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    return Mat4::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, float width, float height) const {
    Vec3 view = ViewMatrix().MultiplyPoint(world);
    Mat4 proj = ProjectionMatrix(height > 0 ? width / height : 1);
    float w = -view.z;
    if (std::abs(w) < 1e-6f) return {width * 0.5f, height * 0.5f, 0};
    float ndcX = (proj.m[0] * view.x) / w;
    float ndcY = (proj.m[5] * view.y) / w;
    return {(ndcX * 0.5f + 0.5f) * width, (ndcY * 0.5f + 0.5f) * height, w};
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
    auto& lights = RenderWorldList::Get().lights;
    return lights.empty() ? nullptr : lights.front();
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

void RenderWorld::Collect(std::vector<MeshDraw>& out) {
    const Scene* active = &SceneManager::GetActiveScene();
    const Scene* persistent = &SceneManager::PersistentScene();
    for (MeshRenderer* r : RenderWorldList::Get().renderers) {
        // An empty mesh (a shape whose data left nothing to build) would still cost a draw
        // call and lay a shadow at its origin.
        if (!r->mesh || r->mesh->indices().empty() || !r->material || r->material->invisible)
            continue;
        const Scene* scene = r->gameObject().scene();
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
        Mat4 toWorld = local ? system->transform().localToWorldMatrix() : Mat4::Identity();
        for (const Particle& p : system->particles()) {
            Vec3 position = local ? toWorld.MultiplyPoint(p.position) : p.position;
            out.push_back({position, p.size, p.color});
        }
    }
}

int RenderWorld::liveRendererCount() {
    return static_cast<int>(RenderWorldList::Get().renderers.size());
}

const RenderStats& RenderStats::Last() {
    return gLastStats;
}
void RenderStats::Publish(const RenderStats& frame) {
    gLastStats = frame;
}

}  // namespace engine
