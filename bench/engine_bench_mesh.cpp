// The cost of building the meshes clothes are made of, each built afresh per iteration (nobody
// holds the last one, so the cache forgets it): a lathe skirt, a bevelled star, a hair strand,
// a glTF file read from memory; and what asking again costs while one is held.
#include <benchmark/benchmark.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/render.h"

using namespace engine;

namespace {

void ReportMesh(benchmark::State& state, const Mesh& mesh) {
    state.counters["vertices"] = static_cast<double>(mesh.vertices().size());
    state.counters["triangles"] = static_cast<double>(mesh.indices().size() / 3);
}

// A dress skirt of eight profile points, revolved in `segments` steps.
const std::vector<Vec2> kSkirt = {{0.14f, 0.5f},   {0.16f, 0.4f},   {0.2f, 0.25f}, {0.28f, 0.05f},
                                  {0.36f, -0.15f}, {0.44f, -0.35f}, {0.5f, -0.5f}, {0.52f, -0.55f}};

void BM_LatheSkirt(benchmark::State& state) {
    int segments = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto mesh = Mesh::Lathe(kSkirt, segments);
        benchmark::DoNotOptimize(mesh.get());
    }
    ReportMesh(state, *Mesh::Lathe(kSkirt, segments));
}
BENCHMARK(BM_LatheSkirt)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

// A crown's star of `points` tips, its rim rounded in four steps (0 = no bevel).
std::vector<Vec2> StarOutline(int points) {
    std::vector<Vec2> out;
    for (int i = 0; i < 2 * points; ++i) {
        float a = kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(points);
        float r = i % 2 ? 0.4f : 1.0f;
        out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

void BM_ExtrudeStar(benchmark::State& state) {
    std::vector<Vec2> star = StarOutline(static_cast<int>(state.range(0)));
    float bevel = state.range(1) ? 0.02f : 0;
    for (auto _ : state) {
        auto mesh = Mesh::Extrude(star, 0.1f, bevel, 4);
        benchmark::DoNotOptimize(mesh.get());
    }
    ReportMesh(state, *Mesh::Extrude(star, 0.1f, bevel, 4));
}
BENCHMARK(BM_ExtrudeStar)->Args({5, 0})->Args({5, 1})->Args({64, 1})->Unit(benchmark::kMicrosecond);

// A hair strand through ten points, tapering to a tip.
void BM_TubeStrand(benchmark::State& state) {
    std::vector<Vec3> path;
    for (int i = 0; i < 10; ++i) {
        float t = static_cast<float>(i) / 9;
        path.push_back({0.1f * std::sin(6 * t), -t, 0.05f * std::cos(4 * t)});
    }
    for (auto _ : state) {
        auto mesh = Mesh::TubeTapered(path, 0.012f, 0, 12, 8);
        benchmark::DoNotOptimize(mesh.get());
    }
    ReportMesh(state, *Mesh::TubeTapered(path, 0.012f, 0, 12, 8));
}
BENCHMARK(BM_TubeStrand)->Unit(benchmark::kMicrosecond);

// A .glb holding `mesh` (positions, normals, uvs and int indices), as an exporter would write it.
std::string ToGlb(const Mesh& mesh) {
    std::string bin;
    auto put = [&bin](const void* data, size_t bytes) {
        size_t at = bin.size();
        bin.append(reinterpret_cast<const char*>(data), bytes);
        bin.resize((bin.size() + 3) / 4 * 4, '\0');
        return at;
    };
    std::vector<float> positions, normals, uvs;
    for (const MeshVertex& v : mesh.vertices()) {
        positions.insert(positions.end(), {v.position.x, v.position.y, v.position.z});
        normals.insert(normals.end(), {v.normal.x, v.normal.y, v.normal.z});
        uvs.insert(uvs.end(), {v.uv.x, v.uv.y});
    }
    size_t count = mesh.vertices().size();
    nlohmann::json views = nlohmann::json::array();
    auto view = [&](const void* data, size_t bytes) {
        views.push_back({{"buffer", 0}, {"byteOffset", put(data, bytes)}, {"byteLength", bytes}});
        return views.size() - 1;
    };
    size_t p = view(positions.data(), positions.size() * 4);
    size_t n = view(normals.data(), normals.size() * 4);
    size_t t = view(uvs.data(), uvs.size() * 4);
    size_t i = view(mesh.indices().data(), mesh.indices().size() * 4);
    nlohmann::json doc = {
        {"asset", {{"version", "2.0"}}},
        {"buffers", {{{"byteLength", bin.size()}}}},
        {"bufferViews", views},
        {"accessors",
         {{{"bufferView", p}, {"componentType", 5126}, {"count", count}, {"type", "VEC3"}},
          {{"bufferView", n}, {"componentType", 5126}, {"count", count}, {"type", "VEC3"}},
          {{"bufferView", t}, {"componentType", 5126}, {"count", count}, {"type", "VEC2"}},
          {{"bufferView", i},
           {"componentType", 5125},
           {"count", mesh.indices().size()},
           {"type", "SCALAR"}}}},
        {"meshes",
         {{{"primitives",
            {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}},
              {"indices", 3}}}}}}},
        {"nodes", {{{"mesh", 0}}}},
        {"scenes", {{{"nodes", {0}}}}},
        {"scene", 0}};
    std::string json = doc.dump();
    json.resize((json.size() + 3) / 4 * 4, ' ');
    auto u32 = [](std::string& out, uint32_t v) { out.append(reinterpret_cast<char*>(&v), 4); };
    std::string glb = "glTF";
    u32(glb, 2);
    u32(glb, static_cast<uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
    u32(glb, static_cast<uint32_t>(json.size()));
    u32(glb, 0x4E4F534A);
    glb += json;
    u32(glb, static_cast<uint32_t>(bin.size()));
    u32(glb, 0x004E4942);
    return glb + bin;
}

// A skirt of `segments` steps written as a .glb, read back from memory.
void BM_GltfFromMemory(benchmark::State& state) {
    std::string glb = ToGlb(*Mesh::Lathe(kSkirt, static_cast<int>(state.range(0))));
    std::string error;
    if (!Mesh::FromGltf(glb, "bench/skirt.glb", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        auto mesh = Mesh::FromGltf(glb, "bench/skirt.glb", error);
        benchmark::DoNotOptimize(mesh.get());
    }
    ReportMesh(state, *Mesh::FromGltf(glb, "bench/skirt.glb", error));
    state.counters["bytes"] = static_cast<double>(glb.size());
}
BENCHMARK(BM_GltfFromMemory)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);

// Asking again while the mesh is held: the cache's key is built from every point.
void BM_MeshCacheHit(benchmark::State& state) {
    auto sphere = Mesh::Sphere(0.3f);
    auto skirt = Mesh::Lathe(kSkirt, 48);
    bool lathe = state.range(0) != 0;
    for (auto _ : state) {
        auto mesh = lathe ? Mesh::Lathe(kSkirt, 48) : Mesh::Sphere(0.3f);
        benchmark::DoNotOptimize(mesh.get());
    }
    state.SetLabel(lathe ? "lathe of 8 points" : "sphere");
}
BENCHMARK(BM_MeshCacheHit)->Arg(0)->Arg(1);

}  // namespace
