// The game clock's pauses, each with an owner. Scaled time runs at the base scale only while no
// hold is taken; a pop-up, a full-screen ad, an offer or a gate takes its own TimeHold and
// releases only that one, so one owner letting go never restarts a clock another still holds.
//
//   engine::TimeHold clockHold_{"reward offer"};   // a member of the owner
//   clockHold_.Hold();                              // the game stands still
//   clockHold_.Release();                           // runs again unless someone else holds it
//
// The holds write Time::timeScale (0 while any is taken, the base scale otherwise) whenever one
// changes; game code reads the clock, it does not set the scale. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TimeHold {
  public:
    // `owner` names the hold in TimeHolds::Owners (and so in logs and test messages).
    explicit TimeHold(std::string_view owner);
    // A hold dies with its owner: a destroyed pop-up never keeps the game frozen.
    ~TimeHold();
    TimeHold(const TimeHold&) = delete;
    TimeHold& operator=(const TimeHold&) = delete;

    // Stops the game clock. Holding again while held is still one hold.
    void Hold();
    // Gives back this hold only; releasing one not taken does nothing.
    void Release();
    bool IsHeld() const;
    const std::string& owner() const { return owner_; }

  private:
    std::string owner_;
};

struct TimeHolds {
    // Any hold taken: scaled time stands still.
    static bool IsAnyHeld();
    // The owners of the holds taken, oldest first.
    static std::vector<std::string> Owners();
    // The scale the clock runs at while nobody holds it (1 unless the game chooses a speed).
    static void SetBaseScale(float scale);
    static float BaseScale();
    // Forgets every hold and the base scale (with Time::Reset, at engine start).
    static void Reset();
};

}  // namespace engine
