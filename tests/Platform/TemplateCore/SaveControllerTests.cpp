/*
 * Drives the save store through real files in a temporary directory and checks three things
 * together: the values in memory, the JSON on disk and the lines logged. Values live in named
 * objects that callers change by reference; a save writes them out only when the store is marked
 * or the write is forced. A restart is imitated by resetting the store over the same directory, so
 * that what is read next must come from the file. Much of the rest deals with damaged files and
 * failed writes, where the previous data has to survive. The store is static, so every test resets
 * it before and after.
 */
#include "Platform/TemplateCore/SaveController.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <limits>
#include <cstring>
#include <nlohmann/json.hpp>

#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Prefs/AtomicFile.h"
#include "Platform/Prefs/StoreTestDir.h"
#include "Platform/TemplateCore/SaveInt.h"
#include "Platform/TemplateCore/SaveString.h"

using Platform::Engine::Journal;
using Platform::Engine::LogCapture;
using Platform::Engine::LogLevel;
using Platform::Prefs::AtomicFile;
using Platform::TemplateCore::SaveController;
using Platform::TemplateCore::SaveInt;
using Platform::TemplateCore::SaveString;
using StoreTest::FrozenDir;
using StoreTest::ReadText;
using StoreTest::TempDir;
using StoreTest::WriteText;

namespace {

// Logged once for every completed write, so counting it tells a real write from a Save that had
// nothing to do.
constexpr const char* SAVED_LINE = "[Save Controller]: Game is saved!";

// Points the static store at a directory of its own for the length of a test. The directory is a
// member, so it is still there when TearDown resets the store.
class SaveControllerTest : public ::testing::Test {
protected:
    void SetUp() override { SaveController::ResetForTests(dir.Path()); }
    void TearDown() override { SaveController::ResetForTests(); }

    // A new run of the game over the same directory.
    void Restart() {
        SaveController::ResetForTests(dir.Path());
        SaveController::Init(false, false, -1);
    }
    // Reads the file afresh on each call, so the checks see what is on disk and not what the store
    // holds. A missing or broken file makes the parse throw, which fails the test.
    nlohmann::json FileJson() const { return nlohmann::json::parse(ReadText(dir / "save.json")); }

    TempDir dir;
};

TEST_F(SaveControllerTest, LevelNumberAndCoinsSurviveARestart) {
    SaveController::Init(false, false, -1);
    // The first request for a name creates the object with its default value. Callers keep the
    // reference and assign through it.
    SaveInt& level = SaveController::GetSaveObject<SaveInt>("Level Number");
    EXPECT_EQ(level.Value, 0) << "a new player starts at level index 0";
    level.Value = 7;
    SaveController::GetSaveObject<SaveInt>("currency:0").Value = 120;
    // The three-byte UTF-8 character checks that text outside ASCII comes back unchanged.
    SaveController::GetSaveObject<SaveString>("note").Value = "boat \xE2\x9B\xB5";
    SaveController::MarkAsSaveIsRequired();
    ASSERT_TRUE(SaveController::Save());

    Restart();
    EXPECT_EQ(SaveController::GetSaveObject<SaveInt>("Level Number").Value, 7);
    EXPECT_EQ(SaveController::GetSaveObject<SaveInt>("currency:0").Value, 120);
    EXPECT_EQ(SaveController::GetSaveObject<SaveString>("note").Value, "boat \xE2\x9B\xB5");
}

TEST_F(SaveControllerTest, TheSameNameGivesTheSameObject) {
    SaveController::Init(false, false, -1);
    SaveInt& first = SaveController::GetSaveObject<SaveInt>("Level Number");
    // A hundred more objects would force many containers to move their elements. The first
    // reference has to stay valid all the same, since callers hold on to it.
    for (int i = 0; i < 100; ++i) SaveController::GetSaveObject<SaveInt>("other " + std::to_string(i));
    SaveInt& second = SaveController::GetSaveObject<SaveInt>("Level Number");
    EXPECT_EQ(&first, &second);
    first.Value = 3;
    EXPECT_EQ(second.Value, 3);
}

TEST_F(SaveControllerTest, SaveWritesOnlyWhenMarkedOrForcedAndSaysSo) {
    std::vector<nlohmann::ordered_json> journal;
    // The sink writes into a local vector, so it has to be removed before the test ends.
    Journal::SetSink([&](const nlohmann::ordered_json& line) { journal.push_back(line); });
    LogCapture log;
    SaveController::Init(false, false, -1);
    SaveController::GetSaveObject<SaveInt>("Level Number").Value = 4;

    // Losing focus with nothing marked writes nothing.
    ASSERT_TRUE(SaveController::Save());
    // Save returned true although it wrote nothing: true means that nothing failed, not that a
    // file was written.
    EXPECT_FALSE(std::filesystem::exists(dir / "save.json"));
    EXPECT_EQ(log.Count(SAVED_LINE), 0);
    EXPECT_EQ(SaveController::CompletedWrites(), 0u);

    SaveController::MarkAsSaveIsRequired();
    ASSERT_TRUE(SaveController::Save());
    ASSERT_TRUE(SaveController::Save());  // the mark is used up
    EXPECT_EQ(log.Count(SAVED_LINE), 1);
    EXPECT_EQ(SaveController::CompletedWrites(), 1u);
    EXPECT_EQ(FileJson()["objects"]["Level Number"]["value"], 4);

    // A forced save needs no mark.
    ASSERT_TRUE(SaveController::Save(true));
    EXPECT_EQ(log.Count(SAVED_LINE), 2);
    Journal::SetSink({});

    // Two entries in all, one per write, so starting without a save file is not reported as a
    // problem.
    ASSERT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Info);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0]["event"], "save");
    EXPECT_EQ(journal[0]["file"], "save.json");
}

TEST_F(SaveControllerTest, StoredValuesNobodyAskedForAreKept) {
    WriteText(dir / "save.json", R"({"format":1,"objects":{
        "Level Number":{"type":"int","value":12},
        "currency:0":{"type":"int","value":340},
        "skin:Boats":{"type":"palette","value":{"hull":"red"}}}})");
    // The file holds one entry this test will ask for, one it will not, and one of a type the
    // store does not know. All three have to come through the save.
    SaveController::Init(false, false, -1);
    SaveController::GetSaveObject<SaveInt>("Level Number").Value = 13;
    SaveController::MarkAsSaveIsRequired();
    ASSERT_TRUE(SaveController::Save());

    const nlohmann::json objects = FileJson()["objects"];
    EXPECT_EQ(objects["Level Number"]["value"], 13);
    EXPECT_EQ(objects["currency:0"]["value"], 340) << "coins not loaded this run must not be lost";
    // Compared as a whole, so the type and the nested value both have to survive.
    EXPECT_EQ(objects["skin:Boats"], (nlohmann::json{{"type", "palette"}, {"value", {{"hull", "red"}}}}));
}

TEST_F(SaveControllerTest, ANameOfAnotherKindIsRefusedAndTheStoredValueKept) {
    WriteText(dir / "save.json", R"({"format":1,"objects":{"Level Number":{"type":"int","value":5},
        "future":{"type":"palette","value":1}}})");
    LogCapture log;
    SaveController::Init(false, false, -1);
    // The stored entry is an int, so the caller gets a separate string object that works in memory
    // but is left out of the file.
    SaveString& wrong = SaveController::GetSaveObject<SaveString>("Level Number");
    // Asking again gives that same separate object, and the message below is still logged only
    // once.
    EXPECT_EQ(&wrong, &SaveController::GetSaveObject<SaveString>("Level Number"));
    wrong.Value = "five";
    // A type the store does not know is protected in the same way as a known one.
    SaveController::GetSaveObject<SaveInt>("future").Value = 9;
    EXPECT_EQ(log.Count("[Save Controller]: \"Level Number\" is kept as int, not string; this string will not be saved."), 1);
    EXPECT_EQ(log.Count("[Save Controller]: \"future\" is kept as palette, not int; this int will not be saved."), 1);

    // Forced, so the file really is rewritten, and the stored 5 and 1 win over "five" and 9.
    ASSERT_TRUE(SaveController::Save(true));
    EXPECT_EQ(FileJson()["objects"]["Level Number"]["value"], 5);
    EXPECT_EQ(FileJson()["objects"]["future"]["value"], 1);
    EXPECT_EQ(SaveController::GetSaveObject<SaveInt>("Level Number").Value, 5);
}

TEST_F(SaveControllerTest, ABalanceKeptAsAFloatIsRepairedOnceAndSavedAgain) {
    struct Case {
        const char* stored;
        int repaired;
    };
    // Fractions are cut towards zero, so 12.75 becomes 12 and -3.5 becomes -3, not -4. Values
    // outside the int range stop at its nearest limit instead of wrapping.
    const Case cases[] = {
        {R"({"type":"float","value":12.75})", 12},
        {R"({"type":"double","value":-3.5})", -3},
        {R"({"type":"float","value":1e12})", std::numeric_limits<int>::max()},
        {R"({"type":"long","value":-9000000000})", std::numeric_limits<int>::min()},
    };
    for (const auto& [stored, repaired] : cases) {
        SCOPED_TRACE(stored);
        WriteText(dir / "save.json", std::string(R"({"format":1,"objects":{"Level Number":{"type":"int","value":7},"currency:0":)") + stored + "}}");
        Restart();
        // Capturing starts after the restart, so the repair line counted below is logged by the
        // lookup and not by the loading.
        LogCapture log;
        SaveInt& coins = SaveController::GetSaveObject<SaveInt>("currency:0");
        EXPECT_EQ(coins.Value, repaired);
        EXPECT_EQ(log.CountContaining("[Save Controller]: \"currency:0\" was kept as "), 1);
        EXPECT_EQ(log.CountContaining("will not be saved"), 0);
        EXPECT_EQ(&coins, &SaveController::GetSaveObject<SaveInt>("currency:0"));
        EXPECT_EQ(log.Entries().size(), 1u) << "one line, not one per lookup";

        coins.Value = 40;  // coins earned after the repair
        // Nothing here marks the store or forces the save, so the repair itself must have marked
        // it. Otherwise the file would keep the old type.
        ASSERT_TRUE(SaveController::Save());
        EXPECT_EQ(FileJson()["objects"]["currency:0"], nlohmann::json::parse(R"({"type":"int","value":40})"));
        // The healthy entry next to the repaired one is left as it was.
        EXPECT_EQ(FileJson()["objects"]["Level Number"]["value"], 7);
        Restart();
        EXPECT_EQ(SaveController::GetSaveObject<SaveInt>("currency:0").Value, 40);
    }
}

TEST_F(SaveControllerTest, AFileThatIsNotARegularFileIsSetAsideWithoutBlockingOrFillingMemory) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* problem;
    };
    // Reading any of these in the ordinary way would go wrong: opening a FIFO waits for a writer,
    // /dev/zero never ends, and 5 GB would have to fit in memory. The kind and the size therefore
    // have to be checked before the content is read.
    const Case cases[] = {
        {"a FIFO nobody writes", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO, not a regular file"},
        {"a link to /dev/zero", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); }, "is a device, not a regular file"},
        {"a sparse 5 GB file",
         [](const auto& p) {
             WriteText(p, "{");
             // Extending the file leaves a hole, so it reports 5 * 2^30 = 5368709120 bytes while
             // taking up hardly any disk space.
             std::filesystem::resize_file(p, 5ull << 30);
         },
         "holds 5368709120 bytes, more than the 4194304 it may have"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir bad;
        c.make(bad / "save.json");
        SaveController::ResetForTests(bad.Path());
        LogCapture log;
        SaveController::Init(false, false, -1);
        EXPECT_EQ(SaveController::GetSaveObject<SaveInt>("Level Number").Value, 0);
        // Must stop the test if it fails, because the first entry is read on the next line.
        ASSERT_EQ(log.Entries().size(), 1u);
        const std::string& line = log.Entries()[0].text;
        // A reverse search limited to position 0 is a test for how the line begins.
        EXPECT_EQ(line.rfind("[Save Controller]: " + (bad / "save.json").string() + " cannot be used (", 0), 0u) << line;
        EXPECT_NE(line.find(c.problem), std::string::npos) << line;
        EXPECT_NE(line.find("set aside as save.json.corrupt-"), std::string::npos) << line;
        SaveController::GetSaveObject<SaveInt>("Level Number").Value = 3;
        ASSERT_TRUE(SaveController::Save(true));
        // There is no Init after this reset; the next request for an object loads the file.
        SaveController::ResetForTests(bad.Path());
        EXPECT_EQ(SaveController::GetSaveObject<SaveInt>("Level Number").Value, 3) << "a new save takes its place";
    }
}

TEST_F(SaveControllerTest, AFileSizeLimitFailsTheSaveAndKeepsThePreviousOne) {
    SaveController::Init(false, false, -1);
    SaveController::GetSaveObject<SaveInt>("Level Number").Value = 2;
    ASSERT_TRUE(SaveController::Save(true));
    const std::string before = ReadText(dir / "save.json");
    // The text alone is twice the limit of 4096 bytes set below, so the write cannot fit.
    SaveController::GetSaveObject<SaveString>("long").Value = std::string(8192, 'x');

    LogCapture log;
    // Starts as true, so the false expected below can only come from Save.
    bool written = true;
    {
        // The limit lives in its own block so that it is gone before the checks below run.
        StoreTest::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Active());
        written = SaveController::Save(true);
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(log.CountContaining("File too large"), 1);
    // The failed write went to a temporary file, so the real one was not touched.
    EXPECT_EQ(ReadText(dir / "save.json"), before) << "the previous save is kept whole";
    EXPECT_TRUE(dir.NamesContaining(".tmp-").empty()) << "no temporary file is left behind";
}

TEST_F(SaveControllerTest, ABadSaveIsSetAsideAndTheGameStartsFresh) {
    const std::string good = R"({"format":1,"objects":{"Level Number":{"type":"int","value":21}}})";
    struct Case {
        const char* what;
        std::string content;
        const char* problem;  // what the log line says is wrong
    };
    // Cutting 7 bytes ends the first case inside the quoted word "value". The garbage case gives
    // its length because it starts with a zero byte, which would otherwise make it an empty
    // string. 4294967296 is 2^32, which would become 0 in 32 bits and pass for a new player if it
    // were narrowed without a check.
    const Case cases[] = {
        {"truncated mid-write", good.substr(0, good.size() - 7), "not valid JSON at byte"},
        {"cut after one byte", "{", "not valid JSON at byte"},
        {"empty", "", "the file is empty"},
        {"binary garbage", std::string("\0\x01\xff\xfe", 4), "not valid JSON at byte"},
        {"a number", "42", "not a JSON object"},
        {"objects is a list", R"({"format":1,"objects":[]})", "no \"objects\" object"},
        {"level number as text", R"({"format":1,"objects":{"Level Number":{"type":"int","value":"21"}}})",
         "bad entry \"Level Number\": not a valid int"},
        {"level number past 32 bits", R"({"format":1,"objects":{"Level Number":{"type":"int","value":4294967296}}})",
         "bad entry \"Level Number\": not a valid int"},
        {"an entry that is not an object", R"({"format":1,"objects":{"Level Number":21}})", "bad entry \"Level Number\""},
    };
    for (const auto& [what, content, problem] : cases) {
        SCOPED_TRACE(what);
        TempDir bad;
        WriteText(bad / "save.json", content);
        SaveController::ResetForTests(bad.Path());

        LogCapture log;
        SaveController::Init(false, false, -1);
        // One bad entry is enough to reject the whole file, so the level is back at its default in
        // every case.
        EXPECT_EQ(SaveController::GetSaveObject<SaveInt>("Level Number").Value, 0);
        ASSERT_EQ(log.Entries().size(), 1u);
        const std::string& line = log.Entries()[0].text;
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
        EXPECT_EQ(line.rfind("[Save Controller]: " + (bad / "save.json").string() + " cannot be used (", 0), 0u) << line;
        EXPECT_NE(line.find(problem), std::string::npos) << line;
        EXPECT_NE(line.find("set aside as save.json.corrupt-"), std::string::npos) << line;

        const auto kept = bad.NamesContaining(".corrupt-");
        ASSERT_EQ(kept.size(), 1u);
        // The rejected content is kept byte for byte under the new name.
        EXPECT_EQ(ReadText(bad / kept[0]), content);

        SaveController::GetSaveObject<SaveInt>("Level Number").Value = 1;
        SaveController::MarkAsSaveIsRequired();
        ASSERT_TRUE(SaveController::Save());
        EXPECT_EQ(ReadText(bad / kept[0]), content) << "the set-aside file is never touched again";
        SaveController::ResetForTests(bad.Path());
        EXPECT_EQ(SaveController::GetSaveObject<SaveInt>("Level Number").Value, 1);
    }
}

TEST_F(SaveControllerTest, ABadSaveThatCannotBeSetAsideIsNeverOverwritten) {
    WriteText(dir / "save.json", "{\"format\":1,\"obj");
    // The bad file has to be written before the directory is made read-only. Setting it aside
    // needs a rename in that directory, which is then refused.
    FrozenDir frozen(dir.Path());
    // Permissions do not bind every user, root for one, and without them the test would have
    // nothing to show.
    if (!frozen.Active()) GTEST_SKIP() << "cannot make a directory read-only here";
    LogCapture log;
    SaveController::Init(false, false, -1);
    SaveController::GetSaveObject<SaveInt>("Level Number").Value = 3;
    SaveController::MarkAsSaveIsRequired();
    // Refused even though the store is marked: a write would destroy the only copy of the player's
    // data.
    EXPECT_FALSE(SaveController::Save());
    EXPECT_EQ(log.Count(SAVED_LINE), 0);
    EXPECT_EQ(log.CountContaining("cannot be used (not valid JSON at byte"), 1);
    EXPECT_EQ(log.CountContaining("and could not be set aside ("), 1);
    EXPECT_EQ(log.CountContaining("[Save Controller]: Not saving: "), 1);
    EXPECT_EQ(ReadText(dir / "save.json"), "{\"format\":1,\"obj");
}

TEST_F(SaveControllerTest, AFailedWriteIsNotReportedAsSavedAndStaysRequired) {
    SaveController::Init(false, false, -1);
    SaveInt& level = SaveController::GetSaveObject<SaveInt>("Level Number");
    level.Value = 1;
    SaveController::MarkAsSaveIsRequired();
    ASSERT_TRUE(SaveController::Save());

    // The three points at which a write can break off: filling the temporary file, flushing it to
    // disk and moving it over the real one. At none of them may the old file have changed.
    for (auto step : {AtomicFile::Step::WriteData, AtomicFile::Step::Fsync, AtomicFile::Step::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        LogCapture log;
        level.Value = 2;
        SaveController::MarkAsSaveIsRequired();
        // The failure applies to the next write only, so it is set again for each step.
        AtomicFile::FailNextWriteForTests(step, ENOSPC);
        const std::uint64_t writes = SaveController::CompletedWrites();
        EXPECT_FALSE(SaveController::Save());
        EXPECT_EQ(log.Count(SAVED_LINE), 0);
        EXPECT_EQ(SaveController::CompletedWrites(), writes);
        EXPECT_EQ(log.CountContaining(std::strerror(ENOSPC)), 1);
        // The mark survives the failure, so a later save tries again without anyone asking for it.
        EXPECT_TRUE(SaveController::IsSaveRequired());
        // Memory holds 2 while the file still holds the 1 from the last good save.
        EXPECT_EQ(FileJson()["objects"]["Level Number"]["value"], 1);
    }
    // The loop's injected failures are used up and no new mark is made, so this write runs on the
    // mark that was kept.
    ASSERT_TRUE(SaveController::Save());
    EXPECT_EQ(FileJson()["objects"]["Level Number"]["value"], 2);
}

TEST_F(SaveControllerTest, ClearingStartsANewPlayerAndReplacesTheFileAtTheNextSave) {
    WriteText(dir / "save.json", R"({"format":1,"objects":{"Level Number":{"type":"int","value":8},"future":{"type":"palette","value":1}}})");
    // The second argument clears the store. Init marks it as well, because the old file stays on
    // disk until a save replaces it.
    SaveController::Init(false, true, -1);
    EXPECT_EQ(SaveController::GetSaveObject<SaveInt>("Level Number").Value, 0);
    EXPECT_TRUE(SaveController::IsSaveRequired());
    ASSERT_TRUE(SaveController::Save());
    // Unlike in an ordinary save, the entry of unknown type is gone too. The level is present with
    // 0 because it was asked for above.
    EXPECT_EQ(FileJson()["objects"], (nlohmann::json{{"Level Number", {{"type", "int"}, {"value", 0}}}}));
}

TEST_F(SaveControllerTest, InitAgainKeepsChangesNotYetSaved) {
    SaveController::Init(false, false, -1);
    SaveInt& level = SaveController::GetSaveObject<SaveInt>("Level Number");
    level.Value = 6;  // a skip: in memory only
    // No file has been written yet, so loading again would turn the 6 into 0. The object also
    // stays the same one, which keeps references taken earlier valid.
    SaveController::Init(false, false, -1);  // the game scene is loaded again
    EXPECT_EQ(SaveController::GetSaveObject<SaveInt>("Level Number").Value, 6);
    EXPECT_EQ(&level, &SaveController::GetSaveObject<SaveInt>("Level Number"));
}

TEST_F(SaveControllerTest, AutomaticSavingWritesAMarkedStoreOnItsInterval) {
    LogCapture log;
    SaveController::Init(false, false, 2.0f);
    SaveController::MarkAsSaveIsRequired();
    // Five times the interval, but the first argument of Init was false, so no time counts.
    SaveController::Update(10.0f);
    EXPECT_EQ(log.Count(SAVED_LINE), 0) << "off in the game";

    // The mark set before this second Init is kept and is what gets written below.
    SaveController::Init(true, false, 2.0f);
    // Below the 2 s interval. The 10 s passed while saving was off are not counted, or this call
    // would save at once.
    SaveController::Update(1.5f);
    EXPECT_EQ(log.Count(SAVED_LINE), 0);
    // 1.5 + 0.6 = 2.1 s crosses the interval, so the times of separate updates add up.
    SaveController::Update(0.6f);
    EXPECT_EQ(log.Count(SAVED_LINE), 1);
    // Another full interval goes by, but the write above used up the mark.
    SaveController::Update(2.5f);
    EXPECT_EQ(log.Count(SAVED_LINE), 1) << "nothing marked since";
}

}  // namespace
