#include "flow/scene_flow.h"

#include <map>

#include "engine/core/check.h"

namespace {

// The woken controllers by build index. A Ref, so that a controller destroyed with its scene
// reads as gone even before its OnDestroy ran.
std::map<int, engine::Ref<SceneController>>& Controllers() {
    static std::map<int, engine::Ref<SceneController>> controllers;
    return controllers;
}

}  // namespace

SceneController* SceneController::Find(int buildIndex) {
    auto it = Controllers().find(buildIndex);
    return it == Controllers().end() ? nullptr : it->second.get();
}

void SceneController::ReceiveData(UserData& profile, GameFlow& flow) {
    userData = &profile;
    gameManager = &flow;
}

void SceneController::Awake() {
    engine::Ref<SceneController>& slot = Controllers()[buildIndex_];
    CATWALK_ASSERT(
        !slot || slot.get() == this,
        "SceneController: the scene builder added a second controller; give each scene one");
    slot = this;
}

void SceneController::OnDestroy() {
    auto it = Controllers().find(buildIndex_);
    if (it != Controllers().end() && (!it->second || it->second.get() == this))
        Controllers().erase(it);
}
