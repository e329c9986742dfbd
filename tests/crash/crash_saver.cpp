// crash_saver DATA_DIR COUNT: a game that does nothing but save, for the crash test. It owns
// the data directory the way the game does, loads the profile with the game's loader, then
// COUNT times raises playWinTime, saves and flushes, and prints "saved N" once the profile
// with playWinTime N is on disk. Whatever was printed last is a save that must survive a kill.
#include <cstdio>
#include <cstdlib>

#include "engine/platform/data_lock.h"
#include "engine/platform/platform.h"
#include "records/profile_store.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: crash_saver DATA_DIR COUNT\n");
        return 2;
    }
    engine::SetDataDirectory(argv[1]);
    engine::DataLock lock;
    engine::DataLockResult locked = lock.TryLock(engine::DataDirectory());
    if (locked.status != engine::DataLockStatus::Held) {
        std::fprintf(stderr, "crash_saver: %s\n", locked.message.c_str());
        return 3;
    }
    UserData data = LoadProfile();
    for (long i = std::strtol(argv[2], nullptr, 10); i > 0; --i) {
        ++data.playWinTime;
        SaveProfile(data);
        if (!FlushProfile()) return 1;
        std::printf("saved %d\n", data.playWinTime);
        std::fflush(stdout);
    }
    return 0;
}
