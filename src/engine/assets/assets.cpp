#include "engine/assets/assets.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <unordered_map>

#include "engine/assets/prefab.h"
#include "engine/core/check.h"
#include "engine/core/frame_hooks.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/render/render.h"

namespace engine {

namespace fs = std::filesystem;
using detail::AssetRequest;
using nlohmann::json;

JsonAsset::JsonAsset(nlohmann::json value)
    : json_(std::make_unique<nlohmann::json>(std::move(value))) {}
JsonAsset::~JsonAsset() = default;

namespace {

// [SECTION] State

struct AssetState {
    std::string contentRoot = CATWALK_CONTENT_DIR;
    std::map<std::type_index, detail::ErasedLoader> loaders;
    // Loaded assets by type and resolved path, for as long as someone holds them.
    std::map<std::pair<std::type_index, std::string>, std::weak_ptr<const void>> cache;
    // Requests not yet completed, in the order they were made (so by request frame too).
    std::vector<std::shared_ptr<AssetRequest>> pending;
    std::string loadError;  // the reason a loader gave while it runs
    // Types whose assets stay for the run once read (Assets::KeepLoaded), and those assets.
    std::set<std::type_index> keptTypes;
    std::vector<std::shared_ptr<const void>> kept;
    // Addresses that Resolve let through, with their paths, and the content folder as the file
    // system resolves it; both belong to contentRoot and go when it changes.
    std::unordered_map<std::string, std::string> resolved;
    std::optional<fs::path> resolvedRoot;
};

// Parses a content file's JSON; on failure reports where it stops being JSON as the load error.
std::optional<json> ParseContent(const std::string& bytes) {
    if (bytes.size() > kMaxContentJsonBytes) {
        Assets::ReportLoadError(Str("the file is larger than ", kMaxContentJsonBytes, " bytes"));
        return std::nullopt;
    }
    std::string why;
    json doc = ParseJsonExplained(bytes, &why);
    if (doc.is_discarded()) {
        Assets::ReportLoadError(std::move(why));
        return std::nullopt;
    }
    return doc;
}

AssetState MakeState() {
    AssetState s;
    s.loaders[typeid(TextAsset)] = [](const std::string&, const std::string& bytes) {
        return std::make_shared<TextAsset>(TextAsset{bytes});
    };
    s.loaders[typeid(JsonAsset)] = [](const std::string&,
                                      const std::string& bytes) -> std::shared_ptr<JsonAsset> {
        auto doc = ParseContent(bytes);
        return doc ? std::make_shared<JsonAsset>(std::move(*doc)) : nullptr;
    };
    s.loaders[typeid(Prefab)] = [](const std::string& path,
                                   const std::string& bytes) -> std::shared_ptr<Prefab> {
        auto doc = ParseContent(bytes);
        if (!doc) return nullptr;
        // Instances are called as the asset: "Map/Map_1.prefab" makes "Map_1".
        std::string error;
        auto prefab = Prefab::FromJson(fs::path(path).stem().string(), *doc, error);
        if (!prefab) Assets::ReportLoadError(error);
        return prefab;
    };
    s.loaders[typeid(Material)] = [](const std::string& path,
                                     const std::string& bytes) -> std::shared_ptr<Material> {
        auto doc = ParseContent(bytes);
        if (!doc) return nullptr;
        std::string error;
        auto material = MaterialFromJson(fs::path(path).stem().string(), *doc, error);
        if (!material) Assets::ReportLoadError(error);
        return material;
    };
    // Procedural meshes are built in code; a Mesh loaded by address is a glTF file's first mesh.
    s.loaders[typeid(Mesh)] = [](const std::string& path,
                                 const std::string& bytes) -> std::shared_ptr<const Mesh> {
        std::string ext = fs::path(path).extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext != ".gltf" && ext != ".glb") {
            Assets::ReportLoadError(
                Str("unsupported mesh file type \"", ext, "\"; .gltf and .glb are read"));
            return nullptr;
        }
        std::string error;
        auto mesh = Mesh::FromGltf(bytes, path, error);
        if (!mesh) Assets::ReportLoadError(error);
        return mesh;
    };
    return s;
}

AssetState& State() {
    static AssetState s = MakeState();
    return s;
}

// [SECTION] Reading

// An address as log lines show it: quoted, with control characters escaped.
std::string Quoted(std::string_view address) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : address) {
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out + '"';
}

bool IsInside(const fs::path& target, const fs::path& root) {
    auto [r, t] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    return r == root.end();
}

// The bytes of the file at `path`, or nullopt after logging why.
std::optional<std::string> ReadContent(std::string_view address, const std::string& path,
                                       size_t maxBytes = kMaxReadBytes) {
    if (!FileExists(path)) {
        LogError("Assets: cannot load ", Quoted(address), ": no such file");
        return std::nullopt;
    }
    std::string why;
    auto bytes = ReadFile(path, maxBytes, &why);
    if (!bytes) {
        LogError("Assets: cannot load ", Quoted(address), ": the file cannot be read (", why, ")");
    }
    return bytes;
}

// Reads and parses one request's asset, or hands out the one already held. Null after logging
// exactly one line.
std::shared_ptr<const void> LoadNow(const AssetRequest& request) {
    AssetState& s = State();
    auto path = Assets::Resolve(request.address);
    if (!path) return nullptr;
    auto key = std::make_pair(request.type, *path);
    if (auto it = s.cache.find(key); it != s.cache.end()) {
        if (auto held = it->second.lock()) return held;
    }
    auto loader = s.loaders.find(request.type);
    if (loader == s.loaders.end()) {
        LogError("Assets: cannot load ", Quoted(request.address), ": no loader for its type");
        return nullptr;
    }
    auto bytes = ReadContent(request.address, *path);
    if (!bytes) return nullptr;

    s.loadError.clear();
    std::shared_ptr<const void> asset;
    // Loaders come from other modules; whatever they throw ends here as a failed load.
    try {
        asset = loader->second(*path, *bytes);
    } catch (const std::exception& e) {
        asset = nullptr;
        s.loadError = e.what();
    }
    if (!asset) {
        LogError("Assets: cannot load ", Quoted(request.address), ": ",
                 s.loadError.empty() ? std::string("its data is not valid") : s.loadError);
        return nullptr;
    }
    s.cache[key] = asset;
    if (s.keptTypes.count(request.type)) s.kept.push_back(asset);
    return asset;
}

}  // namespace

// [SECTION] Addresses

std::string AddressFault(std::string_view address) {
    if (address.empty()) return "it is empty";
    // A NUL would cut the path short where the file system reads it.
    if (address.find('\0') != address.npos) return "it contains a NUL character";
    if (address.find('\\') != address.npos)
        return "it contains a backslash; parts are separated by \"/\"";
    if (address.front() == '/')
        return "it is an absolute path; addresses are relative to the content root";
    // Refused on every system, so that content checked here means the same on the others.
    if (address.size() > 1 && address[1] == ':')
        return "it names a drive; addresses are relative to the content root";
    // Part by part. An empty part ("a//b", a trailing "/") and "." are harmless to the file
    // system but refused too, so that each file has one spelling of its address.
    for (size_t start = 0; start <= address.size();) {
        size_t end = std::min(address.find('/', start), address.size());
        std::string_view part = address.substr(start, end - start);
        if (part == "..") return "it has a \"..\" part, which steps out of its folder";
        if (part == ".") return "it has a \".\" part";
        if (part.empty()) return "it has an empty part (\"//\" or a trailing \"/\")";
        start = end + 1;
    }
    return {};
}

// [SECTION] Assets

void Assets::SetContentRoot(std::string path) {
    AssetState& s = State();
    s.contentRoot = std::move(path);
    s.resolved.clear();
    s.resolvedRoot.reset();
}

const std::string& Assets::ContentRoot() {
    return State().contentRoot;
}

std::optional<std::string> Assets::Resolve(std::string_view address) {
    auto reject = [address](std::string_view why) -> std::optional<std::string> {
        LogError("Assets: rejected address ", Quoted(address), ": ", why);
        return std::nullopt;
    };
    if (std::string fault = AddressFault(address); !fault.empty()) return reject(fault);
    // Resolving asks the file system about every part of the path, and every level loads the
    // same addresses again: an address let through once is let through from then on (content
    // does not move while the game runs). One refused is checked, and refused, every time.
    AssetState& s = State();
    if (auto it = s.resolved.find(std::string(address)); it != s.resolved.end()) return it->second;

    // Symbolic links may point anywhere: compare where the address really leads.
    std::error_code ec;
    if (!s.resolvedRoot) {
        fs::path root = fs::weakly_canonical(s.contentRoot, ec);
        if (ec) return reject(Str("the content folder cannot be resolved: ", ec.message()));
        if (!root.has_filename()) root = root.parent_path();
        s.resolvedRoot = root;
    }
    const fs::path& root = *s.resolvedRoot;
    fs::path full = root / fs::path(address);
    fs::path target = fs::weakly_canonical(full, ec);
    if (ec) return reject(Str("it cannot be resolved: ", ec.message()));
    if (!IsInside(target, root)) return reject("it leads outside the content folder");
    return s.resolved.emplace(std::string(address), full.string()).first->second;
}

void Assets::ReportLoadError(std::string reason) {
    State().loadError = std::move(reason);
}

std::optional<std::string> Assets::LoadSettingsText(std::string_view address) {
    auto path = Resolve(address);
    if (!path) return std::nullopt;
    return ReadContent(address, *path, kMaxContentJsonBytes);
}

// [SECTION] Requests and delivery

namespace detail {

std::shared_ptr<AssetRequest> RequestLoad(std::type_index type, std::string address) {
    CATWALK_ASSERT(State().loaders.count(type),
                   "Assets::LoadAsync<T>: no loader for T; call Assets::RegisterLoader<T> first");
    auto request = std::make_shared<AssetRequest>(std::move(address), type, Time::frameCount);
    State().pending.push_back(request);
    return request;
}

void AddCompletion(const std::shared_ptr<AssetRequest>& request,
                   std::function<void(const std::shared_ptr<AssetRequest>&)> fn) {
    CATWALK_ASSERT(request,
                   "AssetHandle::Completed on an empty handle: keep the handle LoadAsync returned");
    if (request->status != AsyncStatus::None) {
        fn(request);
    } else {
        request->waiting.push_back(std::move(fn));
    }
}

void AddLoader(std::type_index type, ErasedLoader loader) {
    State().loaders[type] = std::move(loader);
}

void KeepLoadedType(std::type_index type) {
    State().keptTypes.insert(type);
}

void DeliverAssetLoads() {
    AssetState& s = State();
    std::erase_if(s.cache, [](const auto& entry) { return entry.second.expired(); });

    // Only requests from earlier frames: one made earlier in this frame, or by a callback
    // below, waits for the next frame, so a load never completes in the frame it was asked for.
    auto firstLater = std::find_if(s.pending.begin(), s.pending.end(), [](const auto& r) {
        return r->requestFrame >= Time::frameCount;
    });
    std::vector<std::shared_ptr<AssetRequest>> due(std::make_move_iterator(s.pending.begin()),
                                                   std::make_move_iterator(firstLater));
    s.pending.erase(s.pending.begin(), firstLater);

    for (const auto& request : due) {
        request->result = LoadNow(*request);
        request->status = request->result ? AsyncStatus::Succeeded : AsyncStatus::Failed;
        auto waiting = std::move(request->waiting);
        request->waiting.clear();
        for (auto& fn : waiting)
            fn(request);
    }
}

// Pending loads are dropped without completing: their callbacks belong to objects that are
// gone. Loaders and the content root stay for the next start.
void ShutdownAssets() {
    AssetState& s = State();
    s.pending.clear();
    s.cache.clear();
    s.kept.clear();
    s.loadError.clear();
}

}  // namespace detail

}  // namespace engine
