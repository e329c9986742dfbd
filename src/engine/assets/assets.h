// Assets by address: content files named by a relative path under the content root
// ("Map/Map_1.prefab"), loaded on request and handed back on the main thread in a later frame,
// cached by address while someone holds them. Addresses also come from save files and remote
// settings, so every one is confined to the content root before a file is touched.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

// [SECTION] Addresses

// The one rule every address is held to, by the loader and by the content check alike: a
// non-empty relative path under the content root, its parts separated by "/". Why `address`
// breaks the rule ("it has a \"..\" part"), or empty when it keeps it. Refused: an empty
// address, a NUL character, a backslash, a leading "/", a drive ("C:", any second character
// ':'), and an empty part ("a//b", a trailing "/"), a "." part or a ".." part. Only the text is
// read; whether a symbolic link leads out of the root is Assets::Resolve's check on the files.
std::string AddressFault(std::string_view address);
inline bool IsSafeAddress(std::string_view address) {
    return AddressFault(address).empty();
}

// [SECTION] Built-in asset types (Prefab lives in engine/assets/prefab.h)

// The largest JSON document content holds (settings, layouts, prefabs, clips): far above any
// real one, and small enough that parsing a hostile file stays cheap.
inline constexpr size_t kMaxContentJsonBytes = size_t(16) << 20;

// A file's bytes as they are.
struct TextAsset {
    std::string text;
};

// A parsed JSON document.
class JsonAsset {
  public:
    explicit JsonAsset(nlohmann::json value);
    ~JsonAsset();
    JsonAsset(const JsonAsset&) = delete;
    JsonAsset& operator=(const JsonAsset&) = delete;
    const nlohmann::json& json() const { return *json_; }

  private:
    std::unique_ptr<nlohmann::json> json_;
};

struct Material;  // engine/render/render.h

// Reads a material document (a ".mat" file; loaded as a Material asset it is named after its
// file). A JSON object, every member optional:
//   {"name": "...", "color": [r, g, b(, a)], "texture": "Sprites/x.png",
//    "emission": [r, g, b(, a)], "transparent": false, "invisible": false}
// `name` is used when the document names none. Null when the document is malformed, with
// `error` saying where ("color: expected [r, g, b] or [r, g, b, a]").
std::shared_ptr<Material> MaterialFromJson(std::string name, const nlohmann::json& doc,
                                           std::string& error);

// [SECTION] Handles

enum class AsyncStatus { None, Succeeded, Failed };

namespace detail {
// One load request, shared by every copy of its handle and by the queue until it completes.
struct AssetRequest {
    AssetRequest(std::string a, std::type_index t, int64_t frame)
        : address(std::move(a)), type(t), requestFrame(frame) {}
    std::string address;
    std::type_index type;
    int64_t requestFrame;
    AsyncStatus status = AsyncStatus::None;
    std::shared_ptr<const void> result;  // a T when status is Succeeded
    std::vector<std::function<void(const std::shared_ptr<AssetRequest>&)>> waiting;
};
using ErasedLoader =
    std::function<std::shared_ptr<const void>(const std::string& path, const std::string& bytes)>;
std::shared_ptr<AssetRequest> RequestLoad(std::type_index type, std::string address);
void AddCompletion(const std::shared_ptr<AssetRequest>& request,
                   std::function<void(const std::shared_ptr<AssetRequest>&)> fn);
void AddLoader(std::type_index type, ErasedLoader loader);
void KeepLoadedType(std::type_index type);
}  // namespace detail

// The caller's side of a load. Copies share the request. An empty handle (default-constructed
// or released) has status None and no result.
template <class T>
class AssetHandle {
  public:
    AssetHandle() = default;
    explicit AssetHandle(std::shared_ptr<detail::AssetRequest> request)
        : request_(std::move(request)) {}

    bool IsValid() const { return request_ != nullptr; }
    // None while the load is pending; Succeeded or Failed once it completed.
    AsyncStatus Status() const { return request_ ? request_->status : AsyncStatus::None; }
    bool IsDone() const { return Status() != AsyncStatus::None; }
    // The asset once the load succeeded; null while pending, after a failure, or when empty.
    std::shared_ptr<const T> Result() const {
        return request_ ? std::static_pointer_cast<const T>(request_->result) : nullptr;
    }
    const std::string& address() const;

    // Calls `fn` once, on the main thread, when the load completes: in a later frame while it is
    // pending, at once when it already completed. A pending load completes and calls its
    // callbacks even if every handle was released meanwhile, so a callback that touches an
    // object which may be destroyed should hold a Ref to it.
    void Completed(std::function<void(const AssetHandle&)> fn);

    // Drops this handle's hold on the request and its asset; the cache forgets an asset once
    // nobody holds it (through a handle or a Result pointer).
    void Release() { request_.reset(); }

  private:
    std::shared_ptr<detail::AssetRequest> request_;
};

// [SECTION] Assets

class Assets {
  public:
    // Where addresses point into. Defaults to the game's content folder (CATWALK_CONTENT_DIR).
    static void SetContentRoot(std::string path);
    static const std::string& ContentRoot();

    // The absolute path of `address` inside the content root (the root's real path joined with
    // the address), or nullopt (with one line logged naming the address and why) for an address
    // that breaks AddressFault's rule, or one whose target (symbolic links followed) lies
    // outside the content root.
    static std::optional<std::string> Resolve(std::string_view address);

    // Requests `address` as a T. The file is read and parsed when the frame loop delivers loads,
    // in the frame after this call at the earliest; loads complete in the order they were asked
    // for. A bad address, a missing file or bad data logs one line and completes as Failed.
    // An asset still held by someone is handed out again without reading the file.
    template <class T>
    static AssetHandle<T> LoadAsync(std::string address) {
        return AssetHandle<T>(detail::RequestLoad(std::type_index(typeid(T)), std::move(address)));
    }

    // Teaches the asset system to read a T. The loader gets the resolved path and the file's bytes
    // and returns the asset, or null when the bytes are not a valid T; it logs nothing itself
    // (the asset system logs the one failure line) but may say why with ReportLoadError. An
    // exception escaping it fails the load the same way, its message as the reason. A later
    // registration for the same T replaces the earlier one. Loaders stay across engine restarts.
    template <class T>
    static void RegisterLoader(
        std::function<std::shared_ptr<T>(const std::string& path, const std::string& bytes)> fn) {
        detail::AddLoader(std::type_index(typeid(T)), std::move(fn));
    }
    // Assets of type T stay loaded for the rest of the run once read, held or not: for small,
    // unchanging content that every scene uses again (animation clips and controllers), which
    // would otherwise be read and parsed anew after each scene change. Kept across engine
    // restarts like the loaders; what was kept goes at shutdown.
    template <class T>
    static void KeepLoaded() {
        detail::KeepLoadedType(std::type_index(typeid(T)));
    }
    // Called by a loader about to return null: `reason` ends the line logged for the failure.
    static void ReportLoadError(std::string reason);

    // Reads a built-in settings asset ("Resources/GameSettings.json") or another JSON document
    // at once, through the same confinement; nullopt (with one line logged) when the address is
    // bad, the file unreadable or larger than kMaxContentJsonBytes.
    static std::optional<std::string> LoadSettingsText(std::string_view address);
};

// [SECTION] Template definitions

template <class T>
const std::string& AssetHandle<T>::address() const {
    static const std::string kNone;
    return request_ ? request_->address : kNone;
}

template <class T>
void AssetHandle<T>::Completed(std::function<void(const AssetHandle&)> fn) {
    detail::AddCompletion(
        request_, [fn = std::move(fn)](const std::shared_ptr<detail::AssetRequest>& request) {
            fn(AssetHandle(request));
        });
}

}  // namespace engine
