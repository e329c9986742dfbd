#include "engine/backends/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <unordered_map>

#include "engine/backends/gl_internal.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

// [SECTION] Shaders

// Meshes. What each drawn copy needs (model matrix, colour, emission) is an entry of the frame's
// palette, a float texture of six texels per entry, kPaletteRowEntries entries to a row. A draw
// reads `uParts` entries per instance from `uFirst` on, and each vertex picks its own by aPart:
// a plain mesh has no part attribute (it reads 0, one entry per instance); an object tree's
// merged mesh numbers its vertices by the part they came from, so a whole tree of rigid parts is
// one draw. Normals go through the model matrix with each axis divided by its squared scale,
// which is the inverse transpose for rotation x scale.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aPart;
uniform mat4 uViewProj;
uniform highp sampler2D uPalette;
uniform int uFirst;
uniform int uParts;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
void main() {
    int entry = uFirst + gl_InstanceID * uParts + int(aPart);
    ivec2 at = ivec2(entry % 128 * 6, entry / 128);
    vec4 m0 = texelFetch(uPalette, at, 0);
    vec4 m1 = texelFetch(uPalette, at + ivec2(1, 0), 0);
    vec4 m2 = texelFetch(uPalette, at + ivec2(2, 0), 0);
    vec4 m3 = texelFetch(uPalette, at + ivec2(3, 0), 0);
    mat4 model = mat4(m0, m1, m2, m3);
    vec4 world = model * vec4(aPos, 1.0);
    vec3 scale2 = vec3(dot(m0.xyz, m0.xyz), dot(m1.xyz, m1.xyz), dot(m2.xyz, m2.xyz));
    vNormal = mat3(model) * (aNormal / max(scale2, vec3(1e-8)));
    vWorld = world.xyz;
    vUv = aUv;
    vColor = texelFetch(uPalette, at + ivec2(4, 0), 0);
    vEmission = texelFetch(uPalette, at + ivec2(5, 0), 0).rgb;
    gl_Position = uViewProj * world;
}
)";

// Soft toon light: the directional term is quantised into uBands steps whose edges blend over
// uSoftness, on top of a sky-tinted ambient; a faint rim lifts silhouettes off the background.
const char* kMeshFragment = R"(
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform float uBands;
uniform float uSoftness;
uniform float uRim;
uniform vec3 uFogColor;
uniform vec2 uFog;
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
out vec4 fragColor;

float Toon(float x) {
    if (uBands <= 1.0) return x;
    float f = x * uBands;
    float w = clamp(uSoftness * uBands, 0.001, 1.0);
    return (floor(f) + smoothstep(1.0 - w, 1.0, fract(f))) / uBands;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorld);
    float ndl = dot(n, -uLightDir);
    float diffuse = Toon(clamp(ndl * 0.5 + 0.5, 0.0, 1.0));
    float rim = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 3.0) * uRim;
    vec3 ambient = uAmbient * (0.85 + 0.15 * n.y);
    // Pictures on meshes (faces) are seen a few pixels across: half a mip level sharper keeps
    // their features dark and clear without bringing back shimmer.
    vec4 base = texture(uTex, vUv, -0.5) * vColor;
    vec3 lit = base.rgb * (ambient + uLightColor * (diffuse + rim)) + vEmission;
    float fog = clamp((length(uCameraPos - vWorld) - uFog.x) / max(uFog.y - uFog.x, 0.001),
                      0.0, 1.0);
    fragColor = vec4(mix(lit, uFogColor, fog * fog), base.a);
}
)";

// Blob shadows: a ground quad per shadow, dark in the middle, fading out to its rim.
const char* kShadowVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aDisc;
layout(location = 2) in float aAlpha;
uniform mat4 uViewProj;
out vec2 vLocal;
out float vAlpha;
void main() {
    vLocal = aCorner;
    vAlpha = aAlpha;
    vec3 p = aDisc.xyz + vec3(aCorner.x * aDisc.w, 0.0, aCorner.y * aDisc.w);
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* kShadowFragment = R"(
uniform vec3 uShadowColor;
in vec2 vLocal;
in float vAlpha;
out vec4 fragColor;
void main() {
    float d = length(vLocal);
    fragColor = vec4(uShadowColor, vAlpha * (1.0 - smoothstep(0.3, 1.0, d)));
}
)";

// Particles: one instance per particle (centre, size, colour), spread into a camera-facing
// quad here, each a soft round dot.
const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aCorner * 0.5 + 0.5;
    vColor = aColor;
    vec3 p = aCenterSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * (aCenterSize.w * 0.5);
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vUv * 2.0 - 1.0);
    float a = 1.0 - smoothstep(0.45, 1.0, d);
    fragColor = vec4(vColor.rgb + vec3(0.35) * (1.0 - smoothstep(0.0, 0.45, d)), vColor.a * a);
}
)";

// The sky: one triangle over the whole screen at the far plane, drawn after the opaque pass so
// that only the pixels nothing covers are shaded. Each corner carries its view ray (the camera's
// forward plus its right and up spread by the field of view); the gradient runs by the ray's
// height, and clouds are value noise on a plane high above, thinned towards the horizon where
// they would crowd into streaks.
const char* kSkyVertex = R"(
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
out vec3 vRay;
void main() {
    vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vRay = uForward + uRight * corner.x + uUp * corner.y;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
uniform vec3 uHorizon;
uniform vec3 uMiddle;
uniform vec3 uZenith;
uniform vec4 uClouds;
uniform float uDrift;
in vec3 vRay;
out vec4 fragColor;

float Hash(vec2 p) {
    p = fract(p * vec2(0.1031, 0.1030));
    p += dot(p, p.yx + 33.33);
    return fract((p.x + p.y) * p.x);
}

float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), u.x),
               mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), u.x), u.y);
}

void main() {
    vec3 d = normalize(vRay);
    float e = d.y;
    vec3 sky = mix(uHorizon, uMiddle, smoothstep(0.0, 0.3, e));
    sky = mix(sky, uZenith, smoothstep(0.25, 0.9, e));
    if (uClouds.a > 0.0 && e > 0.015) {
        vec2 p = d.xz / (e + 0.1) * 1.3 + vec2(uDrift, 0.0);
        float n = 0.55 * Noise(p) + 0.3 * Noise(p * 2.1 + 5.2) + 0.15 * Noise(p * 4.3 + 1.7);
        float cover = smoothstep(1.0 - uClouds.a, 1.15 - 0.5 * uClouds.a, n);
        float fade = smoothstep(0.015, 0.25, e);
        sky = mix(sky, uClouds.rgb, cover * fade * 0.9);
    }
    fragColor = vec4(sky, 1.0);
}
)";

// [SECTION] Frame data

constexpr int kEntryFloats = 24;          // a palette entry: model matrix, colour, emission
constexpr int kPaletteRowEntries = 128;   // as the mesh shader reads the palette
constexpr int64_t kMeshIdleFrames = 600;  // GPU copies of meshes unused this long are freed

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    int64_t lastUsed = 0;
    GLenum indexType = GL_UNSIGNED_INT;  // GL_UNSIGNED_SHORT where every index fits
};

// Fills the bound element buffer with `indices`, as 16-bit numbers when every one fits (half the
// memory, in the driver's copy); the type they are drawn with.
GLenum UploadIndices(std::span<const uint32_t> indices) {
    if (std::all_of(indices.begin(), indices.end(), [](uint32_t i) { return i <= 0xFFFF; })) {
        std::vector<uint16_t> narrow(indices.begin(), indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(narrow.size() * sizeof(uint16_t)), narrow.data(),
                     GL_STATIC_DRAW);
        return GL_UNSIGNED_SHORT;
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    return GL_UNSIGNED_INT;
}

// The opaque parts of an object tree that share a texture, as one mesh: their vertices one after
// the other, each with the index of its part. Kept by the list of the parts' mesh ids (meshes
// never change and ids are never reused, so the list says everything about the vertices).
struct MergedMesh {
    GpuMesh gpu;
    std::vector<uint64_t> parts;
};

struct MergedVertex {
    MeshVertex vertex;
    float part;
};

struct ShadowInstance {
    float x, y, z, radius, alpha;
};

// A particle's instance data is its ParticleDraw as it is: centre, size, colour.
static_assert(sizeof(ParticleDraw) == 8 * sizeof(float));

// A draw of this frame with what sorting and shadows need.
struct Prepared {
    const MeshDraw* draw;
    GLuint texture;
    Vec3 boundsMin, boundsMax;  // world space
    float depth;                // distance along the view direction
};

// One instanced draw of a mesh (or of a merged tree): `count` instances of `parts` palette
// entries each, from entry `first`.
struct Group {
    const Mesh* mesh;    // null for a merged tree
    MergedMesh* merged;  // the merged tree, or null
    GLuint texture;
    int first, count;
    int parts = 1;
};

// The opaque parts of one object tree with one texture, `count` of the frame's tree-ordered
// draws from `first`.
struct Tree {
    GLuint texture;
    int first, count;
    MergedMesh* merged = nullptr;
};

// One step of the blended pass, farthest first: a group of transparent meshes, or a run of
// particles (`first`, `count` of the frame's sorted particles).
struct BlendStep {
    bool particles;
    int group;  // index in transparentGroups
    int first, count;
};

// The part of the screen, in normalised device units, that a world box can cover; all of it
// when the box reaches behind the camera.
struct ScreenRect {
    float x0 = -1, y0 = -1, x1 = 1, y1 = 1;
    bool Overlaps(const ScreenRect& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
};

ScreenRect ScreenRectOf(const Mat4& viewProj, Vec3 lo, Vec3 hi) {
    const float* m = viewProj.m;
    ScreenRect r{1e30f, 1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 8; ++i) {
        Vec3 p{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        if (w <= 1e-6f) return {};
        float x = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w;
        float y = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w;
        r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x), std::max(r.y1, y)};
    }
    return r;
}

void WorldBounds(const Mesh& mesh, const Mat4& m, Vec3& lo, Vec3& hi) {
    Vec3 a = mesh.boundsMin(), b = mesh.boundsMax();
    lo = {1e30f, 1e30f, 1e30f};
    hi = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 8; ++i) {
        Vec3 p = m.MultiplyPoint({i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z});
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
}

}  // namespace

// [SECTION] Renderer state

struct GlRenderer::Impl {
    bool ready = false;
    bool holdsGl = false;  // GL objects exist (from the start of Init until Shutdown)
    std::function<void()> present;

    GLuint meshProgram = 0, shadowProgram = 0, particleProgram = 0, skyProgram = 0;
    struct {
        GLint forward, right, up, horizon, middle, zenith, clouds, drift;
    } su{};
    GLuint skyVao = 0;  // no attributes: the sky's corners come from the vertex index
    struct {
        GLint viewProj, tex, lightDir, lightColor, ambient, cameraPos, bands, softness, rim,
            fogColor, fog, palette, first, parts;
    } mu{};
    GLint shadowViewProj = -1, shadowColor = -1, particleViewProj = -1, particleRight = -1,
          particleUp = -1;

    std::unordered_map<uint64_t, GpuMesh> meshes;
    // Merged trees by a hash of their parts' mesh ids (MergedMesh::parts tells a clash apart).
    std::unordered_map<uint64_t, MergedMesh> merges;
    GLuint paletteTexture = 0;
    int paletteRows = 0;  // rows paletteTexture holds; grows, never shrinks
    gl::TextureCache textures;
    gl::UiRenderer ui;

    GLuint shadowVao = 0, quadVbo = 0, shadowVbo = 0;
    GLuint particleVao = 0, particleVbo = 0;
    size_t particleCapacity = 0;  // particles particleVbo holds; grows, never shrinks

    GLuint fbo = 0, colorBuffer = 0, depthBuffer = 0;
    int targetWidth = 0, targetHeight = 0;  // the offscreen target's size
    int width = 0, height = 0;              // the latest frame's
    bool drewFrame = false;
    // Frames go straight to the window's back buffer (a window that has a depth buffer); the
    // offscreen target is then made only when a frame is read back.
    bool direct = false;
    bool frameInTarget = false;  // the offscreen target holds the latest frame
    // Set when a scene has loaded: the next frame frees what it does not draw.
    bool sceneChanged = false;
    int sceneListener = -1;

    RenderStats stats;
    int64_t frame = 0;

    // Reused every frame to spare allocations.
    std::vector<MeshDraw> draws;
    std::vector<Prepared> opaque, transparent;
    std::vector<Group> opaqueGroups, transparentGroups;
    std::vector<Prepared> treeParts;  // opaque draws of merged trees, tree by tree
    std::vector<Tree> trees;
    std::vector<uint64_t> partIds;
    std::vector<float> palette;
    std::vector<ShadowInstance> shadows;
    std::vector<ParticleDraw> particles, sortedParticles;
    struct ParticleKey {
        float depth;
        uint32_t index;
    };
    std::vector<ParticleKey> particleOrder;
    std::vector<BlendStep> blendSteps;
    UIDrawList uiItems;

    Mat4 view, proj, viewProj;
    Vec3 cameraPos, cameraRight, cameraUp, cameraForward;
    Color background;  // the clear colour and far fog's: the camera's, or the sky's horizon

    bool BuildPrograms();
    void EnsureTarget(int w, int h);
    void DrawFrame(GLuint framebuffer);
    void ReleaseTarget();
    GpuMesh& Upload(const Mesh& mesh);
    MergedMesh& Merge(const Tree& tree);
    static void FreeMesh(const GpuMesh& g);
    void GatherTrees();
    void UploadPalette();
    void SetUpCamera();
    void PrepareDraws();
    void DrawGroups(std::span<const Group> list);
    void DrawOpaque();
    void DrawShadows();
    void DrawSky();
    void PrepareParticles();
    void DrawTransparent();
    void DrawUi();
    void EvictIdleMeshes();
    void FreeUndrawnMerges();
    void ReleaseUnused();
};

bool GlRenderer::Impl::BuildPrograms() {
    meshProgram = gl::BuildProgram("mesh", kMeshVertex, kMeshFragment);
    shadowProgram = gl::BuildProgram("blob shadow", kShadowVertex, kShadowFragment);
    particleProgram = gl::BuildProgram("particle", kParticleVertex, kParticleFragment);
    skyProgram = gl::BuildProgram("sky", kSkyVertex, kSkyFragment);
    if (!meshProgram || !shadowProgram || !particleProgram || !skyProgram) return false;
    auto skyUniform = [this](const char* name) { return glGetUniformLocation(skyProgram, name); };
    su = {skyUniform("uForward"), skyUniform("uRight"),  skyUniform("uUp"),
          skyUniform("uHorizon"), skyUniform("uMiddle"), skyUniform("uZenith"),
          skyUniform("uClouds"),  skyUniform("uDrift")};
    auto u = [this](const char* name) { return glGetUniformLocation(meshProgram, name); };
    mu = {u("uViewProj"),  u("uTex"),     u("uLightDir"), u("uLightColor"), u("uAmbient"),
          u("uCameraPos"), u("uBands"),   u("uSoftness"), u("uRim"),        u("uFogColor"),
          u("uFog"),       u("uPalette"), u("uFirst"),    u("uParts")};
    shadowViewProj = glGetUniformLocation(shadowProgram, "uViewProj");
    shadowColor = glGetUniformLocation(shadowProgram, "uShadowColor");
    particleViewProj = glGetUniformLocation(particleProgram, "uViewProj");
    particleRight = glGetUniformLocation(particleProgram, "uRight");
    particleUp = glGetUniformLocation(particleProgram, "uUp");
    return true;
}

void GlRenderer::Impl::EnsureTarget(int w, int h) {
    if (fbo && w == targetWidth && h == targetHeight) return;
    ReleaseTarget();
    targetWidth = w;
    targetHeight = h;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        LogError("Renderer: the ", w, "x", h, " frame buffer is incomplete");
    }
    frameInTarget = false;
}

void GlRenderer::Impl::ReleaseTarget() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (colorBuffer) glDeleteRenderbuffers(1, &colorBuffer);
    if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
    fbo = colorBuffer = depthBuffer = 0;
}

GpuMesh& GlRenderer::Impl::Upload(const Mesh& mesh) {
    auto [it, added] = meshes.try_emplace(mesh.id());
    GpuMesh& g = it->second;
    g.lastUsed = frame;
    if (!added) return g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(MeshVertex)),
                 mesh.vertices().data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    g.indexType = UploadIndices(mesh.indices());
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh.indices().size());
    return g;
}

// The tree's parts one after the other in one buffer, each vertex numbered by its part; only
// the GPU keeps them.
MergedMesh& GlRenderer::Impl::Merge(const Tree& tree) {
    partIds.clear();
    uint64_t hash = 14695981039346656037ull;
    for (int i = tree.first; i < tree.first + tree.count; ++i) {
        uint64_t id = treeParts[i].draw->mesh->id();
        partIds.push_back(id);
        hash = (hash ^ id) * 1099511628211ull;
    }
    MergedMesh& m = merges[hash];
    m.gpu.lastUsed = frame;
    if (m.gpu.vao && m.parts == partIds) return m;
    if (m.gpu.vao) FreeMesh(m.gpu);  // another tree's parts under the same hash
    m.parts = partIds;
    std::vector<MergedVertex> vertices;
    std::vector<uint32_t> indices;
    for (int k = 0; k < tree.count; ++k) {
        const Mesh& mesh = *treeParts[tree.first + k].draw->mesh;
        auto base = static_cast<uint32_t>(vertices.size());
        for (const MeshVertex& v : mesh.vertices())
            vertices.push_back({v, static_cast<float>(k)});
        for (uint32_t i : mesh.indices())
            indices.push_back(base + i);
    }
    GpuMesh& g = m.gpu;
    g = {0, 0, 0, 0, frame};
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MergedVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    const struct {
        GLint size;
        size_t offset;
    } attributes[] = {{3, offsetof(MergedVertex, vertex.position)},
                      {3, offsetof(MergedVertex, vertex.normal)},
                      {2, offsetof(MergedVertex, vertex.uv)},
                      {1, offsetof(MergedVertex, part)}};
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, attributes[a].size, GL_FLOAT, GL_FALSE, sizeof(MergedVertex),
                              reinterpret_cast<void*>(attributes[a].offset));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    g.indexType = UploadIndices(indices);
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(indices.size());
    return m;
}

void GlRenderer::Impl::FreeMesh(const GpuMesh& g) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
}

void GlRenderer::Impl::SetUpCamera() {
    float aspect = height > 0 ? static_cast<float>(width) / height : 1;
    if (const Camera* camera = Camera::main()) {
        view = camera->ViewMatrix();
        proj = camera->ProjectionMatrix(aspect);
        const Transform& t = camera->transform();
        cameraPos = t.position();
        cameraRight = t.right();
        cameraUp = t.up();
        cameraForward = t.forward();
        background = camera->backgroundColor;
    } else {
        // No camera in the scene: look at the origin from behind and above, as an editor would.
        cameraPos = {0, 3, -8};
        Quat rotation = LookRotation(Vec3{0, 1, 0} - cameraPos);
        cameraRight = Rotate(rotation, Vec3::Right());
        cameraUp = Rotate(rotation, Vec3::Up());
        cameraForward = Rotate(rotation, Vec3::Forward());
        view = Mat4::ViewFromAxes(cameraRight, cameraUp, cameraForward, cameraPos);
        proj = Mat4::Perspective(60, aspect, 0.1f, 200);
        background = {0.2f, 0.2f, 0.25f, 1};
    }
    viewProj = proj * view;
    // With a sky, the screen's empty places and far fog take its horizon colour.
    if (const Sky* sky = Sky::main()) background = sky->horizon;
}

void GlRenderer::Impl::PrepareDraws() {
    draws.clear();
    opaque.clear();
    transparent.clear();
    RenderWorld::Collect(draws);
    for (const MeshDraw& d : draws) {
        Prepared p{&d, textures.Get(d.material->texture), {}, {}, 0};
        WorldBounds(*d.mesh, d.localToWorld, p.boundsMin, p.boundsMax);
        p.depth = Dot((p.boundsMin + p.boundsMax) * 0.5f - cameraPos, cameraForward);
        (d.material->transparent ? transparent : opaque).push_back(p);
    }
    GatherTrees();
    // Opaque draws outside the merged trees: grouped by mesh and texture, so each group is one
    // instanced draw.
    std::sort(opaque.begin(), opaque.end(), [](const Prepared& a, const Prepared& b) {
        if (a.draw->mesh->id() != b.draw->mesh->id())
            return a.draw->mesh->id() < b.draw->mesh->id();
        if (a.texture != b.texture) return a.texture < b.texture;
        return a.draw < b.draw;  // in the order they were collected
    });
    // Transparent: farthest first, so nearer surfaces blend over farther ones.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Prepared& a, const Prepared& b) { return a.depth > b.depth; });

    palette.clear();
    opaqueGroups.clear();
    transparentGroups.clear();
    PrepareParticles();
    blendSteps.clear();
    size_t nextParticle = 0;
    // Particles farther than the transparent mesh `p` go before it, as a run of their own.
    auto particlesBefore = [this, &nextParticle](float depth) {
        size_t first = nextParticle;
        while (nextParticle < particleOrder.size() && particleOrder[nextParticle].depth > depth)
            ++nextParticle;
        if (nextParticle == first) return false;
        blendSteps.push_back(
            {true, -1, static_cast<int>(first), static_cast<int>(nextParticle - first)});
        return true;
    };
    auto entries = [this] { return static_cast<int>(palette.size() / kEntryFloats); };
    auto appendEntry = [this](const Prepared& p, bool forceOpaque) {
        const Material& m = *p.draw->material;
        palette.insert(palette.end(), p.draw->localToWorld.m, p.draw->localToWorld.m + 16);
        palette.insert(palette.end(),
                       {m.color.r, m.color.g, m.color.b, forceOpaque ? 1.0f : m.color.a,
                        m.emission.r, m.emission.g, m.emission.b, 0.0f});
    };
    for (const Prepared& p : opaque) {
        appendEntry(p, true);
        if (!opaqueGroups.empty() && opaqueGroups.back().mesh == p.draw->mesh &&
            opaqueGroups.back().texture == p.texture) {
            ++opaqueGroups.back().count;
        } else {
            opaqueGroups.push_back({p.draw->mesh, nullptr, p.texture, entries() - 1, 1});
        }
    }
    // Merged trees: trees of the same parts and texture (two figures dressed alike) are
    // instances of one draw, their entries one tree after the other.
    for (size_t t = 0; t < trees.size(); ++t) {
        Tree& tree = trees[t];
        if (!tree.merged) continue;  // already drawn with an earlier tree like it
        opaqueGroups.push_back({nullptr, tree.merged, tree.texture, entries(), 0, tree.count});
        for (size_t u = t; u < trees.size(); ++u) {
            Tree& other = trees[u];
            if (other.merged != tree.merged || other.texture != tree.texture) continue;
            for (int i = other.first; i < other.first + other.count; ++i)
                appendEntry(treeParts[i], true);
            ++opaqueGroups.back().count;
            if (u != t) other.merged = nullptr;
        }
    }

    // Transparent, farthest first. An instance joins the latest group of its mesh and texture
    // when nothing drawn after that group can cover the same pixels (their screen rectangles do
    // not meet), so the blend is what drawing in order gives; particle runs are never crossed.
    // Groups with one or more members then take their instances in group order.
    struct Pending {
        std::vector<const Prepared*> members;
        ScreenRect rect;  // what the members cover together
    };
    std::vector<Pending> pendingGroups;
    size_t segmentStart = 0;
    for (const Prepared& p : transparent) {
        if (particlesBefore(p.depth)) segmentStart = pendingGroups.size();
        ScreenRect rect = ScreenRectOf(viewProj, p.boundsMin, p.boundsMax);
        Pending* joined = nullptr;
        for (size_t j = pendingGroups.size(); j-- > segmentStart;) {
            Pending& g = pendingGroups[j];
            if (g.members.front()->draw->mesh == p.draw->mesh &&
                g.members.front()->texture == p.texture) {
                joined = &g;
                break;
            }
            if (g.rect.Overlaps(rect)) break;
        }
        if (joined) {
            joined->members.push_back(&p);
            ScreenRect& u = joined->rect;
            u = {std::min(u.x0, rect.x0), std::min(u.y0, rect.y0), std::max(u.x1, rect.x1),
                 std::max(u.y1, rect.y1)};
        } else {
            pendingGroups.push_back({{&p}, rect});
            blendSteps.push_back({false, static_cast<int>(pendingGroups.size()) - 1, 0, 0});
        }
    }
    for (const Pending& g : pendingGroups) {
        int first = entries();
        for (const Prepared* p : g.members)
            appendEntry(*p, false);
        transparentGroups.push_back({g.members.front()->draw->mesh, nullptr,
                                     g.members.front()->texture, first,
                                     static_cast<int>(g.members.size())});
    }
    particlesBefore(-1e30f);  // the nearest particles, in front of every transparent mesh
    UploadPalette();
    stats.meshInstances = static_cast<int>(opaque.size() + treeParts.size() + transparent.size());
}

// The opaque draws of every object tree that has two or more of one texture move from `opaque`
// to `treeParts`, tree by tree in the order they were collected, each tree with its merged mesh.
void GlRenderer::Impl::GatherTrees() {
    treeParts.clear();
    trees.clear();
    std::stable_sort(opaque.begin(), opaque.end(), [](const Prepared& a, const Prepared& b) {
        if (a.draw->root != b.draw->root)
            return std::less<const Transform*>()(a.draw->root, b.draw->root);
        return a.texture < b.texture;
    });
    size_t kept = 0;
    for (size_t i = 0; i < opaque.size();) {
        size_t j = i + 1;
        while (j < opaque.size() && opaque[j].draw->root == opaque[i].draw->root &&
               opaque[j].texture == opaque[i].texture)
            ++j;
        if (j - i >= 2) {
            trees.push_back(
                {opaque[i].texture, static_cast<int>(treeParts.size()), static_cast<int>(j - i)});
            treeParts.insert(treeParts.end(), opaque.begin() + static_cast<ptrdiff_t>(i),
                             opaque.begin() + static_cast<ptrdiff_t>(j));
        } else {
            opaque[kept++] = opaque[i];
        }
        i = j;
    }
    opaque.resize(kept);
    std::sort(trees.begin(), trees.end(), [this](const Tree& a, const Tree& b) {
        return treeParts[a.first].draw < treeParts[b.first].draw;
    });
    for (Tree& tree : trees)
        tree.merged = &Merge(tree);
}

// The frame's palette into its texture on unit 1, where the mesh shader reads it; whole rows,
// the texture grown when it has too few.
void GlRenderer::Impl::UploadPalette() {
    int rows =
        std::max(1, (static_cast<int>(palette.size() / kEntryFloats) + kPaletteRowEntries - 1) /
                        kPaletteRowEntries);
    palette.resize(static_cast<size_t>(rows) * kPaletteRowEntries * kEntryFloats);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, paletteTexture);
    constexpr int kWidth = kPaletteRowEntries * kEntryFloats / 4;
    if (rows > paletteRows) {
        paletteRows = std::max(rows, paletteRows * 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kWidth, paletteRows, 0, GL_RGBA, GL_FLOAT,
                     nullptr);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, rows, GL_RGBA, GL_FLOAT, palette.data());
    glActiveTexture(GL_TEXTURE0);
}

// Software GL sorts every triangle handed to it into screen tiles before it draws any, and holds
// them until then; flushing every few thousand triangles caps that memory (a level's 77,632
// triangles would be binned at once otherwise) and lets the rasteriser draw the first part
// while the next is binned.
constexpr int kTrianglesPerFlush = 8000;

void GlRenderer::Impl::DrawGroups(std::span<const Group> list) {
    int sinceFlush = 0;
    for (const Group& g : list) {
        const GpuMesh& gpu = g.merged ? g.merged->gpu : Upload(*g.mesh);
        glBindVertexArray(gpu.vao);
        glUniform1i(mu.first, g.first);
        glUniform1i(mu.parts, g.parts);
        glBindTexture(GL_TEXTURE_2D, g.texture);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, gpu.indexType, nullptr, g.count);
        const int triangles = gpu.indexCount / 3 * g.count;
        ++stats.drawCalls;
        stats.triangles += triangles;
        sinceFlush += triangles;
        if (sinceFlush >= kTrianglesPerFlush) {
            glFlush();
            sinceFlush = 0;
        }
    }
}

void GlRenderer::Impl::DrawOpaque() {
    Light* light = Light::main();
    Vec3 lightDir = light ? Normalize(light->direction()) : Normalize(Vec3{0.35f, -1, 0.45f});
    Color lc = light ? light->color : Color::White();
    float intensity = light ? light->intensity : 1.0f;
    const Color& ambient = RenderSettings::ambientLight;

    glUseProgram(meshProgram);
    glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, viewProj.m);
    glUniform1i(mu.tex, 0);
    glUniform1i(mu.palette, 1);
    glUniform3f(mu.lightDir, lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(mu.lightColor, lc.r * intensity, lc.g * intensity, lc.b * intensity);
    glUniform3f(mu.ambient, ambient.r, ambient.g, ambient.b);
    glUniform3f(mu.cameraPos, cameraPos.x, cameraPos.y, cameraPos.z);
    glUniform1f(mu.bands, static_cast<float>(std::max(RenderSettings::toonBands, 1)));
    glUniform1f(mu.softness, RenderSettings::toonSoftness);
    glUniform1f(mu.rim, RenderSettings::rimStrength);
    glUniform3f(mu.fogColor, background.r, background.g, background.b);
    glUniform2f(mu.fog, RenderSettings::fogStart, RenderSettings::fogEnd);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Triangles wind with cross(b - a, c - a) outwards, which the camera's mapping of a
    // left-handed world (x right, y up, z forward) shows clockwise.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    DrawGroups(opaqueGroups);
}

void GlRenderer::Impl::DrawSky() {
    const Sky* sky = Sky::main();
    if (!sky) return;
    // The corners' rays: the frustum's edges at unit distance ahead.
    float aspect = height > 0 ? static_cast<float>(width) / height : 1;
    float up = proj.m[5] != 0 ? 1 / proj.m[5] : 1;
    float right = up * aspect;
    glUseProgram(skyProgram);
    glUniform3f(su.forward, cameraForward.x, cameraForward.y, cameraForward.z);
    glUniform3f(su.right, cameraRight.x * right, cameraRight.y * right, cameraRight.z * right);
    glUniform3f(su.up, cameraUp.x * up, cameraUp.y * up, cameraUp.z * up);
    glUniform3f(su.horizon, sky->horizon.r, sky->horizon.g, sky->horizon.b);
    glUniform3f(su.middle, sky->middle.r, sky->middle.g, sky->middle.b);
    glUniform3f(su.zenith, sky->zenith.r, sky->zenith.g, sky->zenith.b);
    glUniform4f(su.clouds, sky->clouds.r, sky->clouds.g, sky->clouds.b,
                std::clamp(sky->clouds.a, 0.0f, 1.0f));
    // The clouds drift slowly on the scaled clock, wrapped so the noise keeps its precision.
    glUniform1f(su.drift, static_cast<float>(std::fmod(Time::time * 0.01, 1000.0)));
    // At the far plane, where the clear left depth 1: only what nothing covers.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glBindVertexArray(0);
    glDepthFunc(GL_LESS);
}

void GlRenderer::Impl::DrawShadows() {
    // One disc per object tree: every flagged renderer under the same root widens that root's
    // disc, so a character of many parts casts one shadow, not a pile of overlapping ones.
    struct Footprint {
        Vec3 lo, hi;
    };
    std::unordered_map<const Transform*, Footprint> roots;
    auto add = [&roots](const std::vector<Prepared>& list) {
        for (const Prepared& p : list) {
            if (!p.draw->castsBlobShadow) continue;
            const Transform* root = p.draw->root;
            auto [it, added] = roots.try_emplace(root, Footprint{p.boundsMin, p.boundsMax});
            if (!added) {
                Footprint& f = it->second;
                f.lo = {std::min(f.lo.x, p.boundsMin.x), std::min(f.lo.y, p.boundsMin.y),
                        std::min(f.lo.z, p.boundsMin.z)};
                f.hi = {std::max(f.hi.x, p.boundsMax.x), std::max(f.hi.y, p.boundsMax.y),
                        std::max(f.hi.z, p.boundsMax.z)};
            }
        }
    };
    add(opaque);
    add(treeParts);
    add(transparent);
    shadows.clear();
    float ground = RenderSettings::groundHeight;
    for (const auto& [root, f] : roots) {
        float radius = 0.5f * std::max(f.hi.x - f.lo.x, f.hi.z - f.lo.z) * 1.2f;
        float height = std::max(0.0f, f.lo.y - ground);
        // Fades out as the object rises; gone at four radii above the ground.
        float alpha = RenderSettings::blobShadowOpacity * (1 - Clamp01(height / (4 * radius)));
        if (alpha <= 0.001f || radius <= 0) continue;
        shadows.push_back(
            {(f.lo.x + f.hi.x) * 0.5f, ground + 0.005f, (f.lo.z + f.hi.z) * 0.5f, radius, alpha});
    }
    // Stable order: the map's order is arbitrary, and overlapping discs blend in draw order.
    std::sort(shadows.begin(), shadows.end(), [](const ShadowInstance& a, const ShadowInstance& b) {
        return a.x != b.x ? a.x < b.x : a.z < b.z;
    });
    stats.blobShadows = static_cast<int>(shadows.size());
    if (shadows.empty()) return;

    glUseProgram(shadowProgram);
    glUniformMatrix4fv(shadowViewProj, 1, GL_FALSE, viewProj.m);
    const Color& c = RenderSettings::blobShadowColor;
    glUniform3f(shadowColor, c.r, c.g, c.b);
    glBindVertexArray(shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, shadowVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadows.size() * sizeof(ShadowInstance)),
                 shadows.data(), GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(shadows.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++stats.drawCalls;
    glBindVertexArray(0);
}

// The frame's particles sorted farthest first by their distance along the view, written in
// that order in one pass into the persistent instance buffer (grown when it is too small).
void GlRenderer::Impl::PrepareParticles() {
    particles.clear();
    RenderWorld::CollectParticles(particles);
    stats.particles = static_cast<int>(particles.size());
    particleOrder.resize(particles.size());
    for (size_t i = 0; i < particles.size(); ++i) {
        particleOrder[i] = {Dot(particles[i].position - cameraPos, cameraForward),
                            static_cast<uint32_t>(i)};
    }
    std::stable_sort(particleOrder.begin(), particleOrder.end(),
                     [](const ParticleKey& a, const ParticleKey& b) { return a.depth > b.depth; });
    sortedParticles.resize(particles.size());
    for (size_t i = 0; i < particleOrder.size(); ++i)
        sortedParticles[i] = particles[particleOrder[i].index];
    if (sortedParticles.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    if (sortedParticles.size() > particleCapacity) {
        particleCapacity = std::max(sortedParticles.size(), particleCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(particleCapacity * sizeof(ParticleDraw)), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(sortedParticles.size() * sizeof(ParticleDraw)),
                    sortedParticles.data());
}

// Transparent meshes and particles in one order, farthest first, so each blends over what lies
// behind it whichever kind that is. Neighbouring meshes of one mesh and texture share a draw;
// neighbouring particles share one.
void GlRenderer::Impl::DrawTransparent() {
    if (blendSteps.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUseProgram(particleProgram);
    glUniformMatrix4fv(particleViewProj, 1, GL_FALSE, viewProj.m);
    glUniform3f(particleRight, cameraRight.x, cameraRight.y, cameraRight.z);
    glUniform3f(particleUp, cameraUp.x, cameraUp.y, cameraUp.z);
    bool particleState = false;
    for (const BlendStep& step : blendSteps) {
        if (step.particles) {
            if (!particleState) {
                glUseProgram(particleProgram);
                glDisable(GL_CULL_FACE);
                glBindVertexArray(particleVao);
                particleState = true;
            }
            glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
            size_t base = static_cast<size_t>(step.first) * sizeof(ParticleDraw);
            glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleDraw),
                                  reinterpret_cast<void*>(base));
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleDraw),
                                  reinterpret_cast<void*>(base + offsetof(ParticleDraw, color)));
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, step.count);
            ++stats.drawCalls;
        } else {
            if (particleState || &step == &blendSteps.front()) {
                glUseProgram(meshProgram);
                glEnable(GL_CULL_FACE);
                particleState = false;
            }
            DrawGroups(std::span<const Group>(&transparentGroups[step.group], 1));
        }
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void GlRenderer::Impl::DrawUi() {
    uiItems.clear();
    for (Canvas* canvas : Canvas::All())
        canvas->BuildDrawList(uiItems);
    ui.Draw(uiItems, width, height, stats);
}

void GlRenderer::Impl::EvictIdleMeshes() {
    // Meshes die with their last holder, but their ids are never reused, so an idle GPU copy
    // is either gone for good or cheap to upload again.
    if (frame % 60 != 0) return;
    std::erase_if(meshes, [this](const auto& entry) {
        if (frame - entry.second.lastUsed < kMeshIdleFrames) return false;
        FreeMesh(entry.second);
        return true;
    });
}

// A merge the frame did not draw is freed at once: a tree whose parts changed (an outfit tried
// on, a part hidden) has its new merge, and the old one's memory is there for the next.
void GlRenderer::Impl::FreeUndrawnMerges() {
    std::erase_if(merges, [this](const auto& entry) {
        if (entry.second.gpu.lastUsed == frame) return false;
        FreeMesh(entry.second.gpu);
        return true;
    });
}

// What the first frame of a new scene did not draw belonged to the scene that went (or to no
// scene): its meshes, material textures and UI pictures are freed now rather than left to idle.
void GlRenderer::Impl::ReleaseUnused() {
    std::erase_if(meshes, [this](const auto& entry) {
        if (entry.second.lastUsed == frame) return false;
        FreeMesh(entry.second);
        return true;
    });
    textures.ReleaseUnused();
    ui.ReleaseUnused();
}

// [SECTION] Public interface

Color FrameImage::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void SetFontDirectory(std::string directory) {
    gl::FontLibrary::SetDefaultDirectory(std::move(directory));
}

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() {
    Shutdown();
}

bool GlRenderer::Init(std::function<void()> present) {
    Impl& s = *impl_;
    if (s.ready) return true;
    s.present = std::move(present);
    s.holdsGl = true;
    if (s.present) {
        // Straight to the back buffer when the window has depth; else through the target.
        GLint type = GL_NONE, depthBits = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        if (type != GL_NONE) {
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                                  GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
        }
        s.direct = depthBits > 0;
        Log("Renderer: frames go ",
            s.direct ? "straight to the window" : "through an offscreen target");
    }
    if (!s.BuildPrograms() || !s.ui.Init()) {
        Shutdown();
        return false;
    }
    s.textures.Init();
    glGenVertexArrays(1, &s.skyVao);
    // The palette: float texels read one by one, never filtered. Plain meshes have no part
    // attribute and read its current value, 0.
    glGenTextures(1, &s.paletteTexture);
    glBindTexture(GL_TEXTURE_2D, s.paletteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glVertexAttrib1f(3, 0);
    s.sceneListener = SceneManager::sceneLoaded.Add([&s](Scene&) { s.sceneChanged = true; });

    // Blob shadows: a unit quad strip plus one disc per instance.
    static const float kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &s.shadowVao);
    glGenBuffers(1, &s.quadVbo);
    glGenBuffers(1, &s.shadowVbo);
    glBindVertexArray(s.shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, s.shadowVbo);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowInstance), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(ShadowInstance),
                          reinterpret_cast<void*>(offsetof(ShadowInstance, alpha)));
    glVertexAttribDivisor(2, 1);

    // Particles: the same unit quad strip, spread per instance; the instance attributes are
    // pointed at each run's place in the buffer when it is drawn.
    glGenVertexArrays(1, &s.particleVao);
    glGenBuffers(1, &s.particleVbo);
    glBindVertexArray(s.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.quadVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, s.particleVbo);
    for (GLuint a : {1u, 2u}) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    s.ready = true;
    return true;
}

void GlRenderer::Shutdown() {
    Impl& s = *impl_;
    if (!s.holdsGl) return;
    for (auto& [id, g] : s.meshes)
        s.FreeMesh(g);
    s.meshes.clear();
    for (auto& [hash, m] : s.merges)
        s.FreeMesh(m.gpu);
    s.merges.clear();
    if (s.paletteTexture) glDeleteTextures(1, &s.paletteTexture);
    s.paletteTexture = 0;
    s.paletteRows = 0;
    s.ui.Shutdown();
    s.textures.Shutdown();
    s.ReleaseTarget();
    GLuint buffers[] = {s.quadVbo, s.shadowVbo, s.particleVbo};
    glDeleteBuffers(3, buffers);
    GLuint arrays[] = {s.shadowVao, s.particleVao, s.skyVao};
    glDeleteVertexArrays(3, arrays);
    for (GLuint p : {s.meshProgram, s.shadowProgram, s.particleProgram, s.skyProgram}) {
        if (p) glDeleteProgram(p);
    }
    s.quadVbo = s.shadowVbo = s.particleVbo = s.shadowVao = s.particleVao = s.skyVao = 0;
    s.particleCapacity = 0;
    s.meshProgram = s.shadowProgram = s.particleProgram = s.skyProgram = 0;
    s.ready = false;
    s.holdsGl = false;
    s.drewFrame = false;
    s.direct = false;
    if (s.sceneListener >= 0) SceneManager::sceneLoaded.Remove(s.sceneListener);
    s.sceneListener = -1;
    s.sceneChanged = false;
}

// The whole frame, of width x height, into `framebuffer`.
void GlRenderer::Impl::DrawFrame(GLuint framebuffer) {
    stats = {};
    textures.BeginFrame(frame);
    SetUpCamera();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(background.r, background.g, background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    PrepareDraws();
    DrawOpaque();
    DrawSky();
    DrawShadows();
    DrawTransparent();
    DrawUi();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::RenderFrame() {
    Impl& s = *impl_;
    if (!s.ready) return;
    ++s.frame;
    s.width = std::max(1, Screen::width);
    s.height = std::max(1, Screen::height);
    if (s.direct) {
        s.DrawFrame(0);
        s.frameInTarget = false;
    } else {
        s.EnsureTarget(s.width, s.height);
        s.DrawFrame(s.fbo);
        s.frameInTarget = true;
        if (s.present) {
            // The finished frame goes to the window; the offscreen copy stays for read-back.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
    s.drewFrame = true;
    if (s.sceneChanged) {
        s.ReleaseUnused();
        s.sceneChanged = false;
    }
    s.EvictIdleMeshes();
    s.FreeUndrawnMerges();
    s.stats.gpuMeshes = static_cast<int>(s.meshes.size() + s.merges.size());
    s.stats.gpuTextures = s.textures.count() + s.ui.textureCount();
    RenderStats::Publish(s.stats);
    // The frame's commands go to the GL before the swap: a swap that shows nothing (the
    // offscreen driver's) would otherwise leave them queued under the next frame's.
    glFlush();
    if (s.present) s.present();
}

void GlRenderer::Finish() const {
    if (impl_->ready) glFinish();
}

const RenderStats& GlRenderer::stats() const {
    return impl_->stats;
}

FrameImage GlRenderer::ReadFrame() const {
    Impl& s = *impl_;
    FrameImage image;
    if (!s.drewFrame) return image;
    if (!s.frameInTarget) {
        // The latest frame went to the window and was presented: draw the same moment again
        // offscreen, where it can be read.
        s.EnsureTarget(s.width, s.height);
        s.DrawFrame(s.fbo);
        s.frameInTarget = true;
    }
    image.width = s.width;
    image.height = s.height;
    image.rgba.resize(static_cast<size_t>(s.width) * s.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (s.direct) {
        // A window's frames go to the window: the target was made for this read-back only and
        // goes with it (4 MB at 540 x 960); another read draws the moment again.
        s.ReleaseTarget();
        s.frameInTarget = false;
    }
    // GL rows run bottom up: turned over in place, no second copy of the frame.
    auto row = static_cast<ptrdiff_t>(s.width) * 4;
    for (int y = 0; y < s.height / 2; ++y) {
        std::swap_ranges(image.rgba.begin() + y * row, image.rgba.begin() + (y + 1) * row,
                         image.rgba.begin() + (s.height - 1 - y) * row);
    }
    return image;
}

bool GlRenderer::Screenshot(const std::string& path) const {
    FrameImage frame = ReadFrame();
    if (frame.rgba.empty()) {
        LogError("Screenshot '", path, "': no frame has been drawn yet");
        return false;
    }
    std::string png = gl::EncodePng({frame.width, frame.height, std::move(frame.rgba)});
    if (png.empty()) {
        LogError("Screenshot '", path, "': the image could not be encoded");
        return false;
    }
    if (!WriteFileAtomic(path, png)) return false;  // logged by WriteFileAtomic
    Log("Screenshot written to ", path);
    return true;
}

}  // namespace engine
