/*
 * Holds the registered scene builders, the active scene, a persistent scene and a queue of pending
 * loads in one shared state. A load, immediate or queued, ends in ActivateScene, which empties the
 * old scene, builds the new one and then announces it. Each Scene owns its objects in a vector of
 * slots, and every object remembers its slot so that it can be taken out without a search.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <map>

#include "engine/core/log.h"

namespace engine {

namespace {

struct SceneEntry {
    std::string name;
    SceneBuilder builder;
};

// The active scene is not null between calls: an empty one with index -1 stands in before the
// first load and after Shutdown.
struct SceneState {
    std::map<int, SceneEntry> builders;
    std::unique_ptr<Scene> active = std::make_unique<Scene>(-1, "Empty");
    std::unique_ptr<Scene> persistent = std::make_unique<Scene>(-2, "DontDestroyOnLoad");
    std::vector<std::shared_ptr<AsyncOperation>> loads;
};

SceneState& State() {
    static SceneState s;
    return s;
}

}  // namespace

// [SECTION] Scene

Scene::~Scene() {
    DestroyAll();
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
    object->scene_ = this;
    object->sceneSlot_ = objects_.size();
    objects_.push_back(std::move(object));
}

std::unique_ptr<GameObject> Scene::Disown(GameObject* object) {
    // The remembered slot is checked against the vector before use, so an object this scene does
    // not own gives null and changes nothing.
    const size_t slot = object->sceneSlot_;
    if (object->scene_ != this || slot >= objects_.size() || objects_[slot].get() != object)
        return nullptr;
    std::unique_ptr<GameObject> owned = std::move(objects_[slot]);
    owned->scene_ = nullptr;
    // The slot is left as a hole, because erasing it would shift the slots of all later objects.
    // Skipping leading holes keeps first_ on a live object, which DestroyAll relies on.
    ++holes_;
    while (first_ < objects_.size() && !objects_[first_])
        ++first_;
    if (first_ == objects_.size()) {
        objects_.clear();
        first_ = holes_ = 0;
    } else if (holes_ > 64 && holes_ > objects_.size() - holes_) {
        // Runs once more than 64 holes outnumber the live objects: 101 holes in 200 slots compact,
        // 100 do not.
        Compact();
    }
    return owned;
}

void Scene::Compact() {
    size_t kept = 0;
    for (auto& go : objects_) {
        if (!go) continue;
        go->sceneSlot_ = kept;
        // Order is kept. With no hole before it an object moves onto itself, which unique_ptr
        // allows.
        objects_[kept++] = std::move(go);
    }
    objects_.resize(kept);
    first_ = holes_ = 0;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (size_t i = first_; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        if (go && !go->transform().parent()) roots.push_back(go);
    }
    return roots;
}

namespace {
void CollectTree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform().children())
        CollectTree(&child->gameObject(), out);
}
}  // namespace

// Appends to the list without clearing it, each parent ahead of its children.
void Scene::CollectObjects(std::vector<GameObject*>& out) const {
    for (size_t i = first_; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        if (go && !go->transform().parent()) CollectTree(go, out);
    }
}

void Scene::DestroyAll() {
    // Roots one by one, each taking its subtree; destruction may create nothing new.
    while (objectCount() > 0) {
        // The search starts afresh on each pass, since removing objects can clear or compact the
        // vector and make an old index stale.
        GameObject* root = nullptr;
        for (size_t i = first_; i < objects_.size() && !root; ++i) {
            GameObject* go = objects_[i].get();
            if (go && !go->transform().parent()) root = go;
        }
        // With no parentless object left, any live one will do, so that the loop still makes
        // progress.
        if (!root) root = objects_[first_].get();
        DestroyImmediate(root);
    }
    loaded_ = false;
}

// [SECTION] SceneManager

void SceneManager::AddScene(int buildIndex, std::string name, SceneBuilder builder) {
    State().builders[buildIndex] = {std::move(name), std::move(builder)};
}

bool SceneManager::HasScene(int buildIndex) {
    return State().builders.count(buildIndex) > 0;
}

// When names repeat, the lowest build index wins, because the map is walked in key order. An
// unknown name gives -1.
int SceneManager::BuildIndexOf(std::string_view name) {
    for (const auto& [index, entry] : State().builders)
        if (entry.name == name) return index;
    return -1;
}

int SceneManager::sceneCountInBuildSettings() {
    return static_cast<int>(State().builders.size());
}

Scene& SceneManager::GetActiveScene() {
    return *State().active;
}

Scene& SceneManager::PersistentScene() {
    return *State().persistent;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (!HasScene(buildIndex)) {
        LogError("SceneManager: no scene with build index ", buildIndex);
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->buildIndex_ = buildIndex;
    // The queue shares ownership, so the load goes ahead even if the caller drops the result.
    State().loads.push_back(op);
    return op;
}

// The index must be registered, or at() throws. References to the previous active scene are dead
// once it is replaced.
void ActivateScene(int buildIndex) {
    SceneState& s = State();
    const SceneEntry& entry = s.builders.at(buildIndex);
    // The old scene goes first, as a single-scene load does; then the new one is built.
    s.active->DestroyAll();
    s.active = std::make_unique<Scene>(buildIndex, entry.name);
    // A copy is run, so a builder that registers its own index again does not replace the function
    // being executed.
    SceneBuilder builder = entry.builder;
    builder(*s.active);
    s.active->loaded_ = true;
    SceneManager::sceneLoaded.Invoke(*s.active);
}

void SceneManager::LoadScene(int buildIndex) {
    if (!HasScene(buildIndex)) {
        LogError("SceneManager: no scene with build index ", buildIndex);
        return;
    }
    ActivateScene(buildIndex);
}

void SceneManager::UpdateLoads() {
    auto& loads = State().loads;
    if (loads.empty()) return;
    // Loads complete in request order; only the front one may activate.
    for (auto& op : loads) {
        ++op->framesLoading_;
        // Building is the real work and happens at activation, so loading reads as done
        // (0.9) one frame after the request.
        op->progress_ = 0.9f;
    }
    // A front load that disallows activation holds back all those behind it. Two loads requested
    // together both count 1 on the first call; the first activates on the second call and the
    // other on the third.
    auto front = loads.front();
    if (!front->allowSceneActivation || front->framesLoading_ < 2) return;
    // Leaves the queue before any builder or callback runs, so that code may change the queue
    // freely; the local pointer keeps the operation alive.
    loads.erase(loads.begin());
    ActivateScene(front->buildIndex_);
    front->progress_ = 1.0f;
    front->done_ = true;
    front->completed.Invoke(*front);
}

// Pending loads are dropped without their completed event.
void SceneManager::Shutdown() {
    SceneState& s = State();
    s.loads.clear();
    s.active->DestroyAll();
    s.persistent->DestroyAll();
    s.active = std::make_unique<Scene>(-1, "Empty");
    s.builders.clear();
    sceneLoaded.Clear();
}

}  // namespace engine
