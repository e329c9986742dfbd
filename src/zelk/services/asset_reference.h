// References to assets by address, loaded through the reference: the reference keeps its load
// (and so its asset) until ReleaseAsset(). Saved in JSON as one string, the reference's key.
#pragma once

#include <any>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/assets.h"
#include "engine/core/check.h"
#include "zelk/services/main_thread_dispatcher.h"

namespace zelk {

// [SECTION] AssetReference

class AssetReference {
  public:
    AssetReference() = default;
    explicit AssetReference(std::string assetAddress) : address(std::move(assetAddress)) {}

    std::string address;
    // A named part of the asset. Assets by address have no parts, so loads use the address
    // alone; the name travels with the key.
    std::string subObjectName;

    // "address", or "address[subObjectName]" when a part is named.
    std::string Key() const;

    bool HasOperationHandle() const { return operationHandle_.has_value(); }
    // The reference's load when it was started for a T; null when none was, or for another type.
    template <class T>
    const engine::AssetHandle<T>* OperationHandle() const {
        return std::any_cast<engine::AssetHandle<T>>(&operationHandle_);
    }
    // Starts loading the asset as a T and keeps the handle; the reference must have no load yet.
    template <class T>
    const engine::AssetHandle<T>& LoadAsync() {
        CATWALK_ASSERT(!HasOperationHandle(),
                       "AssetReference::LoadAsync: call ReleaseAsset() first");
        return operationHandle_.emplace<engine::AssetHandle<T>>(
            engine::Assets::LoadAsync<T>(address));
    }
    // Drops the load and this reference's hold on the asset.
    void ReleaseAsset() { operationHandle_.reset(); }

  private:
    std::any operationHandle_;  // an engine::AssetHandle<T>
};

// [SECTION] AssetReferenceUtils

// Both take the reference's own load when it has one, and start it otherwise. A reference
// loaded for another type gives null: its asset is not a T. A failed load gives null.
struct AssetReferenceUtils {
    // The asset, once its load completes. Loads complete on the main thread in a later frame,
    // so a worker thread waits here while the main thread loads; the main thread, which cannot
    // wait for its own frame loop, may only ask for a load that has completed.
    template <class T>
    static std::shared_ptr<const T> GetAsset(AssetReference& reference);

    // Calls `completed` with the asset on the main thread: at once when the load has completed,
    // else when it does. Returns the reference's load (empty for another type's load).
    template <class T>
    static engine::AssetHandle<T> GetAssetAsync(
        AssetReference& reference, std::function<void(std::shared_ptr<const T>)> completed);
};

// [SECTION] AssetReferenceJsonConverter

// An asset reference type T (an AssetReference constructible from an address) as a JSON string
// holding its key: "abc[def]" is address abc with the part def, "abc" is address abc.
template <class T>
struct AssetReferenceJsonConverter {
    static_assert(
        std::is_base_of_v<AssetReference, T> && std::is_constructible_v<T, std::string>,
        "AssetReferenceJsonConverter<T>: T must be an AssetReference made from an address");

    static void Write(nlohmann::json& json, const T& reference);
    // Replaces `reference` with the one `json` names; false, leaving it as it was, when `json`
    // is not a string.
    static bool Read(const nlohmann::json& json, T& reference);
    // The address is the text before the first "["; the part is the text after it, up to a
    // second "[" if there is one, without any "]".
    static T FromKey(std::string_view key);
};

// [SECTION] Template definitions

namespace detail {
void WriteAssetKey(nlohmann::json& json, std::string key);
// The string held by `json` into `key`; false when `json` is not a string.
bool ReadAssetKey(const nlohmann::json& json, std::string& key);
}  // namespace detail

template <class T>
std::shared_ptr<const T> AssetReferenceUtils::GetAsset(AssetReference& reference) {
    if (MainThreadDispatcher::IsMainThread()) {
        // A load for another type gives null; no load, or one still running, would need a wait.
        const engine::AssetHandle<T>* handle = reference.OperationHandle<T>();
        CATWALK_ASSERT(handle ? handle->IsDone() : reference.HasOperationHandle(),
                       "AssetReferenceUtils::GetAsset: the main thread cannot wait for a load; use "
                       "GetAssetAsync, or GetAsset once the load has completed");
        return handle ? handle->Result() : nullptr;
    }
    // The reference is touched on the main thread only; this thread waits for the result. A load
    // dropped by an engine shutdown breaks the promise and gives null.
    auto done = std::make_shared<std::promise<std::shared_ptr<const T>>>();
    std::future<std::shared_ptr<const T>> result = done->get_future();
    MainThreadDispatcher::Instance().RunOnMainThread([&reference, done] {
        GetAssetAsync<T>(reference,
                         [done](std::shared_ptr<const T> asset) { done->set_value(asset); });
    });
    try {
        return result.get();
    } catch (const std::future_error&) {
        return nullptr;
    }
}

template <class T>
engine::AssetHandle<T> AssetReferenceUtils::GetAssetAsync(
    AssetReference& reference, std::function<void(std::shared_ptr<const T>)> completed) {
    if (reference.HasOperationHandle() && !reference.OperationHandle<T>()) {
        completed(nullptr);
        return {};
    }
    const engine::AssetHandle<T>* held = reference.OperationHandle<T>();
    engine::AssetHandle<T> handle = held ? *held : reference.LoadAsync<T>();
    handle.Completed([completed = std::move(completed)](const engine::AssetHandle<T>& load) {
        completed(load.Result());
    });
    return handle;
}

template <class T>
void AssetReferenceJsonConverter<T>::Write(nlohmann::json& json, const T& reference) {
    detail::WriteAssetKey(json, reference.Key());
}

template <class T>
bool AssetReferenceJsonConverter<T>::Read(const nlohmann::json& json, T& reference) {
    std::string key;
    if (!detail::ReadAssetKey(json, key)) return false;
    reference = FromKey(key);
    return true;
}

template <class T>
T AssetReferenceJsonConverter<T>::FromKey(std::string_view key) {
    size_t open = key.find('[');
    T reference{std::string(key.substr(0, open))};
    if (open != std::string_view::npos) {
        std::string_view part = key.substr(open + 1);
        part = part.substr(0, part.find('['));
        std::string name(part);
        std::erase(name, ']');
        reference.subObjectName = std::move(name);
    }
    return reference;
}

}  // namespace zelk
