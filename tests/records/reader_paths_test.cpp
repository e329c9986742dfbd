// One bad field fed to each JSON reader of the game, nested inside its file: whatever each
// reader then does with it (keep the default, keep the previous value, skip the component,
// refuse the file), what it reports names the field by its path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/anim.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "records/catalogue_loader.h"
#include "records/user_data.h"
#include "zelk/services/game_settings.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every line the log took while `run` ran, one per line.
std::string Logged(const std::function<void()>& run) {
    // Has to exist before `run` starts, and its lines are copied into the string before it goes
    // out of scope.
    engine::LogCapture log;
    run();
    std::string text;
    for (const engine::LogLine& line : log.Lines())
        text += line.text + "\n";
    return text;
}

// The problems of a catalogue read from a content root holding only `file` with `text`.
std::string CatalogueProblems(const std::string& file, const std::string& text,
                              void (*load)(const std::string&, std::vector<ContentProblem>*)) {
    // The folder lives only for this call, so the problems are turned into text before returning.
    engine::testing::TempDir root;
    // An ofstream does not create directories, and `file` is expected to start with this folder.
    fs::create_directories(fs::path(root.path()) / "Catalogue");
    // The temporary stream is closed at the end of this statement, so the text is completely
    // written before `load` opens the file.
    std::ofstream(fs::path(root.path()) / file) << text;
    std::vector<ContentProblem> problems;
    // `load` is a plain function pointer, so the lambdas passed in must not capture anything.
    load(root.path(), &problems);
    std::string out;
    for (const ContentProblem& p : problems)
        out += p.file + ": " + p.field + ": " + p.message + "\n";
    return out;
}

// The first problem a reader that refuses its whole document gives.
template <class T>
std::string ParseError(const char* text) {
    // The parser must return null as well as fill in the error; an object returned beside a
    // message fails the test.
    std::string error;
    EXPECT_EQ(T::Parse(text, &error), nullptr);
    return error;
}

TEST(ReaderPaths, EveryReaderNamesTheBadFieldByItsPath) {
    engine::testing::Harness h;
    h.Boot([](engine::Scene&) {});
    struct Case {
        const char* reader;
        std::function<std::string()> report;  // what the reader said about the bad field
        const char* names;                    // the fragment that names the field
    };
    // The reports are functions, so each reader runs inside the loop, under its own trace, and not
    // while the table is built. Several documents put a valid entry before the bad one, so the
    // expected path has index 1 and a reader that always wrote 0 would fail.
    const Case cases[] = {
        {"catalogue",
         [] {
             return CatalogueProblems(
                 std::string(kTopicsFile),
                 R"({"topics": [{"topicItem": [{}, {"itemPath": ["Hat/a.prefab", 5]}]}]})",
                 [](const std::string& root, std::vector<ContentProblem>* problems) {
                     LoadTopicData(root, problems);
                 });
         },
         "Catalogue/Topics.json: topics[0].topicItem[1].itemPath[1]: expected a string"},
        {"catalogue enumeration",
         [] {
             // 3 is the first value past the range 0..2 that the message quotes.
             return CatalogueProblems(
                 std::string(kModelsFile), R"({"modelData": [{}, {"modelType": 3}]})",
                 [](const std::string& root, std::vector<ContentProblem>* problems) {
                     LoadAllModelData(root, problems);
                 });
         },
         "Catalogue/Models.json: modelData[1].modelType: 3 is not a ModelType (0..2)"},
        {"catalogue triple",
         [] {
             // Two numbers where three are needed: the fault lies in the length, so the path stops
             // at the list and names no element.
             return CatalogueProblems(
                 std::string(kOnlineRewardFile),
                 R"({"onceOnlineReward": [{"rewardTime": [1, 2]}]})",
                 [](const std::string& root, std::vector<ContentProblem>* problems) {
                     LoadOnlineRewardData(root, problems);
                 });
         },
         "onceOnlineReward[0].rewardTime: expected [hours, minutes, seconds]"},
        {"settings",
         [] {
             // This reader returns no error text, so its report is taken from the log. The third
             // entry is the bad one, hence index 2, and the whole member keeps its former value.
             return Logged([] {
                 zelk::GameSettings settings;
                 settings.ReadJson(json::parse(R"({"open_map_require": [0, 10, "x"]})"));
             });
         },
         "member \"open_map_require\" has the wrong type; kept its value "
         "(open_map_require[2]: expected an integer)"},
        {"settings enumeration",
         [] {
             return Logged([] {
                 zelk::BuildSettings build;
                 build.ReadJson(json::parse(R"({"runtimeEnvironment": 2})"));
             });
         },
         "(runtimeEnvironment: 2 is not a RuntimeEnvironment (0..1))"},
        {"profile",
         [] {
             // The expected fragment ends right after the path, which leaves the wording of the
             // reason open.
             return Logged([] {
                 UserData data;
                 data.ReadJson(json::parse(R"({"activeModel": [1, true]})"));
             });
         },
         "member \"activeModel\" has the wrong type; kept its value (activeModel[1]: "},
        {"prefab",
         [] {
             // A bad transform makes FromJson refuse the whole prefab, unlike the component case
             // below. Paths here use slashes for members and list positions alike.
             std::string error;
             json doc = json::parse(R"({"children": [{}, {"transform": {"scale": [1, 1]}}]})");
             EXPECT_EQ(engine::Prefab::FromJson("Stage", doc, error), nullptr);
             return error;
         },
         "children/1/transform/scale: expected [x, y, z]"},
        {"prefab component (particles)",
         [] {
             // A component's fields are not checked by FromJson, which accepts this document. The
             // bad count is reported only when the prefab is instantiated, so the text comes from
             // the log, and the path has two parts: the component's place in the prefab, then the
             // field within the component.
             std::string error;
             json doc = json::parse(R"({"children": [{"name": "Spark", "components": [
                 {"type": "ParticleSystem", "bursts": [{"time": 0, "count": "many"}]}]}]})");
             auto prefab = engine::Prefab::FromJson("Firework", doc, error);
             EXPECT_NE(prefab, nullptr) << error;
             return prefab ? Logged([&] { engine::Instantiate(*prefab); }) : error;
         },
         "(children/0/components/0): \"bursts/0/count\": expected an integer"},
        {"layout",
         [] {
             // Layout reports name the nodes, "Shop/Row", and not their positions, with dots
             // inside the component's field.
             return engine::CheckLayout("Layouts/Shop.json", R"({"name": "Shop", "children": [
                 {"name": "Row", "components": [{"type": "Image", "fill": {"amount": "full"}}]}]})");
         },
         "Shop/Row: \"fill.amount\" must be a number"},
        {"animation clip",
         [] {
             // The path names the whole key, entry 0 of the scale curve, although only its fourth
             // value is wrong.
             return ParseError<engine::AnimationClip>(
                 R"({"name": "Walk", "curves": [{"node": "Body"},
                                                {"node": "Arm", "scale": [[0, 1, 1, "x"]]}]})");
         },
         "curves/1/scale/0: expected [t, x, y, z]"},
        {"animator controller",
         [] {
             return ParseError<engine::AnimatorController>(
                 R"({"layers": [{"states": [{"name": "Idle"}, {"name": "Run", "speed": "x"}]}]})");
         },
         "layers/0/states/1/speed: expected a number"},
    };
    for (const Case& c : cases) {
        // Also labels failures raised inside the report function, such as the null checks in the
        // prefab cases.
        SCOPED_TRACE(c.reader);
        std::string report = c.report();
        EXPECT_NE(report.find(c.names), std::string::npos) << report;
    }
}

}  // namespace
