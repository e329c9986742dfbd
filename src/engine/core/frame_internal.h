// Internals shared by the object model and the frame loop. Promises nothing to other modules.
#pragma once

#include <vector>

#include "engine/core/object.h"

namespace engine::detail {

// The components visited by each per-frame call. Slots of removed components are nulled and
// compacted after the walk, so a walk never sees the list change under it.
struct ComponentLists {
    enum List { kUpdate = 0, kFixedUpdate = 1, kLateUpdate = 2 };
    std::vector<Component*> lists[3];
    std::vector<Component*> pendingStart;
    int walking = 0;
    bool dirty[3] = {false, false, false};

    static ComponentLists& Get();
    void Add(Component* c);
    void Remove(Component* c);
    void QueueStart(Component* c);
    bool IsQueuedToStart(const Component* c) const;
    // Runs Start on components enabled since the last call, before their first update.
    void RunPendingStarts();
    // Calls Update/FixedUpdate/LateUpdate on every listed component.
    void Run(List which);
    void Compact(List which);
    void Clear();
};

// Objects waiting for their end-of-frame destruction.
struct DestroyQueue {
    std::vector<Ref<Object>> queued;
    static DestroyQueue& Get();
    void Push(Object* object);
    void Flush();
};

}  // namespace engine::detail
