// Game events: what happened in the game, typed, for the features that care. A feature
// subscribes to the events it needs and keeps the subscription as a member (it ends with the
// feature); whoever makes the thing happen raises the event, without knowing who listens.
//
//   game_events::Subscription onRubies = game_events::Subscribe<CurrencyChanged>(
//       [this](const CurrencyChanged& e) { RenderRuby(e.shown); });
//   game_events::Raise(LevelFinished{...});
//
// Raise calls the listeners at once, in subscription order, on the caller's thread: the game's
// main thread (callbacks from other threads reach the game through the main-thread dispatcher
// first). A listener may subscribe or unsubscribe while an event is raised; the change applies
// from the next event.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/event.h"
#include "records/wallet.h"

// [SECTION] The events

// A level has ended in its summary: the player's place (0 is first) and what it paid.
struct LevelFinished {
    int place = 0;
    bool won = false;
    int stars = 0;
    int rubies = 0;
    std::string topicName;
    int topicID = -1;
};

// A place (0 is first, 3 fourth) as the player reads it: "1st" to "4th".
inline std::string PlaceName(int place) {
    static constexpr const char* kPlaces[] = {"1st", "2nd", "3rd", "4th"};
    return place >= 0 && place < 4 ? kPlaces[place] : std::to_string(place + 1) + "th";
}

// The player's figure put on an item in a choosing round.
struct ItemWorn {
    std::string itemName;
};

// A currency changed by `change`; `balance` is the wallet's, `shown` what the counter shows
// (they differ while a delivery's pieces are landing).
struct CurrencyChanged {
    Currency currency = Currency::Ruby;
    double change = 0;
    double balance = 0;
    double shown = 0;
    std::string_view source;
};

// The flow has started a scene's controller.
struct SceneEntered {
    int buildIndex = 0;
};

// A reward made something the player's: an item by asset name, or a cosmetic by kind and id.
enum class GrantedKind : int { Item, Model, Effect, WinAnim, WalkAnim };
struct ItemGranted {
    GrantedKind kind = GrantedKind::Item;
    int id = -1;
    std::string itemName;
};

// The player earned the reward of a rewarded ad asked for at `placement`.
struct AdRewardEarned {
    std::string_view placement;
};

// The level has found the rating prompt due at this load of its data (play `playTime`).
struct RatingPromptDue {
    int playTime = 0;
};

// [SECTION] Raising and subscribing

namespace game_events {

namespace detail {
template <class E>
engine::Event<const E&>& Channel() {
    static engine::Event<const E&> channel;
    return channel;
}
}  // namespace detail

// Ends its listener when destroyed or reset; movable, not copyable.
class Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
    Subscription(Subscription&& o) noexcept : end_(std::exchange(o.end_, {})) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            end_ = std::exchange(o.end_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }
    void Reset() {
        if (end_) std::exchange(end_, {})();
    }
    bool IsValid() const { return static_cast<bool>(end_); }

  private:
    std::function<void()> end_;
};

template <class E>
[[nodiscard]] Subscription Subscribe(std::function<void(const E&)> listener) {
    const int id = detail::Channel<E>().Add(std::move(listener));
    return Subscription([id] { detail::Channel<E>().Remove(id); });
}

template <class E>
void Raise(const E& event) {
    detail::Channel<E>().Invoke(event);
}

}  // namespace game_events
