/*
 * Runs an in-game tool panel that unlocks content in the player's data and switches the map and
 * topic shown, with controls that can be hidden. BindLayout looks up the controls and attaches
 * their handlers; StartTool then fills the drop-downs that are bound by that time, shows them
 * after a delay and ends with the unlock. Map choices go through LoadMap, which keeps instantiated
 * maps in `maps` by id, while topic choices are passed to the `chooseTopic` callback. Controls,
 * data and callbacks are optional, so each is tested before use.
 */
#include "shell/create_active_manager.h"

#include <algorithm>
#include <string>

#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/ui/ui.h"
#include "flow/scene_flow.h"
#include "records/catalogue.h"
#include "records/user_data.h"

using engine::GameObject;

namespace {

// One flag for the whole process, off until SetEnabled; no method here checks it before acting.
bool toolEnabled = false;

// The item name of an item address "<Slot>/<name>.prefab": between the first "/" and the "."
// after it; "" when the address has no such part.
std::string ItemName(const std::string& address) {
    const size_t slash = address.find('/');
    if (slash == std::string::npos) return "";
    const size_t dot = address.find('.', slash + 1);
    // For "Hat/Cap.prefab" the slash is at 3 and the dot at 7, so 3 characters from index 4 give
    // "Cap". Without a dot the rest of the address is taken.
    return address.substr(slash + 1,
                          dot == std::string::npos ? std::string::npos : dot - slash - 1);
}

// Marks the first `count` entries as owned. The list is never grown, so a shorter one is filled
// only to its end.
void SetAll(std::vector<int>& owned, int count) {
    for (int i = 0; i < count && i < static_cast<int>(owned.size()); ++i)
        owned[size_t(i)] = 1;
}

}  // namespace

void CreateActiveManager::SetEnabled(bool on) {
    toolEnabled = on;
}

bool CreateActiveManager::IsEnabled() {
    return toolEnabled;
}

void CreateActiveManager::BindLayout(GameObject& root) {
    auto find = [&root](const char* path) -> GameObject* {
        engine::Transform* t = root.transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    };
    uiInvisibleBtn = find("HideButton");
    if (GameObject* map = find("MapDropDown"))
        uiDropDownMap = map->GetComponent<engine::Dropdown>();
    if (GameObject* topic = find("TopicDropDown"))
        uiDropDownConcept = topic->GetComponent<engine::Dropdown>();
    // The handlers hold a Ref and test it on each call, because a control may fire after this
    // component is gone.
    engine::Ref<CreateActiveManager> self(this);
    if (uiInvisibleBtn) {
        if (auto* button = uiInvisibleBtn->GetComponent<engine::Button>())
            button->onClick.Add([self] {
                if (self) self->OnClickInvisible(false);
            });
    }
    // The corner toggle brings the controls back after a clean take.
    if (GameObject* toggle = find("ShowButton")) {
        if (auto* button = toggle->GetComponent<engine::Button>())
            button->onClick.Add([self] {
                if (self) self->OnClickInvisible(!self->controlsShown_);
            });
    }
    if (uiDropDownMap) {
        engine::Ref<engine::Dropdown> map = uiDropDownMap;
        uiDropDownMap->onValueChanged.Add([self, map](int) {
            if (self && map) self->LoadMap(*map);
        });
    }
}

void CreateActiveManager::Start() {
    StartRoutine(StartTool());
}

engine::Routine CreateActiveManager::StartTool() {
    if (uiDropDownConcept && topicData) {
        uiDropDownConcept->options.clear();
        for (const Topic& t : topicData->topics)
            uiDropDownConcept->options.push_back(t.topicName);
        engine::Ref<CreateActiveManager> self(this);
        // The index is used directly on `topics`, so the options must keep that list's order; the
        // range check covers a list that has changed since.
        uiDropDownConcept->onValueChanged.Add([self](int index) {
            if (!self || !self->topicData || !self->chooseTopic) return;
            if (index >= 0 && index < static_cast<int>(self->topicData->topics.size()))
                self->chooseTopic(self->topicData->topics[size_t(index)]);
        });
    }
    // Option i stands for map id i + 1 in LoadMap, so the order of `topicInMap` decides which map
    // a name opens.
    if (uiDropDownMap && topicData) {
        uiDropDownMap->options.clear();
        for (const MapData& m : topicData->topicInMap)
            uiDropDownMap->options.push_back(m.name);
    }
    co_await engine::Wait(kShowDropDownsSeconds);
    if (uiDropDownMap) uiDropDownMap->gameObject().SetActive(true);
    if (uiDropDownConcept) uiDropDownConcept->gameObject().SetActive(true);
    if (userData) {
        // Map ids start at 1 and options at 0: map 3 selects option 2, and an id of 0 is held at
        // option 0. Setting it without notifying keeps LoadMap from running for the map already in
        // the scene.
        if (uiDropDownMap)
            uiDropDownMap->SetValueWithoutNotify(std::max(0, userData->currentMap - 1));
        // Registers the map already present, so LoadMap can hide it and show it again instead of
        // loading a second copy.
        if (GameObject* current = currentMapObject ? currentMapObject() : nullptr)
            maps[userData->currentMap] = current;
    }
    OpenAllItem();
}

void CreateActiveManager::OpenAllItem() {
    // The unlock runs once per player data: the flag set at the end is saved with it. The
    // inventory names below are appended with no duplicate check, so they rely on this.
    if (!userData || userData->triggerCreateActiveTime) return;
    UserData& u = *userData;
    SetAll(u.activeModel, kUnlockedModels);
    SetAll(u.activeEffectBody, UserData::kEffectCount);
    SetAll(u.activeEffectBlink, UserData::kEffectCount);
    SetAll(u.activeEffectFoot, UserData::kEffectCount);
    SetAll(u.winAnimState, UserData::kAnimCount);
    SetAll(u.walkAnimState, UserData::kAnimCount);
    // Only the topics the catalogue has: an index beyond it would be a topic that is not there.
    const int topics = topicData ? static_cast<int>(topicData->topics.size()) : 0;
    for (int i = 0; i < std::min(kUnlockedTopics, topics); ++i) {
        if (std::find(u.topicUnlockList.begin(), u.topicUnlockList.end(), i) ==
            u.topicUnlockList.end())
            u.topicUnlockList.push_back(i);
    }
    if (topicData) {
        for (const Topic& t : topicData->topics) {
            for (const TopicItem& item : t.topicItem) {
                // The fourth card's item; a round with fewer cards gives none.
                if (item.itemPath.size() < 4) continue;
                std::string name = ItemName(item.itemPath[3]);
                if (!name.empty()) u.inventoryNameList.push_back(std::move(name));
            }
        }
    }
    u.triggerCreateActiveTime = true;
    Save();
    engine::Log("CreateActiveManager: everything is unlocked");
}

// Shows the chosen map and hides the others. A map seen before is reactivated; a new one is
// loaded, so option 0 asks for "Map/Map_1.prefab".
void CreateActiveManager::LoadMap(engine::Dropdown& dropdown) {
    const int id = dropdown.value() + 1;
    for (auto& [mapId, object] : maps)
        if (object) object->SetActive(false);
    auto known = maps.find(id);
    if (known != maps.end() && known->second) {
        known->second->SetActive(true);
        return;
    }
    engine::Ref<CreateActiveManager> self(this);
    engine::Assets::LoadAsync<engine::Prefab>(engine::Str("Map/Map_", id, ".prefab"))
        .Completed([self, id](const engine::AssetHandle<engine::Prefab>& handle) {
            // A failed load leaves no entry in `maps`, so choosing that map again retries it.
            if (!self || !handle.Result()) return;
            self->maps[id] = engine::Instantiate(*handle.Result());
        });
}

void CreateActiveManager::OnClickInvisible(bool shown) {
    controlsShown_ = shown;
    if (uiInvisibleBtn) uiInvisibleBtn->SetActive(shown);
    if (uiDropDownMap) uiDropDownMap->gameObject().SetActive(shown);
    // The topic drop-down is switched off whichever way `shown` goes; only StartTool turns it on.
    if (uiDropDownConcept && uiDropDownConcept->gameObject().activeSelf())
        uiDropDownConcept->gameObject().SetActive(false);
}

void CreateActiveManager::Save() {
    // Without a `gameFlow` the changes stay in memory only.
    if (gameFlow) gameFlow->SaveUserData();
}
