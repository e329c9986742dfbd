// --clock: the wall clock a run starts from, for testers who want a given day or moment (the
// daily calendar's midnight, a month end, an online gift's wait). Either a local date and time,
// "2027-03-31T23:59:50", or an offset from now, "+3d", "-2h", "+90m", "+30s" (a number with a
// sign and a unit, fractions allowed). From there the clock runs on as time passes.
#pragma once

#include <optional>

#include "engine/core/wallclock.h"

namespace app {

struct ClockSetting {
    std::optional<engine::DateTime> at;  // the moment the run starts at
    double offsetSeconds = 0;            // otherwise: now moved by this
};

// The setting `text` gives; nothing when it is neither form (or a date that does not exist).
std::optional<ClockSetting> ParseClock(const char* text);
// Makes the wall clock start at `setting` now and run on in real time.
void ApplyClock(const ClockSetting& setting);

}  // namespace app
