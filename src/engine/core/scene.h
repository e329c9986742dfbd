// Scenes by build index. A scene is built by a builder function (the code form of an editor's
// scene file) and loaded asynchronously: the load's progress stops at 0.9 until
// allowSceneActivation is set, then the old scene is unloaded, the builder runs, and
// sceneLoaded is raised. Objects marked DontDestroyOnLoad survive in a scene of their own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {

class Scene {
  public:
    Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    // Every object of the scene, each root followed by its descendants.
    void CollectObjects(std::vector<GameObject*>& out) const;
    size_t objectCount() const { return objects_.size() - holes_; }

  private:
    friend class GameObject;
    friend class SceneManager;
    friend void ActivateScene(int buildIndex);
    void Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Disown(GameObject* object);
    void DestroyAll();
    // Closes the holes left by disowned objects, keeping the order of the rest.
    void Compact();

    int buildIndex_;
    std::string name_;
    bool loaded_ = false;
    // In the order they came, with a hole where one left (each object knows its slot, so one
    // leaves at once); the holes before `first_` are all there is before it, and the holes are
    // closed once they outnumber the objects.
    std::vector<std::unique_ptr<GameObject>> objects_;
    size_t first_ = 0;
    size_t holes_ = 0;
};

// A pending scene load. Progress reaches 0.9 once loading is done and holds there until
// allowSceneActivation is true; it is 1 and isDone after activation.
class AsyncOperation {
  public:
    bool allowSceneActivation = true;
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    int buildIndex() const { return buildIndex_; }
    Event<AsyncOperation&> completed;

  private:
    friend class SceneManager;
    int buildIndex_ = -1;
    float progress_ = 0;
    bool done_ = false;
    int framesLoading_ = 0;
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
  public:
    // Registers the builder of a build index. A later registration replaces it.
    static void AddScene(int buildIndex, std::string name, SceneBuilder builder);
    static bool HasScene(int buildIndex);
    // The build index of the scene registered as `name`, or -1.
    static int BuildIndexOf(std::string_view name);
    static int sceneCountInBuildSettings();

    // Starts loading a scene in place of the current one; nullptr (with an error logged) for
    // an unknown index.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Loads at once: the old scene goes, the builder runs, sceneLoaded fires, before return.
    static void LoadScene(int buildIndex);

    static Scene& GetActiveScene();
    // The scene that holds objects marked DontDestroyOnLoad.
    static Scene& PersistentScene();
    // Raised after a scene was built and made active.
    static inline Event<Scene&> sceneLoaded;

    // Frame loop: advances loads and activates the ones allowed to.
    static void UpdateLoads();
    // Destroys every scene and forgets the builders (harness teardown).
    static void Shutdown();
};

}  // namespace engine
