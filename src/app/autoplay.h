// Headless autoplay: the real game played level after level by the scripted player's taps
// (start, a card a round by the chosen policy, collect or replay, home), with one line printed
// per finished level and the profile's invariants checked after each; at the end a short
// balance report (places, likes, levels per map and topic unlock, the wallet's curve).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/scripted_player.h"
#include "engine/core/wallclock.h"

struct UserData;

namespace app {

// "best", "worst", "random" or "idle"; nothing for any other text.
std::optional<ScriptedPlayer::Policy> ParsePolicy(std::string_view text);

// What the profile must hold after a finished level, given what the run has seen.
struct ProfileExpectations {
    int playTime = 0;            // the play count: one more per finished level
    double wallet = 0;           // the rubies at the start plus every payment
    int topicCount = 0;          // valid topic indexes are below this
    int mapCount = 0;            // maps in the map table; currentMap is 1 to this
    int dailyDays = 0;           // days of the daily calendar (0: not checked)
    int onlineGifts = 0;         // gifts of the online chain (0: not checked)
    engine::DateTime now;        // the wall clock's time
    bool clockWentBack = false;  // the calendar had days past today when the run began
    // The queen road: the stars banked and waiting (the stars the levels paid, less what the
    // queen spent on starting again) and the entries of the rank list.
    int stars = 0;
    int rankCount = 0;
    int randomBuyCount = 1;  // the next draw's number: one more per draw bought
};

// The first invariant `profile` breaks, as "field: what it holds, what it should"; "" when
// it holds them all: ownership entries only 0 or 1, every current choice owned (-1 allowed for
// effects), the wallet not negative and equal to what was paid and spent (the wardrobe's draws
// included), the draw count, the play count, topic lists of valid indexes, the current map
// within the map table, daily states of 0 to 3 with no day past today reached, the online gift
// index within the chain (or -1), achievement states of a play count or -1 (plays) and of 0 or
// -1 (collections), the road's rank within 0..500, its stars (banked and waiting) as paid, and
// the name tag within the rank list.
std::string BrokenInvariant(const UserData& profile, const ProfileExpectations& expected);

// Plays `levels` levels headless with `policy`; the player's own draws come from `seed`. The
// wall clock runs with the game's virtual time from the moment the run starts, and moves on by
// `daysPerLevel` days after every level, so a long run crosses days and month ends (and the
// online gifts' waits pass as the levels play). The player claims what the home screen's reward
// features offer by its policy. Returns the exit status: 0 when every level finished with the
// invariants held, 1 when one broke (printed with the level, the field and the values) or a
// level got stuck.
int RunAutoplay(int levels, ScriptedPlayer::Policy policy, uint64_t seed, double daysPerLevel = 0);

}  // namespace app
