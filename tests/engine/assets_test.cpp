/*
 * Checks how the asset system resolves addresses, loads, caches and reports failures, and how
 * prefabs and materials are built from their files. A load request returns a handle that is not
 * yet done; the harness has to step a frame before the handle succeeds or fails, so tests request,
 * step and then look. The content root is state shared through Assets: SetUp points it at the
 * fixtures, some tests move it to a temporary folder, and TearDown puts the usual one back. A
 * failed load shows as a null Result and an error line, which a LogCapture collects for counting.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The macro has to expand to a string literal, because the compiler joins it with the text after
// it before the std::string is made.
const std::string kFixtures = CATWALK_TEST_FIXTURES "/assets";

// A component that remembers what it held when Awake ran.
struct Probe : Component {
    std::string label;
    float speed = 0;
    int awakeCount = 0;
    // Starts at -1, so that an Awake which never ran can be told from one that saw no children.
    int childrenAtAwake = -1;
    // A copy taken inside Awake. Had the field been read from the prefab only afterwards, this
    // would still be empty while label held the value.
    std::string labelAtAwake;
    void Awake() override {
        ++awakeCount;
        childrenAtAwake = transform().childCount();
        labelAtAwake = label;
    }
};

// Asks for an asset in Start, which the frame loop runs before it delivers loads.
struct StartRequester : Component {
    AssetHandle<TextAsset> handle;
    // -1 stands for "not yet" in both frame numbers. They are set separately, in Start and in the
    // callback, so their difference is the number of frames the load took.
    int64_t requestFrame = -1;
    int64_t doneFrame = -1;
    void Start() override {
        requestFrame = Time::frameCount;
        handle = Assets::LoadAsync<TextAsset>("hello.txt");
        // The callback captures this, so the component has to be alive when the load is delivered.
        handle.Completed([this](const AssetHandle<TextAsset>&) { doneFrame = Time::frameCount; });
    }
};

// A plain struct without a base class: what makes it loadable is the loader that its test
// registers.
struct Word {
    std::string word;
};

// A type whose assets stay for the run once read.
struct KeptNote {
    std::string text;
};

// Binary mode writes the bytes as given on every platform, and trunc drops the old content, which
// the cache tests need when they write one file twice. The stream is a temporary, so the file is
// flushed and closed at the end of the statement and the next load sees the new text.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Counts lines of level Error only; warnings do not show here. The comparison adds as 0 or 1, so
// two errors and one warning give 2.
int ErrorLines(const LogCapture& log) {
    int n = 0;
    for (const LogLine& line : log.Lines())
        n += line.level == LogLevel::Error;
    return n;
}

// GoogleTest builds a new fixture object for each test, so each one gets its own harness. The
// content root is set through static calls and does not go away with the object, which is why it
// is set and put back by hand.
class AssetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Assets::SetContentRoot(kFixtures);
        // Ties the type name used in prefab files to Probe. The counters and the AtAwake members
        // are not read here, so a prefab cannot set them and they hold only what Awake wrote.
        RegisterComponent<Probe>("Probe", [](Probe& p, const FieldReader& fields) {
            fields.Field("label", p.label);
            fields.Field("speed", p.speed);
        });
        h.Boot([](Scene&) {});
    }
    // GoogleTest calls this after a failed ASSERT too, so a test that moved the content root does
    // not leave it moved for the next one.
    void TearDown() override { Assets::SetContentRoot(CATWALK_CONTENT_DIR); }

    // Requests, steps one frame and returns the result. The EXPECT does not end the test, so a
    // failed load comes back as null and the caller has to check before reading through it. The
    // handle is local and ends with the call; the returned pointer is what holds the asset from
    // then on.
    template <class T>
    std::shared_ptr<const T> LoadNow(const std::string& address) {
        auto handle = Assets::LoadAsync<T>(address);
        h.Step();
        EXPECT_EQ(handle.Status(), AsyncStatus::Succeeded) << address;
        return handle.Result();
    }

    testing::Harness h;
};

// [SECTION] Confinement and failed loads

TEST_F(AssetsTest, FailedLoadsCompleteAsFailedWithOneLogLine) {
    // Stands for the type argument of LoadAsync, which has to be known at compile time and so
    // cannot be kept in the table itself.
    enum class As { Text, Json, Prefab, Material };
    struct Case {
        std::string address;
        As as;
        std::string logged;  // a fragment of the one error line
    };
    // The fragments show the address as the log quotes it, with a backslash doubled and a NUL byte
    // written as \x00. "Map/../hello.txt" would end at a real file inside the root and is refused
    // all the same for its ".." part. "Map" is a folder and is reported like a missing file. The
    // length 14 carries the NUL into the string: 9 characters, the NUL and 4 more.
    const Case cases[] = {
        {"../x", As::Text, "\"../x\""},
        {"/etc/passwd", As::Text, "\"/etc/passwd\""},
        {"a/../../x", As::Text, "\"a/../../x\""},
        {"Map/../hello.txt", As::Text, "\"Map/../hello.txt\""},
        {"Map\\Map_1.prefab", As::Prefab, "\"Map\\\\Map_1.prefab\""},
        {"", As::Text, "\"\""},
        {std::string("hello.txt\0.png", 14), As::Text, "\"hello.txt\\x00.png\""},
        {"missing.txt", As::Text, "\"missing.txt\": no such file"},
        {"Map", As::Text, "\"Map\": no such file"},
        {"Data/broken.json", As::Json, "\"Data/broken.json\": parse error at line 1"},
        {"Map/BadShape.prefab", As::Prefab, "children/0/transform/position: expected [x, y, z]"},
        {"hello.txt", As::Prefab, "\"hello.txt\": parse error"},
        {"Data/deep.json", As::Json, "\"Data/deep.json\": nested deeper than 64 levels"},
        {"Data/broken.json", As::Material, "\"Data/broken.json\": parse error at line 1"},
        {"Materials/BadColour.mat", As::Material, "color: expected [r, g, b] or [r, g, b, a]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // A new capture for each case, so that the count of one error line belongs to this address
        // alone.
        LogCapture log;
        AsyncStatus status = AsyncStatus::None;
        bool resultIsNull = false;
        // Generic, because each asset type has its own handle type. The status is checked before
        // the step to show that even an address refused for its text fails only when the frame
        // delivers its loads, not inside LoadAsync.
        auto watch = [&](auto handle) {
            EXPECT_EQ(handle.Status(), AsyncStatus::None);
            h.Step();
            status = handle.Status();
            resultIsNull = handle.Result() == nullptr;
        };
        // Exactly one of the four conditions holds in each case. The step runs inside the block
        // too, since watch calls it, so an exception that escaped while the file was parsed would
        // be caught here and reported.
        EXPECT_NO_THROW({
            if (c.as == As::Text) watch(Assets::LoadAsync<TextAsset>(c.address));
            if (c.as == As::Json) watch(Assets::LoadAsync<JsonAsset>(c.address));
            if (c.as == As::Prefab) watch(Assets::LoadAsync<Prefab>(c.address));
            if (c.as == As::Material) watch(Assets::LoadAsync<Material>(c.address));
        });
        // status starts as None, so a case for which no branch ran would fail here instead of
        // passing unnoticed.
        EXPECT_EQ(status, AsyncStatus::Failed);
        EXPECT_TRUE(resultIsNull);
        EXPECT_EQ(ErrorLines(log), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
    }
}

// The text of these addresses is harmless; where the links lead decides. Three ways out are laid:
// a relative link, an absolute one and a linked folder. Against them stand a link that stays
// inside and a root that is itself a link.
TEST_F(AssetsTest, SymbolicLinksAreFollowedBeforeTheConfinementCheck) {
    testing::TempDir tmp;
    const fs::path base = tmp.path();
    fs::create_directories(base / "content/Sub");
    fs::create_directories(base / "outside");
    WriteText(base / "content/inside.txt", "inside");
    WriteText(base / "outside/secret.txt", "secret");
    // A relative target counts from the folder that holds the link: from content,
    // "../outside/secret.txt" is the secret file, and from content/Sub, "../inside.txt" is
    // content/inside.txt.
    fs::create_symlink("../outside/secret.txt", base / "content/escape.txt");
    fs::create_symlink(base / "outside/secret.txt", base / "content/Sub/absolute.txt");
    // Links a folder, so in "outdir/secret.txt" the link sits in the middle of the address and its
    // last part is an ordinary file.
    fs::create_symlink(base / "outside", base / "content/outdir");
    fs::create_symlink("../inside.txt", base / "content/Sub/alias.txt");
    fs::create_symlink(base / "content", base / "root-link");
    // The root is given by its link, yet Resolve is expected to answer below with a path under the
    // canonical folder. The last link keeps its own name there: the path ends in Sub/alias.txt,
    // not in inside.txt.
    Assets::SetContentRoot((base / "root-link").string());

    LogCapture log;
    for (const char* address : {"escape.txt", "Sub/absolute.txt", "outdir/secret.txt"}) {
        SCOPED_TRACE(address);
        log.Clear();
        EXPECT_EQ(Assets::Resolve(address), std::nullopt);
        EXPECT_EQ(ErrorLines(log), 1);
        EXPECT_TRUE(log.Contains(Str('"', address, "\": it leads outside the content folder")));
    }

    // A link that stays inside is fine, and so is a content root reached through a link.
    EXPECT_EQ(Assets::Resolve("Sub/alias.txt"),
              (fs::canonical(base / "content") / "Sub/alias.txt").string());
    log.Clear();
    auto alias = Assets::LoadAsync<TextAsset>("Sub/alias.txt");
    // Requested in the same frame as the good one, to show that a refused load fails alone and
    // does not hold up its neighbour.
    auto escape = Assets::LoadAsync<TextAsset>("escape.txt");
    h.Step();
    ASSERT_EQ(alias.Status(), AsyncStatus::Succeeded);
    EXPECT_EQ(alias.Result()->text, "inside");
    EXPECT_EQ(escape.Status(), AsyncStatus::Failed);
    EXPECT_EQ(ErrorLines(log), 1);
}

// Addresses let through are remembered, but only for the content root they were resolved in:
// the same address under another root leads into that root. A refused one is refused, with its
// line, every time it is asked for.
TEST_F(AssetsTest, AnAddressResolvesIntoTheContentRootOfTheMoment) {
    testing::TempDir tmp;
    // Canonical from the start, because Resolve answers with canonical paths. If the temporary
    // folder were reached through a link, the string comparisons below would fail.
    const fs::path base = fs::canonical(tmp.path());
    for (const char* root : {"first", "second"}) {
        fs::create_directories(base / root);
        WriteText(base / root / "same.txt", root);
    }
    // Coming back to "first" after "second" would show an answer remembered for the wrong root.
    // Resolve is called twice in each round so that the second answer may come from memory and
    // must still be the same.
    for (const char* root : {"first", "second", "first"}) {
        SCOPED_TRACE(root);
        Assets::SetContentRoot((base / root).string());
        EXPECT_EQ(Assets::Resolve("same.txt"), (base / root / "same.txt").string());
        EXPECT_EQ(Assets::Resolve("same.txt"), (base / root / "same.txt").string());
    }
    LogCapture log;
    // The root is "first" again, so this address names a file that does lie inside it; its text
    // alone gets it refused. Two calls have to leave two lines, so a refusal may not be answered
    // silently from memory.
    EXPECT_EQ(Assets::Resolve("../first/same.txt"), std::nullopt);
    EXPECT_EQ(Assets::Resolve("../first/same.txt"), std::nullopt);
    EXPECT_EQ(ErrorLines(log), 2);
}

// The address rule read from the text alone, and the loader refusing exactly what it refuses,
// in the rule's own words; a link inside the root that leads out is the loader's to refuse.
TEST_F(AssetsTest, TheLoaderRefusesWhatTheAddressRuleRefuses) {
    testing::TempDir tmp;
    const fs::path base = tmp.path();
    fs::create_directories(base / "content/Map");
    fs::create_directories(base / "outside");
    WriteText(base / "content/Map/Map_1.prefab", "{}");
    WriteText(base / "outside/secret.txt", "secret");
    fs::create_symlink("../outside/secret.txt", base / "content/escape.txt");
    Assets::SetContentRoot((base / "content").string());

    struct Case {
        std::string address;
        const char* fault;  // a fragment of AddressFault's answer; null when the text is safe
        // Tells whether Resolve gives a path, not whether a file is there: it asks where an
        // address leads, and a missing file is left for the load to find.
        bool resolves;
    };
    // The rows with a fault are refused for their text, even where the path would reach a real
    // file, as "./Map/Map_1.prefab" does. A drive letter counts with or without a slash after the
    // colon. The length 21 is 16 characters, the NUL and 4 more; without it the string would end
    // at the NUL and be a good address.
    const Case cases[] = {
        {"Map/Map_1.prefab", nullptr, true},
        {"..hidden/x.png", nullptr, true},      // a name that only starts with dots
        {"Map/missing.prefab", nullptr, true},  // confined; the load then finds no file
        {"escape.txt", nullptr, false},         // safe text, but the link leads outside
        {"", "it is empty", false},
        {"/etc/hosts", "absolute path", false},
        {"../x.png", "\"..\" part", false},
        {"Map/../../x", "\"..\" part", false},
        {"Map/..", "\"..\" part", false},
        {"./Map/Map_1.prefab", "\".\" part", false},
        {"Map/./Map_1.prefab", "\".\" part", false},
        {"Map//Map_1.prefab", "empty part", false},
        {"Map/", "empty part", false},
        {"Map\\Map_1.prefab", "backslash", false},
        {"C:/x.png", "drive", false},
        {"C:x.png", "drive", false},
        {std::string("Map/Map_1.prefab\0.png", 21), "NUL", false},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        log.Clear();
        // An empty answer means that the text has no fault, so AddressFault and IsSafeAddress have
        // to agree on each row.
        const std::string fault = AddressFault(c.address);
        EXPECT_EQ(IsSafeAddress(c.address), c.fault == nullptr);
        if (c.fault) {
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
        } else {
            EXPECT_EQ(fault, "");
        }

        EXPECT_EQ(Assets::Resolve(c.address).has_value(), c.resolves);
        EXPECT_EQ(ErrorLines(log), c.resolves ? 0 : 1);
        // Looks for the whole answer of AddressFault in the log, not just the fragment from the
        // table, so the loader has to use the same words. The link has no fault in its text and is
        // refused with a message of its own.
        if (!c.resolves) {
            EXPECT_TRUE(log.Contains(LogLevel::Error,
                                     c.fault ? fault : "it leads outside the content folder"));
        }
    }
}

// No step is taken: the text is returned by the call itself, in an optional that is empty on
// failure. The address with ".." would lead back to the very file read just before and is still
// refused; the other one simply has no file. Together they leave two error lines.
TEST_F(AssetsTest, SettingsTextLoadsAtOnceThroughTheSameConfinement) {
    EXPECT_EQ(Assets::LoadSettingsText("Resources/GameSettings.json"), "{\"musicVolume\": 0.8}\n");
    LogCapture log;
    EXPECT_EQ(Assets::LoadSettingsText("../assets/Resources/GameSettings.json"), std::nullopt);
    EXPECT_EQ(Assets::LoadSettingsText("Resources/Missing.json"), std::nullopt);
    EXPECT_EQ(ErrorLines(log), 2);
}

// [SECTION] Completion

TEST_F(AssetsTest, LoadsCompleteInALaterFrameInRequestOrder) {
    std::vector<std::string> order;
    auto text = Assets::LoadAsync<TextAsset>("hello.txt");
    auto scores = Assets::LoadAsync<JsonAsset>("Data/scores.json");
    // Both callbacks write to the same list, so the list shows the order in which they ran. A
    // failed load adds the word "null", which spoils the comparison below without reading through
    // an empty pointer.
    text.Completed([&](const AssetHandle<TextAsset>& done) {
        order.push_back(done.Result() ? done.Result()->text : "null");
    });
    scores.Completed([&](const AssetHandle<JsonAsset>& done) {
        order.push_back(done.Result() ? done.Result()->json().dump() : "null");
    });
    EXPECT_TRUE(order.empty());
    EXPECT_FALSE(text.IsDone());

    h.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"Hello, runway!\n", "{\"answer\":42}"}));
    EXPECT_EQ(scores.Status(), AsyncStatus::Succeeded);

    // Registered after completion: called at once, exactly once.
    int late = 0;
    // Adds 1 only if the handle already counts as done while the callback runs, so late checks the
    // state as well as the number of calls. The step that follows shows that the callback is not
    // called again.
    text.Completed([&](const AssetHandle<TextAsset>& done) { late += done.IsDone(); });
    EXPECT_EQ(late, 1);
    h.Step();
    EXPECT_EQ(late, 1);
    EXPECT_EQ(order.size(), 2u);
}

// The first step runs Start, which makes the request; the second delivers it. A request made in
// frame 5 has to be done in frame 6, never in 5.
TEST_F(AssetsTest, RequestMadeBeforeDeliveryInAFrameWaitsForTheNextFrame) {
    auto* requester = GameObject::Create("Requester")->AddComponent<StartRequester>();
    h.Step();
    // Proves that Start ran. Without this, the check that the handle is not done would also pass
    // on a handle that was never used for a request.
    ASSERT_GT(requester->requestFrame, 0);
    EXPECT_FALSE(requester->handle.IsDone());
    h.Step();
    EXPECT_EQ(requester->doneFrame, requester->requestFrame + 1);
    EXPECT_EQ(requester->handle.Result()->text, "Hello, runway!\n");
}

TEST_F(AssetsTest, AKeptTypeIsReadOnceARunHeldOrNot) {
    Assets::RegisterLoader<KeptNote>([](const std::string&, const std::string& bytes) {
        return std::make_shared<KeptNote>(KeptNote{bytes});
    });
    // This call is what sets the type apart from the TextAsset in the next test, which is read
    // anew once nothing holds it.
    Assets::KeepLoaded<KeptNote>();
    testing::TempDir tmp;
    Assets::SetContentRoot(tmp.path());
    const fs::path file = fs::path(tmp.path()) / "kept.txt";
    WriteText(file, "one");
    auto first = Assets::LoadAsync<KeptNote>("kept.txt");
    h.Step();
    ASSERT_NE(first.Result(), nullptr);
    // Result was only looked at and not stored, so after this call the test has no handle and no
    // pointer that would keep the asset alive.
    first.Release();
    // Released and changed on disk: the kept copy is handed out, the file is not read again.
    WriteText(file, "two");
    auto second = Assets::LoadAsync<KeptNote>("kept.txt");
    h.Step();
    ASSERT_NE(second.Result(), nullptr);
    EXPECT_EQ(second.Result()->text, "one");
    // And across a scene change.
    second.Release();
    // A second boot replaces the scene but must not empty the kept assets. The file still says
    // "two", so "one" can only come from memory.
    h.Boot([](Scene&) {});
    auto third = Assets::LoadAsync<KeptNote>("kept.txt");
    h.Step();
    ASSERT_NE(third.Result(), nullptr);
    EXPECT_EQ(third.Result()->text, "one");
}

TEST_F(AssetsTest, CacheHandsOutHeldAssetsAndForgetsReleasedOnes) {
    testing::TempDir tmp;
    Assets::SetContentRoot(tmp.path());
    const fs::path file = fs::path(tmp.path()) / "note.txt";
    WriteText(file, "one");

    auto first = Assets::LoadAsync<TextAsset>("note.txt");
    h.Step();
    // Changes the file while first still holds the asset, so a second reading would show. The next
    // request has to give the very same object, which the pointer comparison checks.
    WriteText(file, "two");
    auto second = Assets::LoadAsync<TextAsset>("note.txt");
    h.Step();
    ASSERT_NE(second.Result(), nullptr);
    EXPECT_EQ(second.Result(), first.Result());

    // A Result pointer holds the asset as well as a handle does.
    std::shared_ptr<const TextAsset> kept = second.Result();
    first.Release();
    second.Release();
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(first.Result(), nullptr);
    // At this point kept alone holds the asset, and that has to be enough for the old text to be
    // handed out.
    auto third = Assets::LoadAsync<TextAsset>("note.txt");
    h.Step();
    EXPECT_EQ(third.Result()->text, "one");

    // Both have to go, as either one would keep the old asset alive. Only then does the fourth
    // request read the file again and find "two".
    third.Release();
    kept.reset();
    auto fourth = Assets::LoadAsync<TextAsset>("note.txt");
    h.Step();
    EXPECT_EQ(fourth.Result()->text, "two");
}

TEST_F(AssetsTest, RegisteredLoaderReadsItsTypeAndItsFailuresLogOneLine) {
    std::string seenPath;
    Assets::RegisterLoader<Word>([&](const std::string& path, const std::string& bytes) {
        seenPath = path;
        // The loader gives the reason and returns null; the failed status and the log line with
        // the address in front of the reason are the asset system's part.
        if (bytes.empty()) {
            Assets::ReportLoadError("the file is empty");
            return std::shared_ptr<Word>();
        }
        // parse throws on broken text and at throws on a missing key. The loader lets both
        // through, and the step below has to turn the exception into a failed load.
        return std::make_shared<Word>(Word{json::parse(bytes).at("word").get<std::string>()});
    });

    auto word = LoadNow<Word>("Data/word.json");
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->word, "sashay");
    // The loader is given the resolved path on disk and not the address.
    EXPECT_EQ(seenPath, (fs::canonical(kFixtures) / "Data/word.json").string());

    LogCapture log;
    auto empty = Assets::LoadAsync<Word>("Data/empty.txt");
    auto broken = Assets::LoadAsync<Word>("Data/broken.json");
    EXPECT_NO_THROW(h.Step());
    EXPECT_EQ(empty.Status(), AsyncStatus::Failed);
    EXPECT_EQ(broken.Status(), AsyncStatus::Failed);
    EXPECT_EQ(ErrorLines(log), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Data/empty.txt\": the file is empty"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Data/broken.json\""));
}

// [SECTION] Prefabs

TEST_F(AssetsTest, PrefabInstanceIsNamedAsTheAssetAndBuiltFromItsData) {
    auto prefab = LoadNow<Prefab>("Map/Map_1.prefab");
    ASSERT_NE(prefab, nullptr);
    GameObject* map = Instantiate(*prefab);

    EXPECT_EQ(map->name, "Map_1");
    EXPECT_EQ(map->tag, "Map");
    EXPECT_EQ(map->scene(), &SceneManager::GetActiveScene());
    EXPECT_EQ(map->transform().parent(), nullptr);
    EXPECT_EQ(map->transform().localPosition, (Vec3{1, 2, 3}));
    EXPECT_EQ(map->transform().localScale, (Vec3{2, 2, 2}));
    // Compares where the rotations turn an axis and not the quaternions, because a quaternion and
    // its negative are the same rotation. A dot product of 1 means the same direction. A quarter
    // turn about y takes the forward axis wholly out of z, so forward.z is near 0.
    Vec3 forward = Rotate(map->transform().localRotation, Vec3::Forward());
    EXPECT_NEAR(Dot(forward, Rotate(Quat::Euler({0, 90, 0}), Vec3::Forward())), 1.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);

    ASSERT_EQ(map->transform().childCount(), 2);
    Transform* runway = map->transform().Find("Runway");
    Transform* light = map->transform().Find("Runway/Light");
    Transform* backstage = map->transform().Find("Backstage");
    // Stops the test before any of the three is read through, as Find gives null for a path that
    // does not exist.
    ASSERT_TRUE(runway && light && backstage);
    EXPECT_EQ(runway->localPosition, (Vec3{0, 0, 5}));
    EXPECT_EQ(runway->gameObject().tag, "Untagged");
    EXPECT_FALSE(backstage->gameObject().activeSelf());

    // Fields come from data before Awake, and Awake sees the whole tree.
    auto* rootProbe = map->GetComponent<Probe>();
    ASSERT_NE(rootProbe, nullptr);
    EXPECT_EQ(rootProbe->speed, 1.5f);
    EXPECT_EQ(rootProbe->labelAtAwake, "stage");
    EXPECT_EQ(rootProbe->childrenAtAwake, 2);
    EXPECT_EQ(rootProbe->awakeCount, 1);
    EXPECT_EQ(light->gameObject().GetComponent<Probe>()->labelAtAwake, "light");
    // Backstage is inactive: its component is there, but Awake has not run on it.
    EXPECT_EQ(backstage->gameObject().GetComponent<Probe>()->awakeCount, 0);

    GameObject* holder = GameObject::Create("Holder");
    // The same prefab is used again, so the first instance must not have changed it. The position
    // in the file is local, hence it stays (1, 2, 3) under a parent.
    GameObject* second = Instantiate(*prefab, &holder->transform());
    EXPECT_EQ(second->name, "Map_1");
    EXPECT_EQ(second->transform().parent(), &holder->transform());
    EXPECT_EQ(second->transform().localPosition, (Vec3{1, 2, 3}));

    // The content generator's placeholder shape: a bare, childless object.
    auto placeholder = LoadNow<Prefab>("Map/Placeholder.prefab");
    ASSERT_NE(placeholder, nullptr);
    GameObject* bare = Instantiate(*placeholder);
    EXPECT_EQ(bare->name, "Placeholder");
    EXPECT_EQ(bare->transform().childCount(), 0);
    EXPECT_TRUE(bare->components().empty());
    EXPECT_TRUE(bare->activeInHierarchy());
}

// [SECTION] Materials

TEST_F(AssetsTest, MaterialIsNamedAsTheAssetAndReadFromItsDocument) {
    auto rose = LoadNow<Material>("Materials/Rose.mat");
    ASSERT_NE(rose, nullptr);
    // The name is the last part of the address without its extension, as with prefabs.
    EXPECT_EQ(rose->name, "Rose");
    EXPECT_EQ(rose->color, (Color{1, 0.5f, 0.5f, 1}));
    EXPECT_EQ(rose->texture, "Sprites/rose.png");
    EXPECT_EQ(rose->emission, (Color{0.2f, 0.1f, 0.1f, 1}));
    EXPECT_TRUE(rose->transparent);
    EXPECT_FALSE(rose->invisible);
}

// An entry of an unknown type, and one with a field that does not read (Sign's Probe has a
// good label but a text for its speed), are skipped whole, each with one warning that names
// the entry's place and the bad field; the rest of the prefab builds.
TEST_F(AssetsTest, ComponentsOfUnknownTypeOrWithBadFieldsAreSkippedAndTheRestLoads) {
    auto prefab = LoadNow<Prefab>("Map/Odd.prefab");
    ASSERT_NE(prefab, nullptr);
    // Starts after the load, so the lines counted below come from Instantiate alone.
    LogCapture log;
    GameObject* odd = Instantiate(*prefab);

    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Prefab Odd: unknown component type \"Glitter\""));
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Prefab Odd: component \"Probe\" on Sign has bad fields and is "
                             "skipped (children/0/components/0): \"speed\": expected a number"));
    // Counts lines of every level, so an error next to the two expected warnings would fail the
    // test.
    EXPECT_EQ(log.Lines().size(), 2u);
    ASSERT_NE(odd->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(odd->GetComponent<Probe>()->label, "kept");
    EXPECT_EQ(odd->GetComponent<Probe>()->awakeCount, 1);
    Transform* sign = odd->transform().Find("Sign");
    ASSERT_NE(sign, nullptr);
    // Sign itself is built and active; its bad Probe is left off rather than added with only its
    // label read.
    EXPECT_TRUE(sign->gameObject().components().empty());
    EXPECT_TRUE(sign->gameObject().activeInHierarchy());
}

}  // namespace
}  // namespace engine
