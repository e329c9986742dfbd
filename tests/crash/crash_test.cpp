// The game and a saving stand-in are killed with SIGKILL at random moments, then the game
// starts again from the same data directory. After every kill the profile must be a complete
// save no older than the last one flushed (minus one), and after the next start no temporary
// file of a killed write may be left. Levels played headless are killed the same way: the
// profile keeps every finished level, and rubies still flying at the kill are paid at the next
// start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/random.h"
#include "engine/platform/platform.h"
#include "engine/testing/harness.h"
#include "records/profile_store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 30;
constexpr int kMaxSaverKillMs = 300;
constexpr uint64_t kSeed = 20261230;

// Starts `args` with stdout and stderr going to `outPath`. The child dies with the test.
pid_t Start(const std::vector<std::string>& args, const std::string& outPath) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::string Text(const std::string& path) {
    return engine::ReadFile(path).value_or("");
}

std::vector<std::string> GameArgs(const std::string& dir) {
    return {CATWALK_GAME, "--headless", "--data-dir", dir, "--run-until-scene", "1"};
}

// The N of the last "saved N" line, or -1.
int LastSaved(const std::string& output) {
    size_t at = output.rfind("saved ");
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + 6);
}

// The profile's playWinTime, or -1 (with a test failure) when the file is not a whole save.
int SavedPlayWinTime(const std::string& dir) {
    std::string text = Text(dir + "/" + std::string(kProfileFileName));
    nlohmann::json save = nlohmann::json::parse(text, nullptr, false);
    const char* key = kProfileKey.data();
    if (save.is_object() && save.contains(key) && save[key].is_object() &&
        save[key].value("__type", "") == kProfileTypeTag && save[key].contains("value") &&
        save[key]["value"].is_object() && save[key]["value"].contains("playWinTime") &&
        save[key]["value"]["playWinTime"].is_number_integer()) {
        return save[key]["value"]["playWinTime"].get<int>();
    }
    ADD_FAILURE() << "the profile is not a save file of the profile: " << text.substr(0, 200);
    return -1;
}

// The profile's value of `field` as a number, or NaN.
double SavedNumber(const std::string& dir, const char* field) {
    nlohmann::json save =
        nlohmann::json::parse(Text(dir + "/" + std::string(kProfileFileName)), nullptr, false);
    const char* key = kProfileKey.data();
    if (!save.is_object() || !save.contains(key) || !save[key].contains("value")) return NAN;
    const nlohmann::json& value = save[key]["value"];
    return value.contains(field) && value[field].is_number() ? value[field].get<double>() : NAN;
}

// The rubies the reward features gave in `output`: its "level N: rewards claimed R rubies"
// lines.
double ClaimedRubies(const std::string& output) {
    const std::string label = ": rewards claimed ";
    double sum = 0;
    for (size_t at = output.find(label); at != std::string::npos; at = output.find(label, at + 1))
        sum += std::atof(output.c_str() + at + label.size());
    return sum;
}

// The numbers after `label` on the lines of `output` that start with "level ".
std::vector<double> LevelNumbers(const std::string& output, const std::string& label) {
    std::vector<double> numbers;
    size_t line = 0;
    while ((line = output.find("level ", line)) != std::string::npos) {
        size_t end = output.find('\n', line);
        if (end == std::string::npos) break;  // a line the kill cut short
        std::string text = output.substr(line, end - line);
        size_t at = text.find(label);
        if (text.find(": topic ") != std::string::npos && at != std::string::npos)
            numbers.push_back(std::atof(text.c_str() + at + label.size()));
        line = end;
    }
    return numbers;
}

// Names in `dir` that contain `fragment`.
std::vector<std::string> Named(const std::string& dir, const std::string& fragment) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.find(fragment) != std::string::npos) names.push_back(name);
    }
    return names;
}

TEST(Crash, KilledSavesAndStartUpsLeaveALoadableProfile) {
    engine::testing::TempDir data, work;
    const std::string& dir = data.path();
    const std::string out = work.path() + "/run.out";
    auto runGame = [&] { return Wait(Start(GameArgs(dir), out)); };

    // A first full start makes the profile; how long it takes is the range of kill moments
    // for the game's own start-ups.
    Clock::time_point begin = Clock::now();
    int status = runGame();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Text(out);
    auto startupMs =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count());

    engine::Random::InitState(kSeed);
    int lastSaved = 0;
    int killsMidWrite = 0;
    for (int round = 0; round < kRounds; ++round) {
        bool saver = round % 2 == 0;
        int delayMs = engine::Random::Range(0, (saver ? kMaxSaverKillMs : startupMs) + 1);
        SCOPED_TRACE(testing::Message()
                     << "round " << round << (saver ? ", saver" : ", game") << " killed after "
                     << delayMs << " ms (seed " << kSeed << ")");
        std::vector<std::string> args = GameArgs(dir);
        if (saver) args = {CATWALK_CRASH_SAVER, dir, "1000000"};
        pid_t pid = Start(args, out);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(pid, SIGKILL);
        status = Wait(pid);
        // A game start-up may have finished before its kill; a saver never does.
        bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (!saver && WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << Text(out);
        if (saver) lastSaved = std::max(lastSaved, LastSaved(Text(out)));
        if (!Named(dir, ".tmp-").empty()) ++killsMidWrite;
        EXPECT_GE(SavedPlayWinTime(dir), lastSaved - 1) << "right after the kill";

        status = runGame();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the next start failed: " << Text(out);
        EXPECT_GE(SavedPlayWinTime(dir), lastSaved - 1) << "after the next start";
        EXPECT_EQ(Named(dir, ".tmp-"), std::vector<std::string>{}) << "left after the next start";
        EXPECT_EQ(Named(dir, ".corrupt-"), std::vector<std::string>{}) << "a torn file was found";
    }
    EXPECT_GT(lastSaved, 0) << "the saver never completed a save";
    std::printf("%d of %d kills left a temporary file; last completed save: %d\n", killsMidWrite,
                kRounds, lastSaved);
}

TEST(Crash, KilledLevelsKeepEveryFinishedLevelAndPayTheRubiesInFlight) {
    engine::testing::TempDir data, work;
    const std::string& dir = data.path();
    const std::string out = work.path() + "/run.out";
    // Random cards (and so no bonus bought): every ruby paid stays in the wallet, doubled ones
    // included, with the free rewards claimed on a new day after every level.
    // The ads fill every load, half of them or none, by turns.
    auto autoplay = [&](int levels, int seed) {
        const char* fills[] = {"fill=1", "fill=0.5", "fill=0"};
        return std::vector<std::string>{
            CATWALK_GAME, "--headless",           "--data-dir",       dir,
            "--autoplay", std::to_string(levels), "--policy",         "random",
            "--seed",     std::to_string(seed),   "--days-per-level", "1",
            "--ads",      fills[seed % 3]};
    };
    // One whole level first: its length is the unit of the kill moments.
    Clock::time_point begin = Clock::now();
    int status = Wait(Start(autoplay(1, 1), out));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Text(out);
    auto levelMs =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count());

    engine::Random::InitState(kSeed);
    int killedInFlight = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Anywhere in the first four levels: rounds, rating shows, flights, result screens.
        int delayMs = engine::Random::Range(0, 4 * levelMs);
        SCOPED_TRACE(testing::Message() << "round " << round << ", killed after " << delayMs
                                        << " ms (seed " << kSeed << ")");
        const double playsBefore = SavedNumber(dir, "playTime");
        // A kill before the child has opened its output must not leave the last run's lines.
        fs::remove(out);
        pid_t pid = Start(autoplay(1000, round + 2), out);
        if (round % 3 == 2) {
            // Every third kill waits for a payment on record: it comes on the result screen,
            // where the summary has put the place's rubies in flight before the collect, or
            // while they fly.
            Clock::time_point until = Clock::now() + std::chrono::milliseconds(4 * levelMs);
            while (Clock::now() < until &&
                   Text(dir + "/userData.json").find("\"rubyInFlight\":0,") != std::string::npos)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        }
        kill(pid, SIGKILL);
        Wait(pid);
        const size_t finished = LevelNumbers(Text(out), "wallet ").size();
        const double plays = SavedNumber(dir, "playTime");
        ASSERT_FALSE(std::isnan(plays))
            << "the profile is not whole: " << Text(dir + "/userData.json");
        // A level printed as finished is on disk: its save was written before the next scene.
        EXPECT_GE(plays, playsBefore + double(finished));
        const double flying = SavedNumber(dir, "rubyInFlight");
        killedInFlight += flying > 0;
        const double owed = SavedNumber(dir, "currentRuby") + flying;

        // The next start pays what was flying, plays a level and finds the profile whole.
        status = Wait(Start(autoplay(1, 1000 + round), out));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the next start broke the profile: " << Text(out);
        std::vector<double> wallet = LevelNumbers(Text(out), "wallet ");
        std::vector<double> paid = LevelNumbers(Text(out), "rubies paid ");
        ASSERT_EQ(wallet.size(), 1u) << Text(out);
        EXPECT_NEAR(wallet[0], owed + paid[0] + ClaimedRubies(Text(out)), 1)
            << "rubies in flight at the kill: " << flying;
        EXPECT_EQ(SavedNumber(dir, "rubyInFlight"), 0);
        EXPECT_EQ(Named(dir, ".corrupt-"), std::vector<std::string>{}) << "a torn file was found";
    }
    std::printf("%d of %d kills came with rubies earned and not yet in the wallet\n",
                killedInFlight, kRounds);
    EXPECT_GT(killedInFlight, 0);
}

}  // namespace
