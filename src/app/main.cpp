// catwalk-crown: the game's entry point. Parses the command line, claims the data directory,
// and runs the chosen mode through an AppSession: in a window, headless, or offscreen for a
// screenshot.
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "ads_game/ads_stack.h"
#include "app/app_session.h"
#include "app/autoplay.h"
#include "app/build_info.h"
#include "app/clock_option.h"
#include "app/demo_scene.h"
#include "app/frame_times.h"
#include "app/icon_render.h"
#include "app/input_recording.h"
#include "app/notification_tools.h"
#include "app/run_files.h"
#include "app/scripted_player.h"
#include "app/shipped_files.h"
#include "app/startup_run.h"
#include "app/stress_scene.h"
#include "core/game_manager.h"
#include "customize/customize_ui_manager.h"
#include "engine/assets/assets.h"
#include "engine/backends/gl_renderer.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/str.h"
#include "engine/core/time.h"
#include "engine/core/wallclock.h"
#include "engine/platform/data_lock.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "engine/ui/ui.h"
#include "flow/scene_flow.h"
#include "records/catalogue_loader.h"
#include "records/content_validator.h"
#include "scenes/game_scenes.h"
#include "scenes/shell_scenes.h"
#include "sdk/http/http.h"
#include "sdk/review/in_app_review.h"
#include "shell/create_active_manager.h"
#include "zelk/services/services_settings.h"

namespace {

enum class Mode {
    Window,
    Headless,
    Screenshot,
    ValidateContent,
    RenderIcons,
    ContactSheets,
    DeliverNotifications,
    ScheduleReminders,
};

struct Options {
    Mode mode = Mode::Window;
    std::string dataDir;
    uint64_t seed = 0;
    bool seeded = false;
    double seconds = 30.0;  // headless: virtual seconds to run
    std::string screenshot;
    std::string scene = "game";
    double at = 2.0;          // screenshot: the virtual time of the frame
    int runUntilScene = -1;   // headless: run the game until this scene has started
    std::string contentRoot;  // the content folder every mode reads (default: content/)
    std::string only;         // render-icons: one kind of picture
    std::string sheetsDir;    // contact-sheets: where the sheets go
    int autoplay = 0;         // headless: levels the scripted player plays (0: none)
    double daysPerLevel = 0;  // autoplay: calendar days the wall clock skips after each level
    std::optional<app::ClockSetting> clock;  // the wall clock's start (default: the system's)
    app::ScriptedPlayer::Policy policy = app::ScriptedPlayer::Policy::Best;
    bool timed = false;  // --seconds given: a window run ends by itself
    std::string record;  // window: where the recording of the run goes
    std::string replay;  // headless: the recording to play back
    // window: frames of 1/60 s of game time, as fast as they draw
    bool unpaced = false;
    // the wardrobe's developer aid: L swaps the first walk's clip
    bool animOverride = false;
    bool frameTimes = false;  // window: print the frame-time percentiles at the end
    bool help = false;
    bool version = false;
    // The platform services' addresses, replacing the authored ones when given.
    std::optional<std::string> remoteConfig, analyticsExport, probeUri;
};

// [SECTION] Scenes

// What --scene can show, in the order --help lists them.
struct SceneChoice {
    const char* name;
    const char* what;
};
constexpr SceneChoice kScenes[] = {
    {"game",
     "the game from its start-up scene: consent, loading, home screen,\n"
     "              level (the default)"},
    {"gameplay",
     "the game-play scene: the game on a fresh profile (or --data-dir's)\n"
     "              brought into a level by the taps a player makes: consent,\n"
     "              then start; a screenshot plays on: a card every round,\n"
     "              collect or replay, the next level"},
    {"customize",
     "the wardrobe: the game on a fresh profile (or --data-dir's) opened\n"
     "              from the home screen's STYLE button; --at counts from\n"
     "              the wardrobe's opening"},
    {"queen",
     "the queen road: the game brought to its home screen on a fresh\n"
     "              profile (or --data-dir's), whose QUEEN button is tapped"},
    {"demo",
     "the engine demo: a runway, a walking model, sparkles and a panel\n"
     "              whose button fills a bar"},
    {"stress",
     "the renderer's stress scene: four dressed rigs, 60 props,\n"
     "              300 particles and 150 UI nodes"},
    {"showcase",
     "the model showcase: every item, face and skin as a card to try\n"
     "              on the player's figure, models by index, the animations"},
};

bool IsKnownScene(const std::string& name) {
    for (const SceneChoice& s : kScenes)
        if (name == s.name) return true;
    return false;
}

// The game and the game-play scene play the game's own scenes; the others are one scene each.
bool PlaysTheGame(const std::string& scene) {
    return scene == "game" || scene == "gameplay" || scene == "customize" || scene == "queen";
}

void RegisterScene(const std::string& name) {
    if (PlaysTheGame(name)) RegisterGameScenes();
    if (name == "demo") app::RegisterDemoScene(0);
    if (name == "stress") app::RegisterStressScene(0);
    if (name == "showcase") RegisterShowcaseScene(0);
}

// [SECTION] Usage

void PrintUsage() {
    std::puts(
        "usage: catwalk-crown [--scene NAME] [--data-dir DIR] [--seed S]\n"
        "         Plays in a window (portrait 540 x 960, resizable); with no arguments, the game.\n"
        "         --seconds N: the scripted player plays level after level (start, a card\n"
        "         every round, collect, home) for N seconds of game time (a slow machine takes\n"
        "         longer to get there), then the game quits; the window may be invisible.\n"
        "         --record FILE: writes the seed and every tap with its frame to FILE.\n"
        "         --unpaced: every frame is 1/60 s of game time, drawn as fast as it can be\n"
        "         (no frame cap, no vsync): a --seconds run then takes as long as its frames\n"
        "         take to draw.\n"
        "         --anim-override: in the wardrobe, the key L swaps the first walk's clip for\n"
        "         another (a developer aid).\n"
        "         --frame-times: prints the wall-clock time between frames at the end (p50,\n"
        "         p95, p99, worst and the median frame rate).\n"
        "       catwalk-crown --headless --replay FILE --data-dir DIR\n"
        "         Plays a recording headless on DIR (the recorded run's data directory as it\n"
        "         was, or an empty one for a fresh profile): its seed, taps and frame times.\n"
        "       catwalk-crown --headless [--seconds N]\n"
        "         Runs the game's own scenes from the start-up on, headless, for N seconds of\n"
        "         virtual time (default 30), agreeing to the consent popup as a player would and\n"
        "         tapping nothing else; prints the scenes started and the level's events.\n"
        "       catwalk-crown --headless --run-until-scene N\n"
        "         Starts the game headless, agrees to the consent popup as a player would,\n"
        "         and runs until scene N (1 game play, 2 customization, 3 queen event) has\n"
        "         started; exit status 1 if it does not within 120 s of game time.\n"
        "       catwalk-crown --headless --autoplay N [--policy best|worst|random|idle]\n"
        "                     [--days-per-level X]\n"
        "         Plays N whole levels headless by taps (start, a card a round by the policy,\n"
        "         collect or replay, home); prints a line per level (topic, place, score,\n"
        "         likes, rubies paid, wallet after) and a balance report, and checks the\n"
        "         profile after every level: exit status 1 when it breaks. On the home screen\n"
        "         it claims the daily reward, the online gifts and the achievements by the\n"
        "         policy (best: every claim, by ad too; worst, random: the free ones; idle:\n"
        "         none). The wall clock runs with the game's time and skips X days (default 0)\n"
        "         after every level.\n"
        "       Any mode that plays takes --ads fill=F,latency=S,viewer=V,rewarded=V,shows=fail\n"
        "         (the simulated ad SDKs: fill rate 0..1, load latency in seconds, how\n"
        "         full-screen or rewarded ads are treated: watch, close or manual).\n"
        "       catwalk-crown --screenshot OUT.png [--scene NAME] [--at SECONDS]\n"
        "         Renders the scene offscreen at that moment of virtual time (default 2)\n"
        "         and writes the frame as PNG.\n"
        "       catwalk-crown --validate-content [--content-root DIR]\n"
        "         Checks every catalogue and asset address under content/ and lists every\n"
        "         problem; exit status 1 when there is any.\n"
        "       catwalk-crown --render-icons [--only items|models|effects|anims|topics|maps]\n"
        "         Renders the pictures the catalogues name (item cards, model cards, effect,\n"
        "         animation, topic and map pictures) from the content, offscreen, into\n"
        "         Sprites/ under the content root.\n"
        "       catwalk-crown --contact-sheets OUT_DIR\n"
        "         Renders every item worn, every model, effect, topic and map picture and every\n"
        "         walk and win animation into PNG sheets in OUT_DIR.\n"
        "       catwalk-crown --version\n"
        "         Prints the version, the commit the game was built from and how it was built.\n"
        "       catwalk-crown --deliver-notifications [--data-dir DIR]\n"
        "         Shows the profile's notifications that are due through the desktop's\n"
        "         notification service and leaves the rest pending; a desktop timer runs it\n"
        "         (docs/notifications.md). Does nothing while a game plays on the profile.\n"
        "       catwalk-crown --schedule-reminders [--data-dir DIR]\n"
        "         Schedules the twelve reminders (1 to 30 days from now) on the profile,\n"
        "         replacing the earlier ones; the game itself never does (for testers).\n"
        "       --creative-tool: the game-play scene carries the capture tool for promotional\n"
        "         footage (it unlocks everything on the profile once; drop-downs for the map\n"
        "         and the topic; HIDE TOOLS for a clean picture, the corner dot to bring them "
        "back).\n"
        "       --review-error CODE: the in-app review service fails its requests with CODE\n"
        "         (NoError, ServiceUnavailable, RequestExpired, Cancelled, InternalError), so\n"
        "         the rating prompt's five stars can be tried against each failure.\n"
        "       Any mode takes --content-root DIR to read the game's content from DIR instead\n"
        "         of the build's content/ folder (an installed game: the one it was installed\n"
        "         with).\n"
        "       Any mode takes --clock TIME to start the wall clock (the daily calendar's and\n"
        "         the online gifts' time) at a local time, 2027-03-31T23:59:50, or at an offset\n"
        "         from now, +3d, -2h, +90m or +30s; it runs on from there.\n"
        "       Playing modes take --remote-config URL (the remote settings document, served by\n"
        "         tools/remote-config-server), --analytics-export URL (an OTLP/HTTP logs\n"
        "         endpoint, e.g. http://127.0.0.1:4318/v1/logs) and --probe-uri URL (the page\n"
        "         the connectivity check fetches); docs/services.md says more.\n"
        "\n"
        "Values: --seed S is an integer from 0 to 18446744073709551615; --seconds N and --at\n"
        "  SECONDS are from 0 to 86400 (a day of game time); --autoplay N is from 1 to 1000000\n"
        "  levels; --run-until-scene N from 0 to 4; --data-dir DIR is a folder (made when\n"
        "  missing), never empty or a file. Anything else is refused with exit status 2.\n"
        "Stopping: SIGTERM or SIGINT (Ctrl-C) ends a run that plays as a closed window does,\n"
        "  saving what is due, with exit status 128 + the signal's number; a second one ends it\n"
        "  at once.\n"
        "\n"
        "scenes (--scene NAME):");
    for (const SceneChoice& s : kScenes)
        std::printf("  %-10s  %s\n", s.name, s.what);
}

// What a refused command line prints after the line that names the argument.
void PrintShortUsage() {
    std::fputs(
        "usage: catwalk-crown [--scene NAME] [--data-dir DIR] [--seed S] [--seconds N]\n"
        "       catwalk-crown --headless [--autoplay N | --run-until-scene N | --replay FILE]\n"
        "       catwalk-crown --screenshot OUT.png [--scene NAME] [--at SECONDS]\n"
        "       catwalk-crown --validate-content | --render-icons | --contact-sheets OUT_DIR\n"
        "       catwalk-crown --help describes every mode and value\n",
        stderr);
}

void PrintNoDisplay() {
    std::puts(
        "catwalk-crown: no display is available, so no window can open.\n"
        "  To see the game without a display, render a moment of a level offscreen:\n"
        "    catwalk-crown --screenshot gameplay.png --scene gameplay --at 40");
}

// [SECTION] Command line

bool IsNotificationTool(Mode mode) {
    return mode == Mode::DeliverNotifications || mode == Mode::ScheduleReminders;
}

// The flags, and the options that take a value with what each does with it: a new option is
// one entry here (and a line of the usage).
struct Flag {
    std::string_view name;
    void (*apply)(Options&);
};
constexpr Flag kFlags[] = {
    {"--help", [](Options& o) { o.help = true; }},
    {"-h", [](Options& o) { o.help = true; }},
    {"--version", [](Options& o) { o.version = true; }},
    {"--headless", [](Options& o) { o.mode = Mode::Headless; }},
    {"--validate-content", [](Options& o) { o.mode = Mode::ValidateContent; }},
    {"--render-icons", [](Options& o) { o.mode = Mode::RenderIcons; }},
    {"--unpaced", [](Options& o) { o.unpaced = true; }},
    {"--anim-override", [](Options& o) { o.animOverride = true; }},
    {"--frame-times", [](Options& o) { o.frameTimes = true; }},
    {"--deliver-notifications", [](Options& o) { o.mode = Mode::DeliverNotifications; }},
    {"--schedule-reminders", [](Options& o) { o.mode = Mode::ScheduleReminders; }},
    {"--creative-tool", [](Options&) { CreateActiveManager::SetEnabled(true); }},
};

// Bounds of the numbers: a run of more than a day of game time, or of more levels than the
// longest soak plays, is a typing slip that would never end.
constexpr double kMaxRunSeconds = 86400;
constexpr int kMaxAutoplayLevels = 1000000;

// Numbers are read whole, in plain decimal, and within their bounds; false otherwise.
bool ParseUnsigned(const char* text, uint64_t& out) {
    const char* end = text + std::strlen(text);
    auto [stop, error] = std::from_chars(text, end, out);
    return error == std::errc() && stop == end && stop != text;
}

bool ParseInt(const char* text, int lo, int hi, int& out) {
    const char* end = text + std::strlen(text);
    int64_t value = 0;
    auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc() || stop != end || stop == text || value < lo || value > hi)
        return false;
    out = static_cast<int>(value);
    return true;
}

// "30", "2.5", ".5", "1e3"; not blanks, signs, hexadecimal, "inf" or "nan".
bool ParseSeconds(const char* text, double& out) {
    if (!std::isdigit(static_cast<unsigned char>(text[0])) && text[0] != '.') return false;
    if (std::strpbrk(text, "xX")) return false;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value >= 0 && value <= kMaxRunSeconds)) return false;
    out = value;
    return true;
}

// A folder the profile can live in: not empty, and not something that is there but no folder.
// One that cannot be made is found when the directory is claimed.
bool IsDataFolderName(const char* text) {
    if (text[0] == '\0') return false;
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(text, ec);
    return !std::filesystem::exists(status) || std::filesystem::is_directory(status);
}

struct ValueOption {
    std::string_view name;
    std::string_view form;                       // what a refusal says the value must be
    bool (*apply)(Options&, const char* value);  // false: the value is not of that form
};
constexpr ValueOption kValueOptions[] = {
    {"--data-dir", "a folder for the profile, not empty and not a file",
     [](Options& o, const char* v) {
         o.dataDir = v;
         return IsDataFolderName(v);
     }},
    {"--seed", "an integer from 0 to 18446744073709551615",
     [](Options& o, const char* v) {
         o.seeded = true;
         return ParseUnsigned(v, o.seed);
     }},
    {"--seconds", "a number of seconds from 0 to 86400",
     [](Options& o, const char* v) {
         o.timed = true;
         return ParseSeconds(v, o.seconds);
     }},
    {"--record", "a file name",
     [](Options& o, const char* v) {
         o.record = v;
         return !o.record.empty();
     }},
    {"--replay", "a recording's file name",
     [](Options& o, const char* v) {
         o.mode = Mode::Headless;
         o.replay = v;
         return !o.replay.empty();
     }},
    {"--screenshot", "a PNG file name",
     [](Options& o, const char* v) {
         o.mode = Mode::Screenshot;
         o.screenshot = v;
         return !o.screenshot.empty();
     }},
    {"--review-error", "NoError, ServiceUnavailable, RequestExpired, Cancelled or InternalError",
     [](Options&, const char* v) {
         auto code = sdk::ParseReviewErrorName(v);
         if (code) sdk::InAppReview::SetRequestError(*code);
         return code.has_value();
     }},
    {"--scene", "game, gameplay, customize, queen, demo, stress or showcase",
     [](Options& o, const char* v) {
         o.scene = v;
         return IsKnownScene(o.scene);
     }},
    {"--at", "a number of seconds from 0 to 86400",
     [](Options& o, const char* v) { return ParseSeconds(v, o.at); }},
    {"--run-until-scene", "a build index from 0 to 4",
     [](Options& o, const char* v) {
         return ParseInt(v, kStartupScene, kTransitionScene, o.runUntilScene);
     }},
    {"--autoplay", "a number of levels from 1 to 1000000",
     [](Options& o, const char* v) { return ParseInt(v, 1, kMaxAutoplayLevels, o.autoplay); }},
    {"--policy", "best, worst, random or idle",
     [](Options& o, const char* v) {
         auto policy = app::ParsePolicy(v);
         if (policy) o.policy = *policy;
         return policy.has_value();
     }},
    {"--days-per-level", "a number of days from 0 to 365",
     [](Options& o, const char* v) {
         return ParseSeconds(v, o.daysPerLevel) && o.daysPerLevel <= 365;
     }},
    {"--clock", "a local time as 2027-03-31T23:59:50, or an offset as +3d, -2h, +90m or +30s",
     [](Options& o, const char* v) {
         o.clock = app::ParseClock(v);
         return o.clock.has_value();
     }},
    {"--ads",
     "comma-separated fill=0..1, latency=SECONDS, viewer=/rewarded=watch|close|manual, shows=fail",
     [](Options&, const char* v) {
         AdsStackConfig tried;
         if (!ApplyAdsSpec(tried, v).empty()) return false;
         SetAdsCommandLine(v);
         return true;
     }},
    {"--content-root", "a folder of the game's content",
     [](Options& o, const char* v) {
         o.contentRoot = v;
         return !o.contentRoot.empty();
     }},
    {"--only", "items, models, effects, anims, topics or maps",
     [](Options& o, const char* v) {
         o.only = v;
         return app::IsPictureKind(v);
     }},
    {"--remote-config", "an http:// or https:// address of the settings document",
     [](Options& o, const char* v) {
         o.remoteConfig = v;
         return sdk::IsHttpUrl(v);
     }},
    {"--analytics-export", "an http:// or https:// address of an OTLP/HTTP logs endpoint",
     [](Options& o, const char* v) {
         o.analyticsExport = v;
         return sdk::IsHttpUrl(v);
     }},
    {"--probe-uri", "an http:// or https:// address of a page",
     [](Options& o, const char* v) {
         o.probeUri = v;
         return sdk::IsHttpUrl(v);
     }},
    {"--contact-sheets", "a folder for the sheets",
     [](Options& o, const char* v) {
         o.mode = Mode::ContactSheets;
         o.sheetsDir = v;
         return !o.sheetsDir.empty();
     }},
};

// The content check and the picture tools read content only; the notification tools work on
// the data directory without playing (they take its lock themselves and keep log.txt as the
// game left it); every other mode plays on the data directory.
bool UsesDataDir(Mode mode) {
    return mode != Mode::ValidateContent && mode != Mode::RenderIcons &&
           mode != Mode::ContactSheets && !IsNotificationTool(mode);
}

// Reads the command line into `o`; false with `refusal` set to one line that names the first
// argument refused and the form it must have.
bool Parse(int argc, char** argv, Options& o, std::string& refusal) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        bool known = false;
        for (const Flag& flag : kFlags) {
            if (a == flag.name) {
                flag.apply(o);
                known = true;
            }
        }
        for (const ValueOption& option : kValueOptions) {
            if (a != option.name) continue;
            known = true;
            if (i + 1 >= argc) {
                refusal = engine::Str(a, " needs a value: ", option.form);
                return false;
            }
            const char* value = argv[++i];
            if (!option.apply(o, value)) {
                refusal = engine::Str(a, " \"", value, "\": expected ", option.form);
                return false;
            }
        }
        if (!known) {
            refusal = engine::Str("\"", a, "\" is not an option");
            return false;
        }
    }
    return true;
}

// [SECTION] Data directory

// Exit status when the data directory belongs to another running game or cannot hold a lock.
constexpr int kExitDataDirectoryUnusable = 3;

// Makes this run the data directory's one owner, then opens the log and clears what
// killed saves left behind. The lock comes before anything else touches the directory: a
// second game on it would start log.txt afresh under the running one, log a first open again
// and overwrite the running game's saves with its own. Cleaning up is only safe while holding
// it, when no other writer can be halfway through a save; it runs once the log is open so that
// log.txt names what was removed. False (having said why on stderr) when the game must not run.
bool ClaimDataDirectory(const Options& options, engine::DataLock& lock) {
    if (!options.dataDir.empty()) engine::SetDataDirectory(options.dataDir);
    const std::string& dir = engine::DataDirectory();
    engine::DataLockResult result = lock.TryLock(dir);
    if (result.status == engine::DataLockStatus::InUse) {
        std::fprintf(stderr,
                     "catwalk-crown: the profile in %s is in use by another running game; close "
                     "that one first\n",
                     dir.c_str());
        return false;
    }
    if (result.status == engine::DataLockStatus::Error) {
        std::fprintf(stderr,
                     "catwalk-crown: cannot keep the profile in %s (%s); the game does not run "
                     "where it cannot save\n",
                     dir.c_str(), result.message.c_str());
        return false;
    }
    app::OpenRunFiles();
    engine::RemoveStaleTempFiles(dir);
    return true;
}

// A fresh profile for one run: a new directory under the system's temporary folder, removed
// with everything in it when the process ends. Held in a static made before anything saves, so
// it goes after the statics that still write the player's files as the process exits.
class FreshProfile {
  public:
    ~FreshProfile() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // The directory; "" (reported on stderr) when none could be made.
    const std::string& Make() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "catwalk-crown-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
        } else {
            std::fprintf(stderr, "catwalk-crown: cannot make a fresh profile directory in %s\n",
                         pattern.c_str());
        }
        return path_;
    }

  private:
    std::string path_;
};

// [SECTION] Modes

// The game's own scenes on a virtual clock, summarised on stdout; or the game run until a
// scene has started.
int RunHeadless(const Options& options) {
    if (options.runUntilScene >= 0) return app::RunUntilScene(options.runUntilScene);
    if (options.autoplay > 0)
        return app::RunAutoplay(options.autoplay, options.policy, options.seeded ? options.seed : 1,
                                options.daysPerLevel);
    return app::RunGameFor(options.seconds);
}

// The frames before `at`, simulated: the game-play scene is reached and played level after
// level by the scripted player's taps. Prints what it did; false when it never got to tap start.
bool PlayGamePlayUntil(app::AppSession& session, double at) {
    app::ScriptedPlayer player([&session] { session.Step(); }, app::ScriptedPlayer::Goal::Levels);
    double startedAt = -1;
    while (session.now() + app::kFrameSeconds < at - 1e-9 &&
           !engine::Application::QuitRequested()) {
        if (!player.Act()) session.Step();
        if (startedAt < 0 && player.startTapped()) startedAt = session.now();
    }
    if (engine::Application::QuitRequested()) return false;
    if (startedAt < 0) {
        std::fprintf(stderr,
                     "catwalk-crown: the home screen's start button could not be tapped "
                     "by t=%.2f s; the frame shows no level\n",
                     at);
        return false;
    }
    std::printf("catwalk-crown: consent answered, start tapped at t=%.2f s, %d card(s) picked\n",
                startedAt, player.cardsPicked());
    return true;
}

// Frames (by `frame`) until the wardrobe's controller is there: consent answered, the home
// screen's STYLE button tapped (or, on a first play's home screen, which has none, the flow asked
// to go where it leads). The game time it opened at; -1 (reported) when it did not open within a
// minute of game time.
double OpenWardrobe(app::AppSession& session, const std::function<void()>& frame) {
    constexpr double kTimeout = 60;
    app::ScriptedPlayer player(frame, app::ScriptedPlayer::Goal::Consent);
    bool requested = false;
    while (session.now() < kTimeout && !engine::Application::QuitRequested()) {
        if (SceneController::Find(kCustomizeScene)) return session.now();
        if (player.Act()) continue;
        engine::GameObject* style = app::FindControl(app::kStyleButtonPath);
        if (style && engine::IsTappable(*style) && engine::TapNode(*style, frame)) continue;
        GameManager* gm = GameManager::FindInstance();
        if (gm && gm->SceneReady(kGamePlayScene) && !requested) {
            requested = true;
            gm->CallLoadScene(kCustomizeScene);
        }
        frame();
    }
    if (!engine::Application::QuitRequested())
        std::fprintf(stderr, "catwalk-crown: the wardrobe did not open within %.0f s\n", kTimeout);
    return -1;
}

// The frames before `at` seconds of the wardrobe, counted from its opening. False when it did
// not open.
bool OpenWardrobeFor(app::AppSession& session, double at) {
    const double openedAt = OpenWardrobe(session, [&session] { session.Step(); });
    if (openedAt < 0) return false;
    while (session.now() + app::kFrameSeconds < openedAt + at - 1e-9 &&
           !engine::Application::QuitRequested())
        session.Step();
    std::printf("catwalk-crown: the wardrobe opened at t=%.2f s\n", openedAt);
    return true;
}

// The frames before `at`, simulated: the consent answered, the home screen's QUEEN button tapped
// as soon as it can be. False when it never could be.
bool PlayQueenUntil(app::AppSession& session, double at) {
    app::ScriptedPlayer player([&session] { session.Step(); }, app::ScriptedPlayer::Goal::Consent);
    engine::Ref<engine::GameObject> queen;
    bool tapped = false;
    while (session.now() + app::kFrameSeconds < at - 1e-9 &&
           !engine::Application::QuitRequested()) {
        if (player.Act()) continue;
        if (!queen) queen = app::FindControl(app::kHomeQueenPath);
        if (!tapped && queen && engine::IsTappable(*queen) &&
            engine::TapNode(*queen, [&session] { session.Step(); })) {
            tapped = true;
            std::printf("catwalk-crown: QUEEN tapped at t=%.2f s\n", session.now());
            continue;
        }
        session.Step();
    }
    if (!tapped && !engine::Application::QuitRequested())
        std::fprintf(stderr, "catwalk-crown: the QUEEN button could not be tapped by t=%.2f s\n",
                     at);
    return tapped;
}

int RunScreenshot(const Options& options) {
    app::AppSession session(app::AppSession::Kind::Screenshot);
    if (session.Init() != app::AppSession::InitResult::Ready) return 1;
    session.LoadScenes([&options] { RegisterScene(options.scene); });
    bool reached = true;
    if (options.scene == "gameplay") {
        reached = PlayGamePlayUntil(session, options.at);
    } else if (options.scene == "customize") {
        reached = OpenWardrobeFor(session, options.at);
    } else if (options.scene == "queen") {
        reached = PlayQueenUntil(session, options.at);
    } else {
        // Frames of 1/60 s on the virtual clock; only the last one, at `at`, is drawn.
        auto frames = static_cast<long>(options.at / app::kFrameSeconds + 0.5);
        for (long f = 1; f < frames && !engine::Application::QuitRequested(); ++f)
            session.Step();
    }
    // Stopped on the way: the frame that showed the quit is not the moment asked for.
    if (engine::Application::QuitRequested()) {
        std::fprintf(stderr, "catwalk-crown: stopped at t=%.2f s; %s was not written\n",
                     session.now(), options.screenshot.c_str());
        session.Shutdown();
        return 1;
    }
    bool written = session.DrawFrame(options.at > 0 ? app::kFrameSeconds : 0.0, options.screenshot);
    session.Shutdown();
    if (written)
        std::printf("catwalk-crown: wrote %s at t=%.2f s\n", options.screenshot.c_str(),
                    session.now());
    return written && reached ? 0 : 1;
}

// A window run the scripted player plays for `seconds` of game time (level after level: start, a
// card every round, collect or replay, home), then ends as a closed window ends it. Game time, not
// the wall clock: a machine that draws slowly reaches the same moment of the game, only later.
// Prints how long it ran.
void PlayWindowFor(app::AppSession& session, double seconds) {
    app::ScriptedPlayer player([&session] { session.Frame(); }, app::ScriptedPlayer::Goal::Levels);
    while (!engine::Application::QuitRequested() && engine::Time::unscaledTime < seconds) {
        if (!player.Act()) session.Frame();
    }
    if (!engine::Application::QuitRequested()) {
        engine::Application::Quit();
        session.Frame();
    }
    std::printf(
        "catwalk-crown: played in the window for %.2f s of game time, %.2f s of wall time (%lld "
        "frames), %d card(s) picked\n",
        engine::Time::unscaledTime, engine::Time::realtimeSinceStartup,
        static_cast<long long>(engine::Time::frameCount), player.cardsPicked());
}

// A person's window run: the scripted player only brings --scene gameplay into a level.
void RunPlayerWindow(app::AppSession& session, const Options& options) {
    if (options.scene == "customize") OpenWardrobe(session, [&session] { session.Frame(); });
    if (options.scene == "gameplay") {
        // The scripted player brings the game into a level; the rounds are the person's.
        app::ScriptedPlayer player([&session] { session.Frame(); },
                                   app::ScriptedPlayer::Goal::Start);
        while (!engine::Application::QuitRequested() && !player.startTapped()) {
            if (!player.Act()) session.Frame();
        }
    }
    session.RunUntilQuit();
}

int RunWindow(const Options& options) {
#ifdef __EMSCRIPTEN__
    // The page's frame loop runs on after this function has left (AppSession::RunUntilQuit),
    // so the session must not live in its frame.
    static app::AppSession session(app::AppSession::Kind::Window);
#else
    app::AppSession session(app::AppSession::Kind::Window);
#endif
    if (options.timed) session.AcceptInvisibleWindow();
    if (options.unpaced) session.SetUnpaced();
    switch (session.Init()) {
        case app::AppSession::InitResult::Ready:
            break;
        case app::AppSession::InitResult::NoDisplay:
            PrintNoDisplay();
            return 0;
        case app::AppSession::InitResult::Failed:
            return 1;
    }
    // Goes before the session, after its last frame.
    app::InputRecorder recorder;
    const bool recording = !options.record.empty();
    if (recording && !recorder.Start(options.record, options.seed)) {
        std::fprintf(stderr, "catwalk-crown: cannot write the recording %s\n",
                     options.record.c_str());
        return 1;
    }
    app::FrameTimes frameTimes;
    if (recording || options.frameTimes) {
        session.SetFrameObserver([&](double seconds) {
            if (recording) recorder.BeginFrame(seconds);
            if (options.frameTimes) frameTimes.Mark();
        });
    }
    session.LoadScenes([&options] { RegisterScene(options.scene); });
    if (options.timed) {
        PlayWindowFor(session, options.seconds);
    } else {
        RunPlayerWindow(session, options);
    }
    if (options.frameTimes) std::printf("catwalk-crown: %s\n", frameTimes.Report().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string refusal;
    if (!Parse(argc, argv, options, refusal)) {
        std::fprintf(stderr, "catwalk-crown: %s\n", refusal.c_str());
        PrintShortUsage();
        return 2;
    }
    if (options.help) {
        PrintUsage();
        return 0;
    }
    if (options.version) {
        std::printf("%s\n%s\n", app::VersionLine().c_str(), app::BuildSettingsLine().c_str());
        return 0;
    }
    AnimManager::enabled = options.animOverride;
    if (options.mode == Mode::Headless && options.scene != "game") {
        std::fprintf(stderr,
                     "catwalk-crown: --headless runs the game itself; --scene %s is for "
                     "a window or a screenshot\n",
                     options.scene.c_str());
        return 2;
    }
    // One content root for every loader (assets, layouts, settings, catalogues), chosen before
    // anything loads; a folder that is not there is refused before the data directory is claimed.
    if (!options.contentRoot.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(options.contentRoot, ec)) {
            std::fprintf(stderr, "catwalk-crown: --content-root %s is not a folder\n",
                         options.contentRoot.c_str());
            return 2;
        }
        engine::Assets::SetContentRoot(options.contentRoot);
    }
    // An installed game reads what it was installed with, never the tree it was built in.
    app::ShippedFiles shipped = app::FindShippedFiles("/proc/self/exe");
    if (shipped.where == app::ShippedFiles::Where::Missing) {
        std::string searched;
        for (const std::string& folder : shipped.searched)
            searched += engine::Str(searched.empty() ? "" : " or ", folder);
        std::fprintf(stderr,
                     "catwalk-crown: the game's content and font are not in %s (content/ and "
                     "fonts/); reinstall the game\n",
                     searched.c_str());
        return 1;
    }
    if (shipped.where == app::ShippedFiles::Where::Installed) {
        if (options.contentRoot.empty()) engine::Assets::SetContentRoot(shipped.contentRoot);
        engine::SetFontDirectory(shipped.fontDir);
    }
    // The game-play scene starts from a fresh profile unless it is given one. Made first of the
    // statics below, so that it is removed last.
    static FreshProfile freshProfile;
    if ((options.scene == "gameplay" || options.scene == "queen" || options.scene == "customize") &&
        options.dataDir.empty() && UsesDataDir(options.mode)) {
        options.dataDir = freshProfile.Make();
        if (options.dataDir.empty()) return kExitDataDirectoryUnusable;
    }
    // A recording is checked before anything touches the data directory it would play on.
    std::optional<app::Recording> recording;
    if (!options.record.empty() && options.mode != Mode::Window) {
        std::fprintf(stderr, "catwalk-crown: --record records a run in the window\n");
        return 2;
    }
    if (!options.replay.empty()) {
        if (options.dataDir.empty()) {
            std::fprintf(stderr,
                         "catwalk-crown: --replay needs --data-dir DIR: the recorded run's data "
                         "directory as it was, or an empty one\n");
            return 2;
        }
        std::string error;
        recording = app::ReadRecording(options.replay, error);
        if (!recording) {
            std::fprintf(stderr, "catwalk-crown: cannot replay %s\n", error.c_str());
            return 2;
        }
    }
    // A recorded run is seeded, so that its replay can be.
    if (!options.record.empty() && !options.seeded) {
        options.seed = static_cast<uint64_t>(engine::WallClock::Now().ticks);
        options.seeded = true;
    }
    if (IsNotificationTool(options.mode) && !options.dataDir.empty())
        engine::SetDataDirectory(options.dataDir);
    bool usesDataDir = UsesDataDir(options.mode);
    // A run that plays ends on a stop signal as on a closed window; the content check and the
    // picture tools save nothing and keep the signals' default.
    if (usesDataDir) engine::CatchStopSignals();
    // Static, so that it is held until the process ends: the save store, a static itself, still
    // flushes as main() returns.
    static engine::DataLock dataLock;
    if (usesDataDir && !ClaimDataDirectory(options, dataLock)) return kExitDataDirectoryUnusable;
    // The services' addresses, read once the log is in the data directory.
    if (usesDataDir) {
        zelk::ServicesSettings& services = zelk::ServicesSettings::Instance();
        if (options.remoteConfig) services.remoteConfigUrl = *options.remoteConfig;
        if (options.analyticsExport) services.analyticsExportUrl = *options.analyticsExport;
        if (options.probeUri) services.connectivityCheckUri = *options.probeUri;
    }
    if (options.seeded) engine::Random::InitState(options.seed);
    if (options.clock) app::ApplyClock(*options.clock);

    int status = 0;
    switch (options.mode) {
        case Mode::ValidateContent:
            status = RunValidateContent(DefaultContentRoot());
            break;
        case Mode::Headless:
            status = recording ? app::ReplayRecording(*recording) : RunHeadless(options);
            break;
        case Mode::Screenshot:
            status = RunScreenshot(options);
            break;
        case Mode::Window:
            status = RunWindow(options);
            break;
        case Mode::RenderIcons:
            status = app::RunRenderPictures(options.only);
            break;
        case Mode::ContactSheets:
            status = app::RunContactSheets(options.sheetsDir);
            break;
        case Mode::DeliverNotifications:
            status = app::RunDeliverNotifications();
            break;
        case Mode::ScheduleReminders:
            status = app::RunScheduleReminders();
            break;
    }
    if (usesDataDir) {
        engine::Prefs::Save();
        engine::LogRepeatedWriteFailures();
        // The player saw the banner; a script or a test sees the exit status.
        if (int failures = engine::SaveFailureCount(); failures > 0) {
            std::fprintf(stderr, "catwalk-crown: %d saves of the player's files failed; see %s\n",
                         failures, engine::StatePath("log.txt").c_str());
            if (status == 0) status = 1;
        }
    }
    if (int signal = engine::StopSignal(); signal != 0) {
        std::fprintf(stderr, "catwalk-crown: stopped by signal %d\n", signal);
        status = 128 + signal;
    }
    return status;
}
