// The levels file: the shipped levels load and are playable, broken files are refused with a
// message that points at the field to fix, defaulted members are reported, and writing then
// loading keeps every field.
#include "Game/Scripts/LevelsSystem/LevelsFile.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "Platform/Engine/Log.h"

namespace Kestrel::CoveRun {
namespace {

namespace fs = std::filesystem;
using Kestrel::CharacterSave;
using Kestrel::Item;
using Kestrel::ItemSave;
using Kestrel::LevelItem;
using Platform::Engine::LogCapture;
using Platform::Engine::LogLevel;
using Platform::Engine::Vector3;
using Json = Platform::Json::Value;

// A scratch directory that lives as long as the object. The process id keeps test programs running
// at the same time apart, and the counter keeps several objects within one process apart.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() /
                ("coverun-levels-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids are reused, so a directory of the same name may be left from an earlier run
        // that ended before its clean-up. It is emptied first so that old files cannot affect a
        // test.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // With an error code, remove_all reports a file system error through ec instead of
        // throwing, which matters in a destructor. A failed clean-up does not fail the test.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Writing a name a second time replaces the earlier content. The broken-file test relies on
    // this, as it uses one file name for all its cases.
    fs::path Write(const std::string& name, const std::string& text) const {
        const fs::path file = path_ / name;
        // The stream is a temporary that ends with this statement, so the text is flushed and the
        // file closed before the path is returned. Binary mode writes the bytes exactly as given.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    fs::path path_;
};

// Two small levels using every record and every route shape; the tests break one thing each.
const char* const VALID_FILE = R"({
  "levelsList": [
    {
      "startPoint": {"x": 0, "y": 0, "z": -6},
      "charactersList": [
        {"itemSave": {"type": 1, "position": {"x": -1, "y": 0, "z": 2}, "rotation": {"x": 0, "y": 0, "z": 0},
                      "scale": {"x": 1, "y": 1, "z": 1}},
         "waitingPercentage": 1}
      ],
      "movingObstaclesList": [],
      "itemsList": [
        {"type": 3, "position": {"x": 0, "y": 0, "z": -2}, "rotation": {"x": 0, "y": 0, "z": 0},
         "scale": {"x": 1, "y": 1, "z": 1}}
      ],
      "maxWaitingDuration": 8
    },
    {
      "startPoint": {"x": 0, "y": 0, "z": -6.5},
      "charactersList": [
        {"itemSave": {"type": 1, "position": {"x": -3, "y": 0, "z": 0}, "rotation": {"x": 0, "y": 0, "z": 0},
                      "scale": {"x": 1, "y": 1, "z": 1}},
         "waitingPercentage": 0.9},
        {"itemSave": {"type": 1, "position": {"x": 3, "y": 0, "z": 2}, "rotation": {"x": 0, "y": 0, "z": 0},
                      "scale": {"x": 1, "y": 1, "z": 1}},
         "waitingPercentage": 0.5}
      ],
      "movingObstaclesList": [
        {"type": 0, "movementSpeed": 10, "linearMovementStartPosition": {"x": -3, "y": 0, "z": 4},
         "linearMovementFinishPosition": {"x": 3, "y": 0, "z": 4}, "circlarMovementCenter": {"x": 0, "y": 0, "z": 0},
         "circlarMovementRadius": 1, "loopedMovement": true, "inverseDirection": false},
        {"type": 1, "movementSpeed": 8, "linearMovementStartPosition": {"x": 0, "y": 0, "z": 0},
         "linearMovementFinishPosition": {"x": 0, "y": 0, "z": 0}, "circlarMovementCenter": {"x": 0, "y": 0, "z": 1},
         "circlarMovementRadius": 2, "loopedMovement": true, "inverseDirection": true}
      ],
      "itemsList": [
        {"type": 3, "position": {"x": -1.5, "y": 0, "z": -3}, "rotation": {"x": 0, "y": 0, "z": 0},
         "scale": {"x": 1, "y": 1, "z": 1}},
        {"type": 50, "position": {"x": 1, "y": 0, "z": -2}, "rotation": {"x": 0, "y": 30, "z": 0},
         "scale": {"x": 1.2, "y": 1.2, "z": 1.2}}
      ],
      "maxWaitingDuration": 10
    }
  ],
  "items": [
    {"item": 0, "objectTemplate": "StartPoint", "category": 0, "spawnPosition": {"x": 0, "y": 0, "z": 0}},
    {"item": 1, "objectTemplate": "Character", "category": 1, "spawnPosition": {"x": 0, "y": 0, "z": 0}},
    {"item": 3, "objectTemplate": "Coin", "category": 3, "spawnPosition": {"x": 0, "y": 0, "z": 0}},
    {"item": 5, "objectTemplate": "MovingObstacle", "category": 2, "spawnPosition": {"x": 0, "y": 0, "z": 0}},
    {"item": 50, "objectTemplate": "Rock", "category": 3, "spawnPosition": {"x": 0, "y": 0, "z": 0}}
  ]
})";

// Each call parses anew, so a test can change its document without touching another one.
Json ValidDocument() { return Json::parse(VALID_FILE); }
Json::json_pointer At(const std::string& pointer) { return Json::json_pointer(pointer); }

// Removes one object member by its path. For "/levelsList/0/startPoint" the parent is
// "/levelsList/0" and the erased key is "startPoint". The last part is passed as a key, so this is
// for members of objects; the cases that drop an array element erase by index instead.
void Erase(Json& doc, const std::string& pointer) {
    const auto p = At(pointer);
    doc[p.parent_pointer()].erase(p.back());
}

fs::path ShippedFile() {
    // The environment variable takes precedence and lets an already built test read another data
    // directory. When it is unset or empty, the macro of the same name, fixed at build time, is
    // used; the quoted name here is not touched by that macro.
    if (const char* dir = std::getenv("COVERUN_DATA_DIR"); dir && *dir) return fs::path(dir) / "levels.json";
    return fs::path(COVERUN_DATA_DIR) / "levels.json";
}

TEST(LevelsFileTest, ShippedLevelsLoadAndFitAPortraitSea) {
    LogCapture log;
    const LevelsFile::Result result = LevelsFile::Load(ShippedFile());
    // Asserted because the database is dereferenced below, and a refused file may have none to
    // look at.
    ASSERT_TRUE(result.Ok()) << result.error;
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
    EXPECT_TRUE(log.Entries().empty());

    const LevelsDatabase& db = *result.database;
    ASSERT_GE(db.LevelsAmount(), 120);
    for (const char* name : {"StartPoint", "Character", "Coin", "MovingObstacle", "Rock"}) {
        bool found = false;
        for (const LevelItem& entry : db.Items()) {
            // Both the kind's own name and the template name have to match, and in the same entry.
            // Once found is true it stays true for the remaining entries.
            found = found || (Kestrel::ToString(entry.Item()) == name && entry.ObjectTemplate() == name);
        }
        EXPECT_TRUE(found) << "no template entry " << name;
    }

    // The visible sea is taken as x from -4.5 to 4.5 and z from -8 to 8, with y exactly 0. The
    // margin shrinks the rectangle on all four sides: with a margin of 2, x has to lie within -2.5
    // to 2.5 and z within -6 to 6.
    auto onScreen = [](Vector3 p, float margin = 0.0f) {
        return p.y == 0.0f && p.x >= -4.5f + margin && p.x <= 4.5f - margin && p.z >= -8.0f + margin && p.z <= 8.0f - margin;
    };
    bool linear = false, circle = false;
    for (int i = 0; i < db.LevelsAmount(); ++i) {
        // The index stays below the number of levels, so the wrap-around never applies and each
        // level is visited once.
        const Level& level = db.GetLevelByIndex(i);
        SCOPED_TRACE("level index " + std::to_string(i));
        EXPECT_TRUE(onScreen(level.StartPoint()));
        // Waits from the game's default full wait to a quarter of a minute; where the boat
        // starts varies (the checker keeps it clear of the interface).
        EXPECT_GE(level.MaxWaitingDuration(), Level::DEFAULT_MAX_WAITING_DURATION);
        EXPECT_LE(level.MaxWaitingDuration(), 15.0f);
        ASSERT_FALSE(level.CharactersList().empty()) << "a level without swimmers cannot be won";
        // Equal positions collapse into one entry, so the set ends up smaller than the list if two
        // swimmers share a spot. The height is left out because onScreen already requires it to be
        // 0.
        std::set<std::pair<float, float>> places;
        for (const CharacterSave& swimmer : level.CharactersList()) {
            EXPECT_TRUE(onScreen(swimmer.ItemSave().Position()));
            EXPECT_GT(swimmer.WaitingPercentage(), 0.0f);
            places.insert({swimmer.ItemSave().Position().x, swimmer.ItemSave().Position().z});
        }
        EXPECT_EQ(places.size(), level.CharactersList().size()) << "two swimmers on one spot";
        for (const ItemSave& item : level.ItemsList()) EXPECT_TRUE(onScreen(item.Position()));
        for (const MovingObstacleSave& o : level.MovingObstaclesList()) {
            // Checking the two ends is enough for a line: the sea is a rectangle, so the straight
            // segment between two points inside it stays inside too.
            if (o.type == MovingObstacleType::Linear) {
                linear = true;
                EXPECT_TRUE(onScreen(o.linearMovementStartPosition));
                EXPECT_TRUE(onScreen(o.linearMovementFinishPosition));
            } else {
                circle = true;
                // Passing the radius as the margin keeps the whole circle on the sea and not just
                // its centre.
                EXPECT_TRUE(onScreen(o.circlarMovementCenter, o.circlarMovementRadius));
            }
        }
    }
    // These two checks are about the set as a whole: a single level may lack either shape, but
    // each has to occur somewhere.
    EXPECT_TRUE(linear) << "no level with a linear moving obstacle";
    EXPECT_TRUE(circle) << "no level with a circular moving obstacle";
}

TEST(LevelsFileTest, ReadsEveryFieldOfTheRecords) {
    // Parse works on text in memory. The second argument is only a name here, the one that error
    // and warning messages begin with.
    const LevelsFile::Result result = LevelsFile::Parse(VALID_FILE, "levels.json");
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_TRUE(result.warnings.empty());
    const LevelsDatabase& db = *result.database;
    ASSERT_EQ(db.LevelsAmount(), 2);
    // The second level is the one with two swimmers, both route shapes and a rotated, scaled rock,
    // so it exercises more of the reader than the first.
    const Level& level = db.GetLevelByIndex(1);
    EXPECT_EQ(level.StartPoint(), Vector3(0, 0, -6.5f));
    EXPECT_EQ(level.MaxWaitingDuration(), 10.0f);
    ASSERT_EQ(level.CharactersList().size(), 2u);
    EXPECT_EQ(level.CharactersList()[1].WaitingPercentage(), 0.5f);
    EXPECT_EQ(level.CharactersList()[1].ItemSave().Position(), Vector3(3, 0, 2));
    ASSERT_EQ(level.ItemsList().size(), 2u);
    EXPECT_EQ(level.ItemsList()[1], ItemSave(Item::Rock, Vector3(1, 0, -2), Vector3(0, 30, 0), Vector3(1.2f, 1.2f, 1.2f)));
    ASSERT_EQ(level.MovingObstaclesList().size(), 2u);
    // Speed 8, radius 2 and the inverse flag all differ from the record's defaults (15, 1 and
    // false), so a reader that skipped one of them would be noticed. The looped flag equals its
    // default and is therefore not checked here.
    const MovingObstacleSave& circle = level.MovingObstaclesList()[1];
    EXPECT_EQ(circle.type, MovingObstacleType::Circle);
    EXPECT_EQ(circle.movementSpeed, 8.0f);
    EXPECT_EQ(circle.circlarMovementCenter, Vector3(0, 0, 1));
    EXPECT_EQ(circle.circlarMovementRadius, 2.0f);
    EXPECT_TRUE(circle.inverseDirection);
    ASSERT_EQ(db.Items().size(), 5u);
    // The table keeps the order of the file, where the entry for kind 5 comes fourth. Its category
    // is stored as the number 2 and has to arrive as the moving obstacle category.
    EXPECT_EQ(db.Items()[3], LevelItem(Item::MovingObstacle, "MovingObstacle", LevelItem::Category::MovingObstacle, Vector3()));
    ASSERT_NE(db.GetItem(Item::Rock), nullptr);
    EXPECT_EQ(db.GetItem(Item::Rock)->ObjectTemplate(), "Rock");
}

// One way to spoil the valid document, with the complete message the loader must answer with. The
// file name is left out of expected because the temporary path is only known at run time.
struct BrokenCase {
    const char* what;
    std::function<void(Json&)> breakIt;
    const char* expected;  // after "<file>: "
};

TEST(LevelsFileTest, BrokenFilesAreRefusedWithOneMessageNamingFileLevelAndField) {
    // Messages count levels both ways, so the path /levelsList/1 is reported as "level 2 (index
    // 1)"; faults in the template table or the document itself have no level part. Template faults
    // show up where a level uses the kind: erasing items[4] removes Rock, which is reported at the
    // rock in level 2, and emptying the Coin entry is reported at the first coin, in level 1.
    const BrokenCase cases[] = {
        {"wrong type", [](Json& d) { d[At("/levelsList/1/maxWaitingDuration")] = "long"; },
         "level 2 (index 1): maxWaitingDuration: must be a number, found string"},
        {"missing start point", [](Json& d) { Erase(d, "/levelsList/0/startPoint"); },
         "level 1 (index 0): startPoint: missing"},
        {"missing item kind", [](Json& d) { Erase(d, "/levelsList/1/itemsList/0/type"); },
         "level 2 (index 1): itemsList[0].type: missing"},
        {"missing swimmer position", [](Json& d) { Erase(d, "/levelsList/1/charactersList/1/itemSave/position"); },
         "level 2 (index 1): charactersList[1].itemSave.position: missing"},
        {"missing waiting share", [](Json& d) { Erase(d, "/levelsList/0/charactersList/0/waitingPercentage"); },
         "level 1 (index 0): charactersList[0].waitingPercentage: missing"},
        {"missing vector component", [](Json& d) { Erase(d, "/levelsList/1/startPoint/z"); },
         "level 2 (index 1): startPoint.z: missing"},
        {"unknown item kind", [](Json& d) { d[At("/levelsList/1/itemsList/0/type")] = 4; },
         "level 2 (index 1): itemsList[0].type: unknown item kind 4"},
        {"unknown kind in the template table", [](Json& d) { d[At("/items/2/item")] = 7; },
         "items[2].item: unknown item kind 7"},
        {"unknown obstacle type", [](Json& d) { d[At("/levelsList/1/movingObstaclesList/0/type")] = 2; },
         "level 2 (index 1): movingObstaclesList[0].type: unknown moving obstacle type 2"},
        {"duplicated template entry",
         [](Json& d) { d["items"].push_back(Json::parse(R"({"item": 3, "objectTemplate": "GoldCoin", "category": 3,
                                                         "spawnPosition": {"x": 0, "y": 0, "z": 0}})")); },
         "items[5].item: a second template entry for Coin (the first is items[2])"},
        {"empty levels list", [](Json& d) { d["levelsList"] = Json::array(); }, "levelsList: must hold at least one level"},
        {"no levels list", [](Json& d) { d.erase("levelsList"); }, "levelsList: missing"},
        {"levels list of the wrong type", [](Json& d) { d["levelsList"] = Json::object(); },
         "levelsList: must be an array, found object"},
        {"level that is no object", [](Json& d) { d["levelsList"][1] = 3; },
         "level 2 (index 1): must be an object, found number"},
        {"zero waiting share", [](Json& d) { d[At("/levelsList/1/charactersList/1/waitingPercentage")] = 0; },
         "level 2 (index 1): charactersList[1].waitingPercentage: must be greater than 0"},
        {"negative waiting share", [](Json& d) { d[At("/levelsList/0/charactersList/0/waitingPercentage")] = -0.5; },
         "level 1 (index 0): charactersList[0].waitingPercentage: must be greater than 0"},
        {"item kind without template", [](Json& d) { d["items"].erase(4); },
         "level 2 (index 1): itemsList[1].type: Rock has no template entry in items"},
        {"template entry without template", [](Json& d) { d[At("/items/2/objectTemplate")] = ""; },
         "level 1 (index 0): itemsList[0].type: the template entry of Coin in items has no objectTemplate"},
        {"swimmer placed as an item", [](Json& d) { d[At("/levelsList/0/itemsList/0/type")] = 1; },
         "level 1 (index 0): itemsList[0].type: Character is not a placed item kind: it has a list of its own"},
        {"zero waiting time", [](Json& d) { d[At("/levelsList/0/maxWaitingDuration")] = 0; },
         "level 1 (index 0): maxWaitingDuration: must be greater than 0"},
        {"obstacle standing still", [](Json& d) { d[At("/levelsList/1/movingObstaclesList/1/movementSpeed")] = 0; },
         "level 2 (index 1): movingObstaclesList[1].movementSpeed: must be greater than 0"},
        {"circle without radius", [](Json& d) { d[At("/levelsList/1/movingObstaclesList/1/circlarMovementRadius")] = 0; },
         "level 2 (index 1): movingObstaclesList[1].circlarMovementRadius: must be greater than 0"},
        {"linear route without length",
         [](Json& d) {
             // Both ends become (-3, 0, 4), which leaves a route of zero length and so no
             // direction to move in.
             d[At("/levelsList/1/movingObstaclesList/0/linearMovementFinishPosition")] =
                 d[At("/levelsList/1/movingObstaclesList/0/linearMovementStartPosition")];
         },
         "level 2 (index 1): movingObstaclesList[0].linearMovementFinishPosition: must differ from "
         "linearMovementStartPosition"},
        {"number beyond float range", [](Json& d) { d[At("/levelsList/0/startPoint/x")] = 1e39; },
         "level 1 (index 0): startPoint.x: must be a finite number"},
        {"enum written as a fraction", [](Json& d) { d[At("/levelsList/0/itemsList/0/type")] = 3.0; },
         "level 1 (index 0): itemsList[0].type: must be an integer, found 3.0"},
        {"flag written as a number", [](Json& d) { d[At("/levelsList/1/movingObstaclesList/0/loopedMovement")] = 1; },
         "level 2 (index 1): movingObstaclesList[0].loopedMovement: must be true or false, found number"},
        {"template name of the wrong type", [](Json& d) { d[At("/items/4/objectTemplate")] = nullptr; },
         "items[4].objectTemplate: must be a string, found null"},
        {"document that is no object", [](Json& d) { d = Json::array(); }, "must be an object, found array"},
    };

    TempDir dir;
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh valid document, so the faults do not add up and the
        // message can only come from this one edit.
        Json doc = ValidDocument();
        c.breakIt(doc);
        // The document goes through real text, as a shipped file would. The value 3.0 is written
        // with its fraction and so is still no integer when read back, and 1e39 is a valid JSON
        // number although it exceeds the largest float, about 3.4e38.
        const fs::path file = dir.Write("levels.json", doc.dump(2));
        // Created inside the loop so that the count below covers this case alone.
        LogCapture log;
        const LevelsFile::Result result = LevelsFile::Load(file);
        EXPECT_FALSE(result.Ok());
        // The whole text is compared, so a second message appended to the first would fail the
        // case as well.
        EXPECT_EQ(result.error, file.string() + ": " + c.expected);
        EXPECT_EQ(log.Count(result.error), 1) << "the refusal is logged once";
    }
}

TEST(LevelsFileTest, TruncatedOrUnreadableFilesAreRefused) {
    const std::string text = VALID_FILE;
    LogCapture log;
    // Cutting the text in half leaves its outer brackets open, so the parser runs into the end of
    // the input.
    const LevelsFile::Result truncated = LevelsFile::Parse(text.substr(0, text.size() / 2), "data/levels.json");
    EXPECT_FALSE(truncated.Ok());
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test. The line number and the parser's own wording after it are left free.
    EXPECT_EQ(truncated.error.rfind("data/levels.json: not valid JSON: at line ", 0), 0u) << truncated.error;

    // Empty input has to fail as a JSON error too. Here the check does not ask for a line number
    // in the message.
    const LevelsFile::Result empty = LevelsFile::Parse("", "data/levels.json");
    EXPECT_FALSE(empty.Ok());
    EXPECT_EQ(empty.error.rfind("data/levels.json: not valid JSON: ", 0), 0u) << empty.error;

    TempDir dir;
    // TempDir only hands out paths of files it has written, so a neighbour is written to learn the
    // directory. That directory exists, which leaves the file itself as the only thing absent.
    const fs::path absent = dir.Write("present.json", "{}").parent_path() / "absent.json";
    const LevelsFile::Result missing = LevelsFile::Load(absent);
    EXPECT_FALSE(missing.Ok());
    EXPECT_EQ(missing.error, absent.string() + ": cannot be read: No such file or directory");

    // Files that are not plain files are refused at once: nothing blocks, nothing fills memory.
    const fs::path fifo = absent.parent_path() / "fifo.json", zero = absent.parent_path() / "zero.json", huge = absent.parent_path() / "huge.json";
    // Opening a FIFO for reading normally waits for a writer, and there is none here. If the
    // loader opened the path before looking at its type, this test would hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Reading /dev/zero never reaches an end, and a device has no useful size to compare with a
    // limit. The loader has to judge the target of the link, since the message expected below
    // speaks of a device.
    fs::create_symlink("/dev/zero", zero);
    std::ofstream(huge) << "{";
    // 5 times 2^30 gives the 5368709120 bytes named in the expected message. On file systems with
    // sparse files the extension takes up almost no disk space.
    fs::resize_file(huge, 5ull << 30);
    EXPECT_EQ(LevelsFile::Load(fifo).error, fifo.string() + ": cannot be read: is a FIFO, not a regular file");
    EXPECT_EQ(LevelsFile::Load(zero).error, zero.string() + ": cannot be read: is a device, not a regular file");
    // The limit is taken from the constant, so it can be changed without editing this text as long
    // as it stays below 5 GiB. The size has to be checked before the content is read.
    EXPECT_EQ(LevelsFile::Load(huge).error, huge.string() + ": cannot be read: holds 5368709120 bytes, more than the " +
                                                std::to_string(LevelsFile::MAX_FILE_BYTES) + " it may have");
}

TEST(LevelsFileTest, MissingMembersWithDefaultsKeepThemAndWarnOncePerMember) {
    // Each member removed here has a default, so the file must still load. A warning is due only
    // where the default has an effect on the level.
    Json doc = ValidDocument();
    Erase(doc, "/levelsList/0/maxWaitingDuration");
    Erase(doc, "/levelsList/0/itemsList/0/rotation");
    Erase(doc, "/levelsList/0/itemsList/0/scale");
    Erase(doc, "/levelsList/1/movingObstaclesList/0/movementSpeed");
    Erase(doc, "/levelsList/1/movingObstaclesList/0/loopedMovement");
    Erase(doc, "/levelsList/1/movingObstaclesList/0/inverseDirection");
    // This is the second obstacle, a circle, so its radius matters and its absence is reported.
    // The first obstacle is a line and loses its radius below without a warning.
    Erase(doc, "/levelsList/1/movingObstaclesList/1/circlarMovementRadius");
    // A circle does not use the linear route's ends, nor a line the circle: no warning for those.
    Erase(doc, "/levelsList/1/movingObstaclesList/1/linearMovementStartPosition");
    Erase(doc, "/levelsList/1/movingObstaclesList/1/linearMovementFinishPosition");
    Erase(doc, "/levelsList/1/movingObstaclesList/0/circlarMovementCenter");
    Erase(doc, "/levelsList/1/movingObstaclesList/0/circlarMovementRadius");

    TempDir dir;
    const fs::path file = dir.Write("levels.json", doc.dump());
    // Every warning starts with the path of the file, in the same form as the error messages.
    const std::string f = file.string() + ": ";
    LogCapture log;
    const LevelsFile::Result result = LevelsFile::Load(file);
    ASSERT_TRUE(result.Ok()) << result.error;

    // The order is that of reading and not of the erasures above: maxWaitingDuration was erased
    // first but is reported after the items of its level. Seven of the eleven erased members
    // appear; the other four belong to the route shape that the obstacle does not use.
    const std::vector<std::string> expected = {
        f + "level 1 (index 0): itemsList[0].rotation: missing, using the default (0, 0, 0)",
        f + "level 1 (index 0): itemsList[0].scale: missing, using the default (1, 1, 1)",
        f + "level 1 (index 0): maxWaitingDuration: missing, using the default 5",
        f + "level 2 (index 1): movingObstaclesList[0].movementSpeed: missing, using the default 15",
        f + "level 2 (index 1): movingObstaclesList[0].loopedMovement: missing, using the default true",
        f + "level 2 (index 1): movingObstaclesList[0].inverseDirection: missing, using the default false",
        f + "level 2 (index 1): movingObstaclesList[1].circlarMovementRadius: missing, using the default 1",
    };
    EXPECT_EQ(result.warnings, expected);
    // The sizes must match before the loop indexes the log by the positions of expected. Equality
    // also rules out further entries, so each warning is logged once, with the same text and in
    // the same order as in the result.
    ASSERT_EQ(log.Entries().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log.Entries()[i].level, LogLevel::Warning);
        EXPECT_EQ(log.Entries()[i].text, expected[i]);
    }

    // The warnings only say that defaults were used; the checks from here on show that those
    // values really ended up in the records.
    const LevelsDatabase& db = *result.database;
    EXPECT_EQ(db.GetLevelByIndex(0).MaxWaitingDuration(), 5.0f);
    EXPECT_EQ(db.GetLevelByIndex(0).ItemsList()[0].Rotation(), Vector3::Zero());
    EXPECT_EQ(db.GetLevelByIndex(0).ItemsList()[0].Scale(), Vector3::One());
    // Index 0 of the second level is the linear obstacle, which lost its speed and both flags.
    const MovingObstacleSave& line = db.GetLevelByIndex(1).MovingObstaclesList()[0];
    EXPECT_EQ(line.movementSpeed, 15.0f);
    EXPECT_TRUE(line.loopedMovement);
    EXPECT_FALSE(line.inverseDirection);
    EXPECT_EQ(db.GetLevelByIndex(1).MovingObstaclesList()[1].circlarMovementRadius, 1.0f);
}

// Such a level is accepted by the loader, whereas the test of the shipped levels treats it as a
// failure.
TEST(LevelsFileTest, LevelWithoutSwimmersLoadsWithAWarning) {
    Json doc = ValidDocument();
    doc[At("/levelsList/0/charactersList")] = Json::array();
    const LevelsFile::Result result = LevelsFile::Parse(doc.dump(), "levels.json");
    ASSERT_TRUE(result.Ok()) << result.error;
    // Comparing the whole list shows that this is the only warning, and that it carries the file
    // name given to Parse.
    EXPECT_EQ(result.warnings,
              std::vector<std::string>{"levels.json: level 1 (index 0): charactersList: no swimmers: the level can never be won"});
}

TEST(LevelsFileTest, WriteThenLoadKeepsEveryField) {
    // Values that do not print exactly as decimals, negative and fractional ones, both route
    // shapes with non-default flags, and a template entry without template.
    const ItemSave coin(Item::Coin, Vector3(0.1f, 0.0f, -3.3333333f), Vector3(0, 12.5f, 0), Vector3(0.7f, 0.7f, 0.7f));
    // Here 1e-3 checks a small value and 359.99 one just short of a full turn: angles have to come
    // back as written and must not be normalised.
    const ItemSave rock(Item::Rock, Vector3(-4.4f, 0.0f, 7.9f), Vector3(359.99f, 1e-3f, -90), Vector3(1.5f, 2, 1.25f));
    // The constructor gives the full share of 1, so 0.35 is set afterwards. With the default left
    // in place, a writer that lost the share could go unnoticed.
    CharacterSave swimmer(ItemSave(Item::Character, Vector3(2.2f, 0, 3.1f), Vector3(), Vector3::One()), 1);
    swimmer.SetWaitingPercentage(0.35f);
    // A linear obstacle uses neither the centre (9, 9, 9) nor the radius 4, yet both have to
    // survive: the writer must store all members whatever the route shape.
    const MovingObstacleSave line{MovingObstacleType::Linear, 12.75f, Vector3(-3.5f, 0, 3.8f), Vector3(3.5f, 0, 3.8f),
                                  Vector3(9, 9, 9), 4.0f, false, true};
    // Both linear ends are at the origin. The rule that the ends must differ holds for linear
    // routes only, so this circle has to load.
    const MovingObstacleSave circle{MovingObstacleType::Circle, 7.1f, Vector3(), Vector3(), Vector3(0, 0, 1.6f), 1.85f,
                                    true, false};
    // The camera arguments are zero because a level does not keep them. The table lists Rock
    // before Coin to show that its order survives. It has no entries for swimmers or moving
    // obstacles, and StartPoint has no template; the file must still load without warnings,
    // because only the kinds in itemsList, here coin and rock, need a template.
    const LevelsDatabase db(
        {Level({coin, rock}, Vector3(0.3f, 0, -6.6f), {swimmer}, {line, circle}, Vector3(), Vector3(), 9.5f),
         Level({}, Vector3(0, 0, -7), {CharacterSave(ItemSave(Item::Character, Vector3(1, 0, 1), Vector3(), Vector3::One()), 2)},
               {}, Vector3(), Vector3(), 6.0f)},
        {LevelItem(Item::Rock, "Rock", LevelItem::Category::Item, Vector3(2, 0, 0)), LevelItem(Item::Coin, "Coin"),
         LevelItem(Item::StartPoint)});

    const std::string text = LevelsFile::Write(db);
    const LevelsFile::Result result = LevelsFile::Parse(text, "levels.json");
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_TRUE(result.warnings.empty());
    // Compares the complete databases, levels and template table alike, so the float values have
    // to return bit for bit equal in value and not just close.
    EXPECT_EQ(*result.database, db);
    // Loading and writing again must give the same text, so a file that passes through the program
    // unchanged shows no differences.
    EXPECT_EQ(LevelsFile::Write(*result.database), text) << "writing is stable";

    // Members in declared order, two-space indents, short float texts.
    const std::string levelStart = "{\n  \"levelsList\": [\n    {\n      \"startPoint\": {\n        \"x\": 0.3,";
    // The short form matters: 0.3f widened to a double would print as 0.30000001192092896. The
    // prefix also fixes the indentation and puts startPoint first.
    EXPECT_EQ(text.rfind(levelStart, 0), 0u) << text.substr(0, 80);
    const Json written = Json::parse(text);
    std::vector<std::string> names;
    // This relies on Json iterating its members in the order of the text. A container that sorts
    // its keys would list charactersList first and hide what the writer did.
    for (const auto& [key, value] : written["levelsList"][0].items()) names.push_back(key);
    EXPECT_EQ(names, (std::vector<std::string>{"startPoint", "charactersList", "movingObstaclesList", "itemsList",
                                               "maxWaitingDuration"}));
    names.clear();
    // The first obstacle is the linear one, and all eight members are expected, including the
    // circle's centre and radius that it does not use.
    for (const auto& [key, value] : written["levelsList"][0]["movingObstaclesList"][0].items()) names.push_back(key);
    EXPECT_EQ(names, (std::vector<std::string>{"type", "movementSpeed", "linearMovementStartPosition",
                                               "linearMovementFinishPosition", "circlarMovementCenter",
                                               "circlarMovementRadius", "loopedMovement", "inverseDirection"}));
    // The line break right after the number shows that no further digits follow, where a widened
    // 0.35f would start with 0.3499999. It also shows that the share is the last member of its
    // record, as there is no comma.
    EXPECT_NE(text.find("\"waitingPercentage\": 0.35\n"), std::string::npos);
}

}  // namespace
}  // namespace Kestrel::CoveRun
