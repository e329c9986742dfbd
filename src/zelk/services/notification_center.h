// Publish/subscribe by event name. Observers are components registered for a name; a post,
// from any thread, is delivered on the main thread at the dispatcher's next drain to the
// observers registered when it was posted.
//
// Handlers are bound by name: at delivery every component of the observer's object that is a
// NotificationObserver gets HandleNotification(handlerName, notification), where the handler
// name is the event name after its last "." ("Events.OnAdsManagerReady" -> "OnAdsManagerReady").
// A component without a handler of that name returns false and is skipped. A table of member
// functions keeps that dispatch to one line:
//
//   bool HandleNotification(std::string_view handler, const Notification& n) override {
//       static constexpr NotificationHandler<Shop> kHandlers[] = {{"OnAdRewarded", &Shop::Pay}};
//       return CallNotificationHandler(*this, kHandlers, handler, n);
//   }
#pragma once

#include <any>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace zelk {

struct Notification {
    engine::Ref<engine::Component> sender;  // may be null
    std::string name;
    std::any data;  // may be empty
};

// [SECTION] Observers

class NotificationObserver {
  public:
    virtual ~NotificationObserver() = default;
    // Runs the handler named `handlerName`; false when this observer has none of that name.
    virtual bool HandleNotification(std::string_view handlerName,
                                    const Notification& notification) = 0;
};

template <class Self>
struct NotificationHandler {
    std::string_view name;
    void (Self::*handler)(const Notification&);
};

// Calls the entry of `table` named `handlerName` on `self`; false when there is none.
template <class Self, size_t N>
bool CallNotificationHandler(Self& self, const NotificationHandler<Self> (&table)[N],
                             std::string_view handlerName, const Notification& notification) {
    for (const NotificationHandler<Self>& entry : table) {
        if (entry.name == handlerName) {
            (self.*entry.handler)(notification);
            return true;
        }
    }
    return false;
}

// [SECTION] NotificationCenter

class NotificationCenter : public engine::Component {
  public:
    // The centre of the framework's services: the "Default Notification Center" object,
    // created on first use (from the main thread) and kept across scene loads.
    static NotificationCenter& DefaultCenter();

    // Registers `observer` for `name`, once however often it is added.
    void AddObserver(engine::Component* observer, const std::string& name);
    // Unregisters it; a name left without observers is forgotten.
    void RemoveObserver(engine::Component* observer, const std::string& name);

    // Posts from any thread; never waits for the delivery.
    void PostNotification(engine::Component* sender, std::string name, std::any data = {});
    void PostNotification(const Notification& notification);

  private:
    // Drops the destroyed observers of `name` (after a delivery found some).
    void RemoveDestroyed(const std::string& name);

    // Guarded by the class-wide lock (notification_center.cpp).
    std::map<std::string, std::vector<engine::Ref<engine::Component>>> notifications_;
};

}  // namespace zelk
