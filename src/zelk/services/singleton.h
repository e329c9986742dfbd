// Component singletons: one live instance of a component type T, reachable as T::Instance().
//
//   class AdsManager : public zelk::SingletonManager<AdsManager> {
//     public:
//       static constexpr const char* kClassName = "AdsManager";
//     protected:
//       engine::Routine Loader() override;   // calls OnFinished() when its start-up is done
//   };
//
// C++ cannot name a class at run time, so every T declares `static constexpr const char*
// kClassName`: the name of the object Instance() creates and of T's log lines.
//
// A second live instance never survives its creation: in its Awake its whole object (with the
// object's other components and children) is switched off at once and destroyed at the end of
// the frame, so nothing of it starts or updates. A subclass that overrides Awake calls the base
// first and returns when IsRegistered() is false; one that overrides OnDestroy calls the base.
// Instance() is for the main thread only.
#pragma once

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace zelk {

namespace detail {

// The creation hook of both bases: `self` becomes the instance held by `slot`, or retires its
// whole object when another live instance holds it. Returns whether `self` was registered.
template <class T>
bool ClaimInstance(engine::Ref<T>& slot, T* self, bool dontDestroyOnLoad) {
    if (slot && slot != self) {
        self->gameObject().SetActive(false);
        engine::Destroy(&self->gameObject());
        return false;
    }
    slot = self;
    if (dontDestroyOnLoad) engine::DontDestroyOnLoad(&self->gameObject());
    return true;
}

template <class T>
void ReleaseInstance(engine::Ref<T>& slot, const T* self) {
    if (slot == self) slot.Reset();
}

// The live instance, or a new object named T::kClassName whose T registers itself in Awake.
template <class T>
T& InstanceOrCreate(const engine::Ref<T>& slot) {
    if (!slot) engine::GameObject::Create(T::kClassName)->template AddComponent<T>();
    return *slot;
}

}  // namespace detail

// [SECTION] SingletonComponent

template <class T>
class SingletonComponent : public engine::Component {
  public:
    static T& Instance() { return detail::InstanceOrCreate(instance_); }
    static bool HasInstance() { return static_cast<bool>(instance_); }

    // Keeps the object across scene loads. Awake reads it, so a scene sets it while the object
    // is still inactive (or T's constructor sets it).
    bool dontDestroyOnLoad = false;

    void Awake() override {
        detail::ClaimInstance(instance_, static_cast<T*>(this), dontDestroyOnLoad);
    }
    void OnDestroy() override { detail::ReleaseInstance(instance_, static_cast<const T*>(this)); }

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
// while the game is paused with a time scale of 0).
template <class T>
class SpawnedSingleton : public engine::Component {
  public:
    static T& Instance() { return detail::InstanceOrCreate(instance_); }

    // As for SingletonComponent, but kept across scene loads unless a scene says otherwise.
    bool dontDestroyOnLoad = true;

    void Awake() override {
        detail::ClaimInstance(instance_, static_cast<T*>(this), dontDestroyOnLoad);
    }
    void OnDestroy() override { detail::ReleaseInstance(instance_, static_cast<const T*>(this)); }

    // Starts the Loader after `delay` real seconds. A start asked for earlier is cancelled
    // first ("<T> was stopped"), together with its Loader if that is still running.
    void Instantiate(float delay) {
        if (delayedStart_.id != 0) {
            engine::Log(T::kClassName, " was stopped");
            StopRoutine(delayedStart_);
            StopRoutine(loader_);
        }
        delayedStart_ = StartRoutine(DelayedStart(delay));
    }

  protected:
    virtual engine::Routine Loader() = 0;
    bool IsRegistered() const { return instance_ == static_cast<const T*>(this); }

  private:
    engine::Routine DelayedStart(float delay) {
        if (delay > 0) {
            engine::Log(T::kClassName, " will start in ", delay, " seconds");
            co_await engine::WaitRealtime(delay);
        }
        engine::Log(T::kClassName, " is starting...");
        loader_ = StartRoutine(Loader());
        engine::Log(T::kClassName, " is started");
    }

    // Kept once started, even after the routine ended: a later Instantiate reports the stop.
    engine::RoutineHandle delayedStart_;
    engine::RoutineHandle loader_;
    static inline engine::Ref<T> instance_;
};

}  // namespace zelk
