// Where the player's profile lives: key "userData" of the save file "userData.json" in the data
// directory. GameManager loads it once at start-up, saves after every change and flushes on
// quit. Saving costs the caller a copy of the record; its serialization and the disk write
// happen on the save store's writer thread (sdk/save/save_file.h).
#pragma once

#include <string_view>

#include "records/game_events.h"
#include "records/profile_gate.h"
#include "records/user_data.h"
#include "sdk/save/save_file.h"

inline constexpr std::string_view kProfileFileName = "userData.json";
inline constexpr std::string_view kProfileKey = "userData";
// The save file's type tag for the record.
inline constexpr std::string_view kProfileTypeTag = "UserData,CatwalkCrown";

// The label of the copy a profile is kept as before its repairs (sdk::SaveStore::KeepCopy).
inline constexpr std::string_view kRepairedCopyLabel = "before-repair";

// A fresh default profile (first login now) overlaid with the saved one, if there is one, and
// passed through the loading gate (records/profile_gate.h) against `limits`. A file that cannot
// be read, or whose "userData" is no object, is kept aside by the save store, which then loads
// its backup. When the gate read or repaired anything, the file as it was read is kept beside
// it as "userData.json.before-repair-<n>" before anything is saved over it.
UserData LoadProfile(sdk::SaveStore& store = sdk::SaveStore::Default(),
                     const ProfileLimits& limits = {});
// Replaces the saved profile with `data`.
void SaveProfile(const UserData& data, sdk::SaveStore& store = sdk::SaveStore::Default());
// Blocks until the last SaveProfile is on disk; false when a write failed (it was logged).
bool FlushProfile(sdk::SaveStore& store = sdk::SaveStore::Default());

// [SECTION] The save at a level's end
//
// A finished level is on disk before the next one starts. LevelFinished is raised once the
// level's end is saved; the flow then calls WaitUntilWritten when the next scene loads (the
// way out of a level, to the next one or home). In play that save was made seconds before (the
// results, the flight, a tap), so the call returns at once; only a run faster than the disk,
// such as headless autoplay, waits there, a frame that then takes as long as the write.
class LevelEndSave {
  public:
    // Listens for LevelFinished while it lives.
    explicit LevelEndSave(sdk::SaveStore& store = sdk::SaveStore::Default());
    // Blocks until the profile's save made when the last level finished is on disk.
    void WaitUntilWritten();

  private:
    sdk::SaveStore& store_;
    sdk::SaveTicket ticket_;
    game_events::Subscription onLevelFinished_;
};
