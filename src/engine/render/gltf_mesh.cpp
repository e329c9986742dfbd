// Static meshes from glTF 2.0 files, read through tinygltf. Its implementation is compiled here
// and nowhere else. Pictures are never decoded (a mesh needs none) and no file is read except
// buffers inside the model's own folder, through the engine's bounded reads.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <numeric>
#include <set>

#include "engine/core/json_read.h"
#include "engine/core/str.h"
#include "engine/platform/platform.h"
#include "engine/render/mesh_internal.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// Far above any garment or prop (a detailed character is some tens of thousands), and small
// enough that a file instancing one mesh many times cannot take the memory.
constexpr size_t kMaxGltfVertices = size_t(1) << 21;
constexpr int kMaxNodeDepth = 64;

// [SECTION] Files beside the model

// What the buffer reads may touch: files inside `folder` (the model's folder, symbolic links
// resolved). `refusal` keeps why a file was refused, which says more than tinygltf's
// "file not found".
struct BufferFiles {
    std::string base;  // the folder as the model's path spells it
    fs::path folder;   // the same, resolved
    std::string refusal;
};

bool IsInside(const fs::path& target, const fs::path& root) {
    auto [r, t] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    return r == root.end();
}

// tinygltf looks for a buffer in the model's folder and then in the working directory; only
// the first is ours to give.
bool BufferFileExists(const std::string& path, void* user) {
    auto& files = *static_cast<BufferFiles*>(user);
    if (path.compare(0, files.base.size(), files.base) != 0) return false;
    std::error_code ec;
    fs::path target = fs::weakly_canonical(path, ec);
    if (ec || !IsInside(target, files.folder)) {
        files.refusal = Str("the buffer file \"", path.substr(files.base.size()),
                            "\" lies outside the model's folder");
        return false;
    }
    return FileExists(target.string());
}

std::string SamePath(const std::string& path, void*) {
    return path;
}

bool ReadBufferFile(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                    void* user) {
    if (!BufferFileExists(path, user)) return false;
    std::string why;
    auto bytes = ReadFile(path, kMaxMeshFileBytes, &why);
    if (!bytes) {
        auto& files = *static_cast<BufferFiles*>(user);
        files.refusal = Str("the buffer file \"", path.substr(files.base.size()), "\" ", why);
        if (err) *err = why;
        return false;
    }
    out->assign(bytes->begin(), bytes->end());
    return true;
}

bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "meshes are never written";
    return false;
}

bool SkipPicture(tinygltf::Image*, const int, std::string*, std::string*, int, int,
                 const unsigned char*, int, void*) {
    return true;
}

// [SECTION] Binary container

uint32_t U32(std::string_view b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The JSON chunk of a .glb, after checking that every chunk lies inside the file (tinygltf's
// own check lets the binary chunk end 8 bytes past it). Empty with `error` when not.
std::string_view GlbJson(std::string_view b, std::string& error) {
    if (b.size() < 20) {
        error = "the .glb file is shorter than its header";
        return {};
    }
    uint64_t length = U32(b, 8), jsonLength = U32(b, 12);
    uint64_t jsonEnd = 20 + jsonLength;
    if (length > b.size() || jsonLength == 0 || jsonEnd > length || U32(b, 16) != 0x4E4F534A) {
        error = "the .glb file's header or JSON chunk is damaged";
        return {};
    }
    if (jsonEnd + 8 <= length && jsonEnd + 8 + U32(b, jsonEnd) > length) {
        error = "the .glb file's binary chunk runs past its end";
        return {};
    }
    return b.substr(20, jsonLength);
}

// [SECTION] Accessors

// Where the elements of an accessor lie in its buffer, after checking that all of them do.
struct Elements {
    const tinygltf::Accessor* accessor = nullptr;
    const unsigned char* start = nullptr;
    size_t stride = 0;
    int componentSize = 0;
};

// The elements of accessor `index`, which must hold `type` (a TINYGLTF_TYPE_) of `width`
// components. False with `error` when it does not, or when it reaches past its buffer.
bool Locate(const tinygltf::Model& model, int index, int type, int width, Elements& out,
            std::string& error) {
    auto fail = [&](const char* why) {
        error = Str("accessor ", index, " ", why);
        return false;
    };
    if (index < 0 || static_cast<size_t>(index) >= model.accessors.size())
        return fail("does not exist");
    const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(index)];
    if (a.sparse.isSparse) return fail("is sparse, which is not read");
    if (a.type != type) return fail("has the wrong element type");
    int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    if (size <= 0) return fail("has an unknown component type");
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= model.bufferViews.size())
        return fail("has no buffer view");
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size())
        return fail("has no buffer");
    const std::vector<unsigned char>& data = model.buffers[static_cast<size_t>(view.buffer)].data;
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
        return fail("has a buffer view that runs past its buffer");
    uint64_t element = static_cast<uint64_t>(size) * static_cast<uint64_t>(width);
    uint64_t stride = view.byteStride ? view.byteStride : element;
    if (stride < element) return fail("has a stride shorter than its elements");
    if (a.count > 3 * kMaxGltfVertices) return fail("has too many elements");
    if (a.count > 0 && a.byteOffset + stride * (a.count - 1) + element > view.byteLength)
        return fail("runs past its buffer view");
    out = {&a, data.data() + view.byteOffset + a.byteOffset, static_cast<size_t>(stride), size};
    return true;
}

// Accessor `index` as floats, `width` per element: normalised integers scaled to 0..1 or -1..1,
// other integers as they are (quantised positions). False with `error` as Locate, or when a
// value is not finite.
bool ReadFloats(const tinygltf::Model& model, int index, int type, int width,
                std::vector<float>& out, std::string& error) {
    Elements e;
    if (!Locate(model, index, type, width, e, error)) return false;
    const tinygltf::Accessor& a = *e.accessor;
    bool unit = a.normalized;
    out.resize(a.count * static_cast<size_t>(width));
    for (size_t i = 0; i < a.count; ++i) {
        for (int c = 0; c < width; ++c) {
            const unsigned char* p =
                e.start + i * e.stride + static_cast<size_t>(c * e.componentSize);
            float v = 0;
            if (a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
                std::memcpy(&v, p, 4);
            } else if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
                v = unit ? p[0] / 255.0f : p[0];
            } else if (a.componentType == TINYGLTF_COMPONENT_TYPE_BYTE) {
                auto s = static_cast<int8_t>(p[0]);
                v = unit ? std::max(s / 127.0f, -1.0f) : s;
            } else if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
                uint16_t u;
                std::memcpy(&u, p, 2);
                v = unit ? u / 65535.0f : u;
            } else if (a.componentType == TINYGLTF_COMPONENT_TYPE_SHORT) {
                int16_t s;
                std::memcpy(&s, p, 2);
                v = unit ? std::max(s / 32767.0f, -1.0f) : s;
            } else {
                error = Str("accessor ", index, " has a component type vertices cannot use");
                return false;
            }
            if (!std::isfinite(v)) {
                error = Str("accessor ", index, " holds a number that is not finite");
                return false;
            }
            out[i * static_cast<size_t>(width) + static_cast<size_t>(c)] = v;
        }
    }
    return true;
}

// An index accessor (unsigned bytes, shorts or ints), each index checked against
// `vertexCount`.
bool ReadIndices(const tinygltf::Model& model, int index, size_t vertexCount,
                 std::vector<uint32_t>& out, std::string& error) {
    Elements e;
    if (!Locate(model, index, TINYGLTF_TYPE_SCALAR, 1, e, error)) return false;
    int type = e.accessor->componentType;
    if (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
        error = Str("accessor ", index, " has indices that are not unsigned integers");
        return false;
    }
    out.resize(e.accessor->count);
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char* p = e.start + i * e.stride;
        uint32_t v = p[0];
        if (e.componentSize == 2) {
            uint16_t u;
            std::memcpy(&u, p, 2);
            v = u;
        } else if (e.componentSize == 4) {
            std::memcpy(&v, p, 4);
        }
        if (v >= vertexCount) {
            error = Str("accessor ", index, " names vertex ", v, " of ", vertexCount);
            return false;
        }
        out[i] = v;
    }
    return true;
}

// [SECTION] Nodes

// A node's local transform: its matrix, or its translation, rotation and scale.
bool LocalMatrix(const tinygltf::Node& node, Mat4& out) {
    auto finite = [](const std::vector<double>& v) {
        return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
    };
    if (!finite(node.matrix) || !finite(node.translation) || !finite(node.rotation) ||
        !finite(node.scale))
        return false;
    if (node.matrix.size() == 16) {
        for (int i = 0; i < 16; ++i)
            out.m[i] = static_cast<float>(node.matrix[static_cast<size_t>(i)]);
        return true;
    }
    auto at = [](const std::vector<double>& v, size_t i, float fallback) {
        return i < v.size() ? static_cast<float>(v[i]) : fallback;
    };
    Vec3 t{at(node.translation, 0, 0), at(node.translation, 1, 0), at(node.translation, 2, 0)};
    Quat r = Normalize(Quat{at(node.rotation, 0, 0), at(node.rotation, 1, 0),
                            at(node.rotation, 2, 0), at(node.rotation, 3, 1)});
    Vec3 s{at(node.scale, 0, 1), at(node.scale, 1, 1), at(node.scale, 2, 1)};
    out = Mat4::TRS(t, r, s);
    return true;
}

// Appends the world transform of every node under `index` that draws mesh `mesh`.
bool FindInstances(const tinygltf::Model& model, int index, const Mat4& parent, int mesh, int depth,
                   std::set<int>& seen, std::vector<Mat4>& out, std::string& error) {
    if (index < 0 || static_cast<size_t>(index) >= model.nodes.size()) {
        error = Str("the scene names node ", index, ", which does not exist");
        return false;
    }
    // A node has one parent in a valid file; a loop or a shared child is refused, not walked.
    if (depth > kMaxNodeDepth || !seen.insert(index).second) {
        error = "the nodes do not form a tree";
        return false;
    }
    const tinygltf::Node& node = model.nodes[static_cast<size_t>(index)];
    Mat4 local;
    if (!LocalMatrix(node, local)) {
        error = Str("node ", index, " has a transform that is not finite");
        return false;
    }
    Mat4 world = parent * local;
    if (node.mesh == mesh) out.push_back(world);
    for (int child : node.children) {
        if (!FindInstances(model, child, world, mesh, depth + 1, seen, out, error)) return false;
    }
    return true;
}

// [SECTION] Primitives

float Determinant3(const Mat4& m) {
    const float* a = m.m;
    return a[0] * (a[5] * a[10] - a[9] * a[6]) - a[4] * (a[1] * a[10] - a[9] * a[2]) +
           a[8] * (a[1] * a[6] - a[5] * a[2]);
}

// The engine's axes from the file's: X mirrored.
Vec3 Mirror(Vec3 v) {
    return {-v.x, v.y, v.z};
}

// The triangles of a primitive's index list in its drawing mode; empty for points and lines.
std::vector<uint32_t> TriangleList(int mode, const std::vector<uint32_t>& in) {
    std::vector<uint32_t> out;
    if (mode == TINYGLTF_MODE_TRIANGLES) {
        out.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(in.size() / 3 * 3));
    } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
        for (size_t i = 2; i < in.size(); ++i) {
            // Every second triangle of a strip is listed backwards to keep the winding.
            if (i % 2 == 0) {
                out.insert(out.end(), {in[i - 2], in[i - 1], in[i]});
            } else {
                out.insert(out.end(), {in[i - 1], in[i - 2], in[i]});
            }
        }
    } else if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
        for (size_t i = 2; i < in.size(); ++i)
            out.insert(out.end(), {in[0], in[i - 1], in[i]});
    }
    return out;
}

// Adds one primitive placed by `world` to the builder.
bool AddPrimitive(MeshBuilder& b, const tinygltf::Model& model, const tinygltf::Primitive& prim,
                  const Mat4& world, std::string& error) {
    int mode = prim.mode < 0 ? TINYGLTF_MODE_TRIANGLES : prim.mode;
    if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        mode != TINYGLTF_MODE_TRIANGLE_FAN)
        return true;
    auto attribute = [&](const char* name) {
        auto it = prim.attributes.find(name);
        return it == prim.attributes.end() ? -1 : it->second;
    };
    int positionIndex = attribute("POSITION");
    if (positionIndex < 0) {
        error = "a primitive has no positions";
        return false;
    }
    std::vector<float> positions, normals, uvs;
    if (!ReadFloats(model, positionIndex, TINYGLTF_TYPE_VEC3, 3, positions, error)) return false;
    size_t count = positions.size() / 3;
    int normalIndex = attribute("NORMAL"), uvIndex = attribute("TEXCOORD_0");
    if (normalIndex >= 0 && !ReadFloats(model, normalIndex, TINYGLTF_TYPE_VEC3, 3, normals, error))
        return false;
    if (uvIndex >= 0 && !ReadFloats(model, uvIndex, TINYGLTF_TYPE_VEC2, 2, uvs, error))
        return false;
    if ((!normals.empty() && normals.size() != positions.size()) ||
        (!uvs.empty() && uvs.size() / 2 != count)) {
        error = "a primitive's attributes differ in length";
        return false;
    }
    std::vector<uint32_t> listed;
    if (prim.indices >= 0) {
        if (!ReadIndices(model, prim.indices, count, listed, error)) return false;
    } else {
        listed.resize(count);
        std::iota(listed.begin(), listed.end(), 0u);
    }
    std::vector<uint32_t> triangles = TriangleList(mode, listed);
    size_t adds = normals.empty() ? triangles.size() : count;
    if (b.mesh->vertices().size() + adds > kMaxGltfVertices) {
        error = Str("the mesh has more than ", kMaxGltfVertices, " vertices");
        return false;
    }

    // Mirroring X turns the winding round, and so does a node that mirrors; together they
    // cancel.
    bool flip = Determinant3(world) > 0;
    Mat4 normalMatrix = world.Inverse();
    auto position = [&](uint32_t i) {
        return Mirror(
            world.MultiplyPoint({positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]}));
    };
    auto uv = [&](uint32_t i) { return uvs.empty() ? Vec2{} : Vec2{uvs[2 * i], uvs[2 * i + 1]}; };
    auto orient = [flip](uint32_t& second, uint32_t& third) {
        if (flip) std::swap(second, third);
    };

    if (normals.empty()) {
        // Flat normals, as the format asks of files without any: each triangle its own
        // vertices.
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
            orient(i1, i2);
            Vec3 p0 = position(i0), p1 = position(i1), p2 = position(i2);
            Vec3 n = Normalize(Cross(p1 - p0, p2 - p0));
            if (Length(n) == 0) n = Vec3::Up();
            uint32_t a = b.Add(p0, n, uv(i0));
            uint32_t c = b.Add(p1, n, uv(i1));
            uint32_t d = b.Add(p2, n, uv(i2));
            b.Triangle(a, c, d);
        }
        return true;
    }
    auto base = static_cast<uint32_t>(b.mesh->vertices().size());
    for (uint32_t i = 0; i < count; ++i) {
        // Normals go through the inverse transpose, which keeps them square to a stretched
        // surface.
        Vec3 n{normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]};
        const float* m = normalMatrix.m;
        Vec3 turned{m[0] * n.x + m[1] * n.y + m[2] * n.z, m[4] * n.x + m[5] * n.y + m[6] * n.z,
                    m[8] * n.x + m[9] * n.y + m[10] * n.z};
        Vec3 unit = Normalize(Mirror(turned));
        b.Add(position(i), Length(unit) > 0 ? unit : Vec3::Up(), uv(i));
    }
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        uint32_t i1 = triangles[t + 1], i2 = triangles[t + 2];
        orient(i1, i2);
        b.Triangle(base + triangles[t], base + i1, base + i2);
    }
    return true;
}

// The mesh, once tinygltf has read the file.
std::shared_ptr<const Mesh> BuildMesh(const tinygltf::Model& model, std::string_view meshName,
                                      std::string& error) {
    int mesh = -1;
    for (size_t i = 0; i < model.meshes.size() && mesh < 0; ++i) {
        if (meshName.empty() || model.meshes[i].name == meshName) mesh = static_cast<int>(i);
    }
    if (mesh < 0) {
        error = meshName.empty() ? std::string("the file has no mesh")
                                 : Str("the file has no mesh called \"", meshName, "\"");
        return nullptr;
    }
    std::vector<Mat4> instances;
    int scene = model.defaultScene;
    if (scene < 0 || static_cast<size_t>(scene) >= model.scenes.size())
        scene = model.scenes.empty() ? -1 : 0;
    if (scene >= 0) {
        std::set<int> seen;
        for (int root : model.scenes[static_cast<size_t>(scene)].nodes) {
            if (!FindInstances(model, root, Mat4::Identity(), mesh, 0, seen, instances, error))
                return nullptr;
        }
    }
    if (instances.empty()) instances.push_back(Mat4::Identity());

    MeshBuilder b(MeshShape::Gltf);
    for (const Mat4& world : instances) {
        // A node scaled to nothing draws nothing (and has no normals to speak of).
        if (std::abs(Determinant3(world)) < 1e-12f) continue;
        for (const tinygltf::Primitive& prim : model.meshes[static_cast<size_t>(mesh)].primitives) {
            if (!AddPrimitive(b, model, prim, world, error)) return nullptr;
        }
    }
    if (b.mesh->indices().empty()) {
        error = "the mesh has no triangles";
        return nullptr;
    }
    return b.Finish();
}

// tinygltf's first line of complaint, without its line break.
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line.empty() ? std::string("it is not a glTF file") : line;
}

}  // namespace

std::shared_ptr<const Mesh> Mesh::FromGltf(std::string_view bytes, const std::string& path,
                                           std::string& error, std::string_view meshName) {
    if (bytes.size() > kMaxMeshFileBytes) {
        error = Str("the file is larger than ", kMaxMeshFileBytes >> 20, " MB");
        return nullptr;
    }
    bool binary = bytes.substr(0, 4) == "glTF";
    std::string_view json = bytes;
    if (binary) {
        json = GlbJson(bytes, error);
        if (json.empty()) return nullptr;
    }
    // tinygltf turns extras into values of its own by recursion: deep nesting is refused first.
    if (JsonNestingDepth(json, kMaxJsonDepth) > kMaxJsonDepth) {
        error = Str("its JSON is nested deeper than ", kMaxJsonDepth, " levels");
        return nullptr;
    }
    // The library reports through strings, but its JSON parser and containers may throw.
    try {
        BufferFiles files;
        fs::path folder = fs::path(path).parent_path();
        files.base = folder.empty() ? std::string("./") : folder.string() + "/";
        std::error_code ec;
        files.folder = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, ec);
        if (ec) {
            error = Str("its folder cannot be resolved: ", ec.message());
            return nullptr;
        }
        tinygltf::TinyGLTF loader;
        loader.SetImageLoader(SkipPicture, nullptr);
        loader.SetFsCallbacks({BufferFileExists, SamePath, ReadBufferFile, RefuseWrite, &files});
        tinygltf::Model model;
        std::string err, warn;
        auto data = reinterpret_cast<const unsigned char*>(bytes.data());
        auto size = static_cast<unsigned int>(bytes.size());
        bool read =
            binary
                ? loader.LoadBinaryFromMemory(&model, &err, &warn, data, size, files.base)
                : loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(), size, files.base);
        if (!read) {
            error = files.refusal.empty() ? FirstLine(err) : files.refusal;
            return nullptr;
        }
        return BuildMesh(model, meshName, error);
    } catch (const std::exception& e) {
        error = Str("it cannot be read: ", e.what());
    } catch (...) {
        error = "it cannot be read";
    }
    return nullptr;
}

}  // namespace engine
