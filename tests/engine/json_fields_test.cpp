#include "engine/core/json_fields.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {
namespace {

using nlohmann::json;

enum class Shade : int { Light = 0, Dark = 1 };
constexpr int EnumCount(Shade) {
    return 2;
}
constexpr std::string_view EnumTypeName(Shade) {
    return "Shade";
}

enum class Cut { Slim, Loose };
constexpr NamedValue<Cut> kCuts[] = {{"slim", Cut::Slim}, {"loose", Cut::Loose}};

struct Look {
    int height = 7;
    int level = 3;  // 0 to 10
    float scale = 1;
    bool shiny = false;
    std::string name = "plain";
    Shade shade = Shade::Light;
    Cut cut = Cut::Slim;
    Vec3 offset{1, 2, 3};
    bool operator==(const Look&) const = default;
};

void ReadFields(const FieldReader& r, Look& out) {
    r.Field("height", out.height);
    r.Field("level", out.level, 0, 10);
    r.Field("scale", out.scale);
    r.Field("shiny", out.shiny);
    r.Field("name", out.name);
    r.Field("shade", out.shade);
    r.FieldNamed("cut", out.cut, kCuts);
    r.Field("offset", out.offset);
}

struct Show {
    std::vector<Look> looks;
    std::vector<int> sizes;
};

void ReadFields(const FieldReader& r, Show& out) {
    r.Field("looks", out.looks);
    r.Field("sizes", out.sizes);
}

// Reads `doc` as a Show, collecting every problem.
struct Read {
    explicit Read(const json& doc, PathStyle style = PathStyle::Dotted)
        : sink([this](const FieldProblem& p) { problems.push_back(p); }, style) {
        clean = FieldReader(doc, sink).Value(show);
    }
    std::vector<FieldProblem> problems;
    FieldSink sink;
    Show show;
    bool clean = false;
};

// Each kind of value refuses what is not of its form with one problem at the member's path,
// nested two levels down, and the field keeps its default; the entry's other members and the
// entries beside it still read.
TEST(FieldReaderTest, EachTypeRefusesWhatIsNotOfItsFormAndKeepsTheField) {
    struct Case {
        const char* key;
        json bad;
        const char* path;  // below looks[1]
        const char* message;
        const char* expected;
    };
    const double kInfinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"height", "7", "height", "expected an integer", "an integer"},
        {"height", 3000000000LL, "height",
         "expected an integer from -2147483648 to 2147483647, not 3000000000",
         "an integer from -2147483648 to 2147483647"},
        {"height", -3000000000LL, "height", "not -3000000000", "an integer from"},
        {"height", 2.5, "height", "not 2.5", "an integer from"},
        {"level", 11, "level", "expected an integer from 0 to 10, not 11",
         "an integer from 0 to 10"},
        {"level", -1, "level", "not -1", "an integer from 0 to 10"},
        {"scale", "big", "scale", "expected a number", "a number"},
        {"scale", 1e39, "scale", "expected a number within float range, not 1e+39",
         "a number within float range"},
        {"scale", -1e39, "scale", "not -1e+39", "a number within float range"},
        {"scale", kInfinity, "scale", "within float range", "a number within float range"},
        {"shiny", 1, "shiny", "expected true or false", "true or false"},
        {"name", nullptr, "name", "expected a string", "a string"},
        {"shade", 2, "shade", "2 is not a Shade (0..1)", "a Shade (0..1)"},
        {"shade", -1, "shade", "-1 is not a Shade (0..1)", "a Shade (0..1)"},
        {"shade", "Dark", "shade", "expected a Shade (0..1)", "a Shade (0..1)"},
        {"shade", 0.5, "shade", "expected a Shade (0..1)", "a Shade (0..1)"},
        {"cut", "round", "cut", "expected \"slim\" or \"loose\"", "\"slim\" or \"loose\""},
        {"cut", 1, "cut", "expected \"slim\" or \"loose\"", "\"slim\" or \"loose\""},
        {"offset", json::array({1, 2}), "offset", "expected [x, y, z]", "[x, y, z]"},
        {"offset", json::array({1, 2, "3"}), "offset", "expected [x, y, z]", "[x, y, z]"},
        {"offset", json::array({1, 2, 1e39}), "offset[2]", "within float range",
         "a number within float range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.bad.dump());
        // Beside the bad member, one that reads.
        const std::string sibling = c.key == std::string("level") ? "height" : "level";
        json entry = {{sibling, 5}, {c.key, c.bad}};
        json first = {{"name", "first"}};
        Read read(json{{"looks", json::array({first, entry})}});
        EXPECT_FALSE(read.clean);
        ASSERT_EQ(read.problems.size(), 1u);
        EXPECT_EQ(read.problems[0].path, std::string("looks[1].") + c.path);
        EXPECT_NE(read.problems[0].message.find(c.message), std::string::npos)
            << read.problems[0].message;
        EXPECT_NE(read.problems[0].expected.find(c.expected), std::string::npos)
            << read.problems[0].expected;
        ASSERT_EQ(read.show.looks.size(), 2u);
        EXPECT_EQ(read.show.looks[0].name, "first");
        Look expected;
        (sibling == "level" ? expected.level : expected.height) = 5;
        EXPECT_EQ(read.show.looks[1], expected);
    }
}

// Members that are absent keep their defaults without a problem; present ones read, a whole
// number written with a fraction as an int and the largest float's rounded text as that float.
TEST(FieldReaderTest, AbsentMembersKeepTheirDefaultsAndPresentOnesRead) {
    Read empty(json::object());
    EXPECT_TRUE(empty.clean);
    EXPECT_TRUE(empty.problems.empty());
    EXPECT_TRUE(empty.show.looks.empty());

    Read read(json::parse(R"({"looks": [{}, {"height": 15.0, "level": 10, "scale": 3.4028235e38,
                                              "shade": 1, "cut": "loose", "offset": [0, 0.5, -1],
                                              "unknown": true}]})"));
    EXPECT_TRUE(read.clean);
    EXPECT_TRUE(read.problems.empty());
    ASSERT_EQ(read.show.looks.size(), 2u);
    EXPECT_EQ(read.show.looks[0], Look{});
    Look expected;
    expected.height = 15;
    expected.level = 10;
    expected.scale = std::numeric_limits<float>::max();
    expected.shade = Shade::Dark;
    expected.cut = Cut::Loose;
    expected.offset = {0, 0.5f, -1};
    EXPECT_EQ(read.show.looks[1], expected);
}

// An array replaces its field with its entries; an entry that does not read stays T{} in its
// place and is named by its index. A value that is no array, or no object where a record is
// read, is one problem at its own path. Paths read the same in both spellings.
TEST(FieldReaderTest, ArraysNameTheEntriesThatDoNotRead) {
    struct Case {
        const char* doc;
        std::vector<std::string> dotted, slashed;  // problem paths in order
        std::vector<int> sizes;
        size_t looks;
    };
    const Case cases[] = {
        {R"({"sizes": [1, "2", 3]})", {"sizes[1]"}, {"sizes/1"}, {1, 0, 3}, 0},
        {R"({"sizes": 4})", {"sizes"}, {"sizes"}, {}, 0},
        {R"({"looks": [{}, 5, {"offset": [1, 2, true]}]})",
         {"looks[1]", "looks[2].offset"},
         {"looks/1", "looks/2/offset"},
         {},
         3},
        {R"({"looks": [{"height": "x", "scale": "y"}]})",
         {"looks[0].height", "looks[0].scale"},
         {"looks/0/height", "looks/0/scale"},
         {},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        for (PathStyle style : {PathStyle::Dotted, PathStyle::Slashed}) {
            Read read(json::parse(c.doc), style);
            const std::vector<std::string>& paths =
                style == PathStyle::Dotted ? c.dotted : c.slashed;
            EXPECT_FALSE(read.clean);
            ASSERT_EQ(read.problems.size(), paths.size());
            for (size_t i = 0; i < paths.size(); ++i)
                EXPECT_EQ(read.problems[i].path, paths[i]);
            EXPECT_EQ(read.show.sizes, c.sizes);
            EXPECT_EQ(read.show.looks.size(), c.looks);
        }
    }
    Read notAnObject(json::array({1}));
    ASSERT_EQ(notAnObject.problems.size(), 1u);
    EXPECT_EQ(notAnObject.problems[0].path, "");
    EXPECT_EQ(notAnObject.problems[0].message, "expected an object");
}

// Numbers into a span: between the least and the most it holds, all of them or none.
TEST(FieldReaderTest, NumbersReadAllOrNone) {
    struct Case {
        const char* doc;
        size_t read;  // how many; 0 for a problem, or for an absent member
        std::vector<float> after;
        const char* problemPath;  // "" when there is none
    };
    const Case cases[] = {
        {R"({"rgba": [0.5, 0.25, 1]})", 3, {0.5f, 0.25f, 1, 9}, ""},
        {R"({"rgba": [0.5, 0.25, 1, 0]})", 4, {0.5f, 0.25f, 1, 0}, ""},
        {R"({})", 0, {9, 9, 9, 9}, ""},
        {R"({"rgba": [1, 1]})", 0, {9, 9, 9, 9}, "rgba"},
        {R"({"rgba": [1, 1, 1, 1, 1]})", 0, {9, 9, 9, 9}, "rgba"},
        {R"({"rgba": [1, 1, 1e39]})", 0, {9, 9, 9, 9}, "rgba[2]"},
        {R"({"rgba": {"r": 1}})", 0, {9, 9, 9, 9}, "rgba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        std::vector<FieldProblem> problems;
        FieldSink sink([&](const FieldProblem& p) { problems.push_back(p); });
        json doc = json::parse(c.doc);
        std::vector<float> rgba(4, 9.0f);
        EXPECT_EQ(FieldReader(doc, sink).FieldNumbers("rgba", rgba, 3, "[r, g, b(, a)]"), c.read);
        EXPECT_EQ(rgba, c.after);
        ASSERT_EQ(problems.size(), *c.problemPath ? 1u : 0u);
        if (*c.problemPath) {
            EXPECT_EQ(problems[0].path, c.problemPath);
        }
    }
}

// A required member that is absent is "missing" at its own path; problems a reader reports
// itself carry its path; the sink counts every problem.
TEST(FieldReaderTest, RequiredMembersAndOwnProblemsCarryTheirPaths) {
    std::vector<FieldProblem> problems;
    FieldSink sink([&](const FieldProblem& p) { problems.push_back(p); }, PathStyle::Slashed);
    json doc = json::parse(R"({"states": [{"name": "Idle"}, {}]})");
    FieldReader root(doc, sink, "layers/0");
    FieldReader states = root.Member("states");
    std::string name;
    EXPECT_TRUE(states.Entry(0).FieldRequired("name", name));
    EXPECT_EQ(name, "Idle");
    EXPECT_FALSE(states.Entry(1).FieldRequired("name", name));
    EXPECT_EQ(name, "Idle");
    states.Entry(0).Member("name").Problem("a second state \"Idle\"");
    EXPECT_FALSE(root.Member("clips").IsPresent());
    EXPECT_EQ(root.Member("clips").size(), 0u);
    EXPECT_FALSE(states.Entry(7).IsPresent());

    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(sink.count(), 2);
    EXPECT_EQ(problems[0].path, "layers/0/states/1/name");
    EXPECT_EQ(problems[0].message, "missing");
    EXPECT_EQ(problems[1].path, "layers/0/states/0/name");
    EXPECT_EQ(problems[1].message, "a second state \"Idle\"");
    EXPECT_EQ(problems[1].expected, "");
}

}  // namespace
}  // namespace engine
