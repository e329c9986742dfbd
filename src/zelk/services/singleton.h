// Component singletons: one live instance of a component type T, reachable as T::Instance()
// or T::FindInstance().
//
//   class AdsManager : public zelk::SingletonManager<AdsManager> {
//     public:
//       static constexpr const char* kClassName = "AdsManager";
//       static constexpr bool kCreateOnDemand = true;
//       AdsManager() { dontDestroyOnLoad = true; }   // kept for the whole run
//     protected:
//       engine::Routine Loader() override;   // calls OnFinished() when its start-up is done
//   };
//
// Every T states two things (C++ cannot name a class at run time, and creating is a choice):
//   static constexpr const char* kClassName;  the name of the object Instance() creates and of
//                                             T's log lines
//   static constexpr bool kCreateOnDemand;    whether Instance() creates the instance when none
//                                             is live
//
// The policy, one for every singleton component:
// - The instance: the first T to wake (Awake) while none is live, until it is destroyed.
// - A duplicate, a second T waking while one is live, never survives its creation: in its
//   Awake its whole object (with the object's other components and children) is switched off
//   at once and destroyed at the end of the frame, so nothing of it starts or updates.
// - Instance() hands out the live instance; when there is none it creates one (a new root
//   object named kClassName in the active scene, whose T wakes at once). It compiles only for
//   a type with kCreateOnDemand: a type that must be prepared before it wakes (GameManager,
//   whose catalogues the start-up scene binds first) is built by its owner, and its callers use
//   FindInstance(), which never creates and is null while none is live. HasInstance() is the
//   same question as a bool.
// - Scene loads: an instance whose dontDestroyOnLoad is set when it wakes is kept across scene
//   loads; otherwise it goes with its scene. A type that lives for the whole run sets the flag
//   in its constructor; a scene may set it on an object built inactive.
// - After its destruction there is no instance: FindInstance() is null and Instance() creates a
//   fresh one.
// - Main thread only. MainThreadDispatcher, which other threads reach, keeps its own rule (its
//   header says why); SingletonSettingsAsset is the same idea for data that is no component.
//
// A subclass that overrides Awake calls the base first and returns when IsRegistered() is
// false; one that overrides OnDestroy calls the base last.
#pragma once

#include <concepts>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace zelk {

// [SECTION] SingletonComponent

// `Base` is the component class T derives from through this one: engine::Component unless T is
// also something more (GameManager is the game's GameFlow).
template <class T, class Base = engine::Component>
class SingletonComponent : public Base {
  public:
    // The live instance, created when there is none. Only for a T with kCreateOnDemand; the
    // others, built by their owners, are reached through FindInstance().
    static T& Instance() {
        static_assert(T::kCreateOnDemand,
                      "this type is not created on demand: its owner builds it, and callers use "
                      "FindInstance(), which is null until then");
        if (!instance_) engine::GameObject::Create(T::kClassName)->template AddComponent<T>();
        return *instance_;
    }
    // The live instance, or null; never creates one.
    static T* FindInstance() { return instance_.get(); }
    static bool HasInstance() { return static_cast<bool>(instance_); }

    // Keeps the object across scene loads. Awake reads it, so a scene sets it while the object
    // is still inactive (or T's constructor sets it).
    bool dontDestroyOnLoad = false;

    void Awake() override {
        static_assert(
            requires {
                { T::kClassName } -> std::convertible_to<const char*>;
                { T::kCreateOnDemand } -> std::convertible_to<bool>;
            },
            "a singleton type states kClassName and kCreateOnDemand (see singleton.h)");
        T* self = static_cast<T*>(this);
        if (instance_ && instance_ != self) {
            this->gameObject().SetActive(false);
            engine::Destroy(&this->gameObject());
            return;
        }
        instance_ = self;
        if (dontDestroyOnLoad) engine::DontDestroyOnLoad(&this->gameObject());
    }
    void OnDestroy() override {
        if (IsRegistered()) instance_.Reset();
    }

  protected:
    bool IsRegistered() const { return instance_ == static_cast<const T*>(this); }

  private:
    static inline engine::Ref<T> instance_;
};

// [SECTION] SingletonManager

// A singleton service that starts up once: Idle until its component starts, Starting while its
// Loader runs, Finished once the Loader calls OnFinished(). There is no way back to Idle.
template <class T>
class SingletonManager : public SingletonComponent<T> {
  public:
    enum class ManagerStatus { Idle = 0, Starting = 1, Finished = 2 };

    // Runs the start-up routine; its first step (and the Loader's) runs inside this call.
    void Start() override { this->StartRoutine(StartUp()); }
    // Logs "<object name> was finished" and marks the start-up as done.
    virtual void OnFinished() {
        engine::Log(this->name(), " was finished");
        status = ManagerStatus::Finished;
    }
    ManagerStatus GetManagerStatus() const { return status; }

  protected:
    // The manager's own start-up; it calls OnFinished() when done.
    virtual engine::Routine Loader() = 0;

    ManagerStatus status = ManagerStatus::Idle;

  private:
    engine::Routine StartUp() {
        if (status != ManagerStatus::Idle) co_return;
        status = ManagerStatus::Starting;
        engine::Log(this->name(), " is starting...");
        co_await Loader();
    }
};

// [SECTION] SpawnedSingleton

// A singleton whose Loader starts when asked, after a delay of real time (it keeps counting
// while the game is paused with a time scale of 0). Kept across scene loads unless a scene
// says otherwise.
template <class T>
class SpawnedSingleton : public SingletonComponent<T> {
  public:
    SpawnedSingleton() { this->dontDestroyOnLoad = true; }

    // Starts the Loader after `delay` real seconds. A start asked for earlier is cancelled
    // first ("<T> was stopped"), together with its Loader if that is still running.
    void Instantiate(float delay) {
        if (delayedStart_.id != 0) {
            engine::Log(T::kClassName, " was stopped");
            this->StopRoutine(delayedStart_);
            this->StopRoutine(loader_);
        }
        delayedStart_ = this->StartRoutine(DelayedStart(delay));
    }

  protected:
    virtual engine::Routine Loader() = 0;

  private:
    engine::Routine DelayedStart(float delay) {
        if (delay > 0) {
            engine::Log(T::kClassName, " will start in ", delay, " seconds");
            co_await engine::WaitRealtime(delay);
        }
        engine::Log(T::kClassName, " is starting...");
        loader_ = this->StartRoutine(Loader());
        engine::Log(T::kClassName, " is started");
    }

    // Kept once started, even after the routine ended: a later Instantiate reports the stop.
    engine::RoutineHandle delayedStart_;
    engine::RoutineHandle loader_;
};

}  // namespace zelk
