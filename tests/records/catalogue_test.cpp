/*
 * Runs the content validator over two roots: the shipped content, which must give no problems, and
 * a deliberately broken fixture, where every expected problem is found by file and field path and
 * its message matched on a fragment. The validator tests search the returned vector through
 * FindProblem and print it through Describe when an expectation fails. The loader test reads the
 * same fixture and shows that a bad field costs only that field, not its topic. The index and
 * address tests use no files: they work on a small TopicData built in memory and on literal
 * addresses.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "records/catalogue_loader.h"
#include "records/content_validator.h"

namespace {

// No test here changes this folder; the one that needs a file gone deletes it from a copy.
const std::string kBrokenRoot = std::string(CATWALK_TEST_FIXTURES) + "/broken_content";

// Joins the problems into one "file: field: message" line each, in the order given, so a failed
// expectation shows the whole list and not just the entry it missed.
std::string Describe(const std::vector<ContentProblem>& problems) {
    std::string out;
    for (const ContentProblem& p : problems)
        out += p.file + ": " + p.field + ": " + p.message + "\n";
    return out;
}

// Scans in order and returns the first problem whose file and field both match exactly, or null.
// The pointer refers into the caller's vector, so it is valid only while that vector lives
// unchanged. If two problems share a file and field, only the first one's message gets checked.
const ContentProblem* FindProblem(const std::vector<ContentProblem>& problems,
                                  const std::string& file, const std::string& field) {
    for (const ContentProblem& p : problems) {
        if (p.file == file && p.field == field) return &p;
    }
    return nullptr;
}

TEST(ContentValidator, ShippedContentHasNoProblems) {
    std::vector<ContentProblem> problems = ValidateContent(DefaultContentRoot());
    EXPECT_TRUE(problems.empty()) << Describe(problems);

    // Capture has to start before the call and end before the expectations, because gtest prints
    // its own failures to stdout as well.
    testing::internal::CaptureStdout();
    int status = RunValidateContent(DefaultContentRoot());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("no problems"), std::string::npos) << out;
    // One line per kind, each with the catalogue's own count.
    Catalogues catalogues = LoadCatalogues(DefaultContentRoot());
    auto summary = SummarizeContent(catalogues);
    // An ASSERT, since summary[0] is indexed next. Adding a kind to the summary means changing the
    // 14 here.
    ASSERT_EQ(summary.size(), 14u);
    EXPECT_EQ(summary[0],
              std::make_pair(std::string("topics"), int(catalogues.topicData.topics.size())));
    // The newline is part of the text searched for, so a count is matched whole: "topics: 1\n" is
    // not found in "topics: 12\n". Requiring more than zero catches a catalogue that loaded as
    // empty.
    for (const auto& [kind, n] : summary) {
        EXPECT_GT(n, 0) << kind;
        EXPECT_NE(out.find(kind + ": " + std::to_string(n) + "\n"), std::string::npos) << kind;
    }
}

TEST(ContentValidator, BrokenFixtureNamesEachProblem) {
    struct Case {
        std::string file, field, messagePart;
    };
    const std::string topics = "Catalogue/Topics.json";
    // The field must match exactly, while messagePart is only a fragment, so messages can be
    // reworded around it. List indexes in the paths count from 0, even where the message is about
    // a 1-based number stored in the field.
    const std::vector<Case> cases = {
        {topics, "topics[0].topicIcon", "\"..\""},
        {topics, "topics[0].topicItem[0].itemPath[1]", "\"..\""},
        {topics, "topics[0].topicItem[0].itemPath[2]", "absolute"},
        {topics, "topics[0].topicItem[0].itemPath[3]", "not found"},
        {topics, "topics[0].topicItem[1].whatIsItem", "not a WhatIsItem"},
        {topics, "topics[0].topicItem[1].itemPath", "4 item addresses"},
        {topics, "topics[0].topicItem", "6 topic items"},
        {topics, "topics[0].topicUnlock", "true or false"},
        {topics, "fixedTopics[1]", "1-based"},
        {topics, "unlockTopic[0]", "1-based"},
        {"Catalogue/Maps.json", "topicInMap[0].topicInMap[1]", "0-based"},
        {"Catalogue/Models.json", "modelData[0].modelType", "not a ModelType"},
        {"Catalogue/Models.json", "modelData", "at least 4 models"},
        {"Catalogue/Reactions.json", "", "missing"},
        {"Catalogue/Customize.json", "", "missing"},
        // Four bursts a second, every second: a strobe.
        {"Effect/strobe.prefab", "particles/components[0].bursts", "flashes 4 times a second"},
        // The loader refuses these pictures when the layout is shown.
        {"Layouts/UnsafePictures.json", "components[0].sprite", "unsafe address"},
        {"Layouts/UnsafePictures.json", "Up/components[0].sprite", "unsafe address"},
    };
    std::vector<ContentProblem> problems = ValidateContent(kBrokenRoot);
    for (const Case& c : cases) {
        const ContentProblem* p = FindProblem(problems, c.file, c.field);
        if (!p) {
            // A recorded failure and a continue, not an ASSERT: the null pointer is never
            // dereferenced, and the remaining cases still run.
            ADD_FAILURE() << "no problem at " << c.file << ": " << c.field << "\n"
                          << Describe(problems);
            continue;
        }
        EXPECT_NE(p->message.find(c.messagePart), std::string::npos)
            << c.field << ": " << p->message;
    }
    // The valid entries of the same fixture are not reported.
    for (const char* good :
         {"topics[0].topicImage", "topics[0].topicItem[0].itemPath[0]", "topicInMap[0]",
          "topicInMap[0].mapImg", "lables[Hair].prefab", "lables[Hair]",
          "Plain/components[0].sprite", "calm/components[0].bursts", "once/components[0].bursts"}) {
        // Only the field is compared, whatever the file, so a problem with one of these paths in
        // another file would fail here too.
        for (const ContentProblem& p : problems) {
            EXPECT_NE(p.field, good) << p.file << ": " << p.message;
        }
    }

    testing::internal::CaptureStdout();
    // Validates the root a second time through the command's entry point, which turns problems
    // into status 1 where the shipped content gave 0.
    int status = RunValidateContent(kBrokenRoot);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    // The fixture has a single topic, so the second fixed topic, number 2, points one past the
    // end.
    EXPECT_NE(out.find("Catalogue/Topics.json: fixedTopics[1]: topic number 2"), std::string::npos)
        << out;
    // A problem with the file as a whole is printed without a field part: the message follows the
    // file name directly.
    EXPECT_NE(out.find("Catalogue/Customize.json: missing"), std::string::npos) << out;
    // The printed total must equal the size of the vector from the direct call, so both routes
    // have to find the same number of problems.
    EXPECT_NE(out.find(std::to_string(problems.size()) + " problems"), std::string::npos) << out;
}

// Files no catalogue names still go through the reader of their kind. The pictures are a PNG of
// no bytes, the first 40 bytes of ok.png, and a signature plus a well-formed IHDR (checksum
// right) claiming 100000 x 100000 pixels followed by IEND. The binary glTF is the first 20 bytes
// of a good one.
TEST(ContentValidator, EveryShippedFileGoesThroughItsReader) {
    struct Case {
        std::string file, messagePart;
    };
    const std::vector<Case> cases = {
        {"Resources/GameSettings.json", "not valid JSON: parse error at line 2"},
        {"Hair/hair_not_json.prefab", "not valid JSON: parse error at line 1"},
        {"Hair/hair_deep.prefab", "nested deeper than 64 levels"},
        {"Materials/not_json.mat", "not valid JSON"},
        {"Materials/bad_colour.mat", "color: expected [r, g, b] or [r, g, b, a]"},
        {"Layouts/BadField.json", "Popup: \"fontSize\" must be a number"},
        {"Sprites/empty.png", "empty file"},
        {"Sprites/truncated.png", "truncated"},
        {"Sprites/huge_header.png", "100000 x 100000 pixels"},
        {"Models/truncated.glb", "header or JSON chunk is damaged"},
    };
    std::vector<ContentProblem> problems = ValidateContent(kBrokenRoot);
    for (const Case& c : cases) {
        // Reader failures are filed against the whole file, so any position inside it, such as the
        // line number or "Popup", is matched in the message.
        const ContentProblem* p = FindProblem(problems, c.file, "");
        if (!p) {
            ADD_FAILURE() << "no problem with " << c.file << "\n" << Describe(problems);
            continue;
        }
        EXPECT_NE(p->message.find(c.messagePart), std::string::npos)
            << c.file << ": " << p->message;
    }
    // Sound neighbours of the damaged files, which show that a reader does not refuse everything
    // of its kind.
    for (const char* good : {"Sprites/ok.png", "Hair/hair_ok.prefab", "Map/Map_1.prefab",
                             "Lables/lable_Hair.prefab", "Models/ok.gltf"}) {
        EXPECT_EQ(FindProblem(problems, good, ""), nullptr) << good;
    }
}

TEST(CatalogueLoader, BadFieldIsLoggedAndTheRestIsRead) {
    // Must be in place before the load, which reports through the log here because no problem list
    // is passed.
    engine::LogCapture log;
    TopicData data = LoadTopicData(kBrokenRoot);
    // Exactly one line per bad field: a second report of the same field would fail this.
    EXPECT_EQ(log.Count("Catalogue/Topics.json: topics[0].topicItem[1].whatIsItem: "), 1);
    EXPECT_EQ(log.Count("Catalogue/Topics.json: topics[0].topicUnlock: "), 1);
    // Loading the topics also reports the reactions file, which the fixture lacks, and the topics
    // are still returned.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Catalogue/Reactions.json"));
    ASSERT_EQ(data.topics.size(), 1u);
    EXPECT_EQ(data.topics[0].topicName, "Tiny Topic");
    // The item with the bad whatIsItem stays in the list, so the items around it keep their
    // indexes.
    ASSERT_EQ(data.topics[0].topicItem.size(), 2u);
    EXPECT_EQ(data.topics[0].topicItem[0].whatIsItem, WhatIsItem::Hair);
    EXPECT_EQ(data.topics[0].topicItem[0].itemPath[0], "Hair/hair_ok.prefab");
    EXPECT_EQ(LableFor(data, WhatIsItem::Hair), "Lables/lable_Hair.prefab");
    EXPECT_EQ(LableFor(data, WhatIsItem::Hat), "");
    ASSERT_EQ(data.topicInMap.size(), 1u);
    EXPECT_EQ(data.topicInMap[0].name, "Testville");
}

TEST(CatalogueIndex, NumbersAndIndexesAtTheirBounds) {
    TopicData data;
    data.topics.resize(3);
    data.topics[0].topicName = "A";
    data.topics[1].topicName = "B";
    data.topics[2].topicName = "C";
    // Entries are 1-based topic numbers, and plays count from 1 too: play 1 reads entry 0, which
    // is 3, so topics[2], "C". Play 5 reads the last entry, 1, and gives "A".
    data.fixedTopics = {3, 1, 2, 2, 1};
    // UnlockTopicIndex takes a 0-based position and turns the stored number into a 0-based index:
    // position 0 holds 2 and gives 1. Past the end it gives -1.
    data.unlockTopic = {2, 3};
    data.topicInMap.resize(2);
    data.topicInMap[0].name = "M1";
    data.topicInMap[1].name = "M2";

    // Turns a null result into "none", so found and missing entries can share one table of
    // strings.
    auto topicName = [](const Topic* t) { return t ? t->topicName : std::string("none"); };
    auto mapName = [](const MapData* m) { return m ? m->name : std::string("none"); };
    struct Case {
        std::string what, got, expected;
    };
    // Each lookup is tried at its first and last valid value and just outside. Road and sky
    // numbers are padded to two digits, map and effect numbers are not.
    const std::vector<Case> cases = {
        {"topic number 1", topicName(FindTopicByNumber(data, 1)), "A"},
        {"topic number 3", topicName(FindTopicByNumber(data, 3)), "C"},
        {"topic number 0", topicName(FindTopicByNumber(data, 0)), "none"},
        {"topic number 4", topicName(FindTopicByNumber(data, 4)), "none"},
        {"topic index 0", topicName(FindTopic(data, 0)), "A"},
        {"topic index 3", topicName(FindTopic(data, 3)), "none"},
        {"topic index -1", topicName(FindTopic(data, -1)), "none"},
        {"play 1", topicName(FixedTopicForPlay(data, 1)), "C"},
        {"play 5", topicName(FixedTopicForPlay(data, 5)), "A"},
        {"play 0", topicName(FixedTopicForPlay(data, 0)), "none"},
        {"play 6", topicName(FixedTopicForPlay(data, 6)), "none"},
        {"unlock 0", std::to_string(UnlockTopicIndex(data, 0)), "1"},
        {"unlock 1", std::to_string(UnlockTopicIndex(data, 1)), "2"},
        {"unlock 2", std::to_string(UnlockTopicIndex(data, 2)), "-1"},
        {"map 1", mapName(FindMap(data, 1)), "M1"},
        {"map 2", mapName(FindMap(data, 2)), "M2"},
        {"map 3", mapName(FindMap(data, 3)), "none"},
        {"map 0", mapName(FindMap(data, 0)), "none"},
        {"map address", MapAddress(3), "Map/Map_3.prefab"},
        {"foot effect", EffectAddress(EffectType::Foot, 2), "FootEffect/ef_2.prefab"},
        {"blink effect", EffectAddress(EffectType::Blink, 0), "BlinkEffect/ef_0.prefab"},
        {"road piece", RoadAddress(1), "Road/Road_01.prefab"},
        {"sky piece", SkyAddress(6), "Sky/Sky_06.prefab"},
        {"item name", ItemNameFromAddress("Hat/beach_straw_cap.prefab"), "beach_straw_cap"},
        {"item name, no folder", ItemNameFromAddress("beach_straw_cap.prefab"), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(ContentValidator, SafeAddresses) {
    struct Case {
        const char* address;
        bool safe;
    };
    // Segments between slashes are judged whole: ".." is refused wherever it stands, but
    // "..hidden" is an ordinary name. Empty and "." segments, a leading slash, a drive prefix and
    // backslashes are refused as well.
    const Case cases[] = {
        {"Sprites/NameTag/tag_03.png", true},
        {"..hidden/x.png", true},
        {"", false},
        {"../x.png", false},
        {"Map/../../x", false},
        {"Map/..", false},
        {"/etc/hosts", false},
        {"C:/x.png", false},
        {"Map\\x.prefab", false},
        {"Map//x.prefab", false},
        {"./Map/x.prefab", false},
        {"Map/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeAddress(c.address), c.safe) << c.address;
}

// Without the built-in settings no level can start: the check says so rather than "Content OK".
TEST(ContentCheck, MissingBuiltInSettingsAreAProblem) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(CATWALK_TEST_OUTPUT) / "content_without_settings";
    // Clears what an earlier run may have left. Without an overwrite option, fs::copy throws when
    // a target file already exists.
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(kBrokenRoot, root, fs::copy_options::recursive);
    // The fixture's own copy of this file is malformed, so only after the removal can the message
    // be "missing" and not a parse error.
    fs::remove(root / "Resources/GameSettings.json");
    std::vector<ContentProblem> problems = ValidateContent(root.string());
    const ContentProblem* p = FindProblem(problems, "Resources/GameSettings.json", "");
    // On failure this returns before the cleanup below, leaving the folder for the next run's
    // remove_all.
    ASSERT_TRUE(p) << Describe(problems);
    EXPECT_NE(p->message.find("missing"), std::string::npos) << p->message;
    fs::remove_all(root);
}

}  // namespace
