/*
 * Keeps a table of observers per event name and turns each post into one action for the main
 * thread dispatcher. A post copies the name's observers under the lock and queues the copy with
 * the notification; the queued action later calls the handlers without that lock, so they may
 * register, unregister or post. Observers are held by Ref, and ones found destroyed during a
 * delivery are removed from the table afterwards.
 */
#include "zelk/services/notification_center.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "engine/core/check.h"
#include "engine/core/log.h"
#include "zelk/services/main_thread_dispatcher.h"

namespace zelk {

namespace {

using Observers = std::vector<engine::Ref<engine::Component>>;

// Guards the creation of the default centre and the observer tables of every centre.
std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

engine::Ref<NotificationCenter>& Default() {
    static engine::Ref<NotificationCenter> center;
    return center;
}

// Takes the part after the last dot: "Shop.Events.OnPaid" has it at index 11, so the result starts
// at 12 and is "OnPaid". A name without a dot is returned whole. The result is a view into `name`
// and must not outlive it.
std::string_view HandlerName(std::string_view name) {
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

// Calls the handlers of every component of every live observer's object. Handlers may add or
// destroy components, so each object's components are walked through a snapshot of Refs.
// Returns whether some observer had been destroyed.
bool Deliver(const Notification& notification, const Observers& observers) {
    std::string_view handler = HandlerName(notification.name);
    bool foundDestroyed = false;
    for (const engine::Ref<engine::Component>& observer : observers) {
        if (!observer) {
            foundDestroyed = true;
            continue;
        }
        Observers components;
        // The whole object is walked for each registered component, so an object with two
        // components registered for one name is walked twice in a delivery.
        for (const auto& component : observer->gameObject().components())
            components.emplace_back(component.get());
        for (const engine::Ref<engine::Component>& component : components) {
            if (auto* target = dynamic_cast<NotificationObserver*>(component.get()))
                target->HandleNotification(handler, notification);
        }
    }
    return foundDestroyed;
}

}  // namespace

NotificationCenter& NotificationCenter::DefaultCenter() {
    if (!Default()) {
        std::lock_guard guard(Lock());
        if (!Default()) {
            engine::GameObject* object = engine::GameObject::Create("Default Notification Center");
            Default() = object->AddComponent<NotificationCenter>();
            engine::DontDestroyOnLoad(object);
        }
    }
    return *Default();
}

void NotificationCenter::AddObserver(engine::Component* observer, const std::string& name) {
    CATWALK_ASSERT(observer, "NotificationCenter::AddObserver: pass the observing component");
    if (name.empty()) {
        engine::LogWarning("Null name specified for notification in AddObserver.");
        return;
    }
    std::lock_guard guard(Lock());
    Observers& list = notifications_[name];
    if (std::find(list.begin(), list.end(), observer) == list.end()) list.emplace_back(observer);
}

void NotificationCenter::RemoveObserver(engine::Component* observer, const std::string& name) {
    CATWALK_ASSERT(observer, "NotificationCenter::RemoveObserver: pass the observing component");
    std::lock_guard guard(Lock());
    auto entry = notifications_.find(name);
    if (entry == notifications_.end()) return;
    std::erase(entry->second, observer);
    // Without its entry, a later post of this name stops at the lookup and queues nothing.
    if (entry->second.empty()) notifications_.erase(entry);
}

void NotificationCenter::PostNotification(engine::Component* sender, std::string name,
                                          std::any data) {
    PostNotification(Notification{sender, std::move(name), std::move(data)});
}

void NotificationCenter::PostNotification(const Notification& notification) {
    engine::Log("PostNotification: ", notification.name);
    if (notification.name.empty()) {
        engine::LogWarning("Null name sent to PostNotification.");
        return;
    }
    // The observers of this moment: ones added before the delivery do not get this post.
    Observers snapshot;
    {
        // The lock covers only the copy. The drain may run handlers while it holds the queue's
        // lock, and those can take this one; queueing under this lock would take the two in the
        // opposite order and could deadlock.
        std::lock_guard guard(Lock());
        auto entry = notifications_.find(notification.name);
        if (entry == notifications_.end()) {
            engine::Log("Notify list not found in PostNotification.");
            return;
        }
        snapshot = entry->second;
    }
    MainThreadDispatcher::Instance().RunOnMainThread(
        [center = engine::Ref<NotificationCenter>(this), notification,
         observers = std::move(snapshot)] {
            // Deliver comes first in the condition, so the observers are served even when the
            // centre has gone; only the clean-up needs it.
            if (Deliver(notification, observers) && center)
                center->RemoveDestroyed(notification.name);
        });
}

void NotificationCenter::RemoveDestroyed(const std::string& name) {
    std::lock_guard guard(Lock());
    auto entry = notifications_.find(name);
    // The name is looked up again because a handler may have removed its last observer during the
    // delivery.
    if (entry == notifications_.end()) return;
    std::erase_if(entry->second,
                  [](const engine::Ref<engine::Component>& observer) { return !observer; });
}

}  // namespace zelk
