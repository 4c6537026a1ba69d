/*
 * Runs PrefsStore through save and reload cycles in temporary directories and checks both the
 * values read back and the bytes left on disk. Most tests set values on one store, save, then open
 * a second store on the same directory, so what the second one reports can only have come from the
 * file. The failure tests damage prefs.json, make a write fail or freeze the directory, then check
 * the log, the kept bytes and what a later save does. The last test drives the static Prefs front,
 * whose shared state has to be reset around it.
 */
#include "Platform/Prefs/PrefsStore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "Platform/Engine/Log.h"
#include "Platform/Prefs/AtomicFile.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/Prefs/StoreTestDir.h"

using Platform::Engine::LogCapture;
using Platform::Engine::LogLevel;
using Platform::Prefs::AtomicFile;
using Platform::Prefs::Prefs;
using Platform::Prefs::PrefsStore;
using StoreTest::FrozenDir;
using StoreTest::ReadText;
using StoreTest::TempDir;
using StoreTest::WriteText;

namespace {

// Uses the values most likely to be bent by a trip through JSON text: the limits of both integer
// widths, a float with no exact binary form, and text that needs escaping. Comparisons are exact,
// with no tolerance.
TEST(PrefsStore, EveryTypeSurvivesARestartExactly) {
    TempDir dir;
    {
        // The inner scope ends this store before the second one opens, as a restart would.
        PrefsStore prefs(dir.Path());
        prefs.Load();
        prefs.SetInt("InterstitialsCount", std::numeric_limits<int32_t>::min());
        prefs.SetInt("OnFireAlertShowCount", std::numeric_limits<int32_t>::max());
        prefs.SetLong("NextInterstitialUnixTimestamp", 4'102'444'800LL);  // 2100-01-01, past 32 bits
        prefs.SetLong("min", std::numeric_limits<int64_t>::min());
        prefs.SetFloat("settings_Volume", 0.1f);
        // The \xC3\xA9 pairs are UTF-8 for an accented e and must come back byte for byte; the
        // quotes and the newline have to be escaped inside a JSON string.
        prefs.SetString("name", "Cove \xC3\xA9t\xC3\xA9 \"quoted\"\n");
        ASSERT_TRUE(prefs.Save());
    }
    PrefsStore again(dir.Path());
    ASSERT_TRUE(again.Load());
    // The default 5 differs from the stored value, so a lost key would read as 5 and fail here.
    EXPECT_EQ(again.GetInt("InterstitialsCount", 5), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(again.GetInt("OnFireAlertShowCount", 5), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(again.GetLong("NextInterstitialUnixTimestamp"), 4'102'444'800LL);
    EXPECT_EQ(again.GetLong("min"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(again.GetFloat("settings_Volume"), 0.1f);
    EXPECT_EQ(again.GetString("name"), "Cove \xC3\xA9t\xC3\xA9 \"quoted\"\n");
    // Loading fills the store without marking it changed; otherwise each start would cause a
    // needless write.
    EXPECT_FALSE(again.HasUnsavedChanges());
}

TEST(PrefsStore, MissingKeysAndOtherTypesReadAsTheDefault) {
    TempDir dir;
    PrefsStore prefs(dir.Path());
    prefs.SetInt("int", 3);
    prefs.SetLong("long", 4);
    prefs.SetFloat("float", 1.0f);
    prefs.SetString("string", "7");

    // Nothing is converted between types, not even int to long or the text "7" to a number. Each
    // loop asks one getter for the three keys of other types and one absent key, with a default
    // that none of them holds.
    for (const char* key : {"long", "float", "string", "absent"}) EXPECT_EQ(prefs.GetInt(key, -1), -1) << key;
    for (const char* key : {"int", "float", "string", "absent"}) EXPECT_EQ(prefs.GetLong(key, -1), -1) << key;
    for (const char* key : {"int", "long", "string", "absent"}) EXPECT_EQ(prefs.GetFloat(key, -1.5f), -1.5f) << key;
    for (const char* key : {"int", "long", "float", "absent"}) EXPECT_EQ(prefs.GetString(key, "d"), "d") << key;

    // A key holds one value: setting another type replaces it.
    prefs.SetString("int", "now text");
    EXPECT_EQ(prefs.GetInt("int", -1), -1);
    EXPECT_EQ(prefs.GetString("int"), "now text");
}

TEST(PrefsStore, DeletionsAreSavedToo) {
    TempDir dir;
    PrefsStore prefs(dir.Path());
    prefs.SetLong("NextInterstitialUnixTimestamp", 1000);
    prefs.SetInt("InterstitialsCount", 2);
    prefs.SetInt("OnFireAlertShowCount", 1);
    ASSERT_TRUE(prefs.Save());
    // The key is already on disk, so the deletion itself has to count as a change, or the next
    // Save would skip writing and the key would return on reload.
    prefs.DeleteKey("NextInterstitialUnixTimestamp");
    EXPECT_FALSE(prefs.HasKey("NextInterstitialUnixTimestamp"));
    ASSERT_TRUE(prefs.Save());

    PrefsStore reread(dir.Path());
    reread.Load();
    EXPECT_FALSE(reread.HasKey("NextInterstitialUnixTimestamp"));
    EXPECT_TRUE(reread.HasKey("InterstitialsCount"));
    // DeleteAll runs on a store that got its keys from the file, so the save that follows must
    // replace that content with an empty set.
    reread.DeleteAll();
    ASSERT_TRUE(reread.Save());

    PrefsStore empty(dir.Path());
    empty.Load();
    EXPECT_FALSE(empty.HasKey("InterstitialsCount"));
    EXPECT_FALSE(empty.HasKey("OnFireAlertShowCount"));
}

TEST(PrefsStore, SaveWritesOnlyWhenSomethingChanged) {
    TempDir dir;
    PrefsStore prefs(dir.Path());
    prefs.Load();
    // Save returns true when there is nothing to write: the result means no change is left
    // unsaved, not that a file was written.
    ASSERT_TRUE(prefs.Save());
    EXPECT_FALSE(std::filesystem::exists(prefs.FilePath())) << "nothing to save yet";

    prefs.SetFloat("settings_Volume", 1.0f);
    ASSERT_TRUE(prefs.Save());
    ASSERT_TRUE(std::filesystem::exists(prefs.FilePath()));

    // Removing the file shows whether a later Save wrote again.
    std::filesystem::remove(prefs.FilePath());
    prefs.SetFloat("settings_Volume", 1.0f);  // same value: no change
    prefs.DeleteKey("absent");
    // The store goes by its own record of changes and does not look whether the file still exists,
    // so the removed file stays away until a value really changes.
    ASSERT_TRUE(prefs.Save());
    EXPECT_FALSE(std::filesystem::exists(prefs.FilePath()));

    prefs.SetFloat("settings_Volume", 0.0f);
    ASSERT_TRUE(prefs.Save());
    EXPECT_TRUE(std::filesystem::exists(prefs.FilePath()));
}

TEST(PrefsStore, AFailedWriteIsReportedAndTheChangeStaysPending) {
    TempDir dir;
    PrefsStore prefs(dir.Path());
    prefs.SetInt("settings_Vibration", 1);
    ASSERT_TRUE(prefs.Save());
    const std::string before = ReadText(prefs.FilePath());

    LogCapture log;
    prefs.SetInt("settings_Vibration", 0);
    // Arms one failure at the fsync step. It is used up by the next Save, which is why the second
    // Save below succeeds with no further setup.
    AtomicFile::FailNextWriteForTests(AtomicFile::Step::Fsync, EIO);
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(prefs.HasUnsavedChanges());
    // The failure must leave the old file whole, so a reader finds the previous values, not a
    // partial new file.
    EXPECT_EQ(ReadText(prefs.FilePath()), before);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
    EXPECT_NE(log.Entries()[0].text.find(std::strerror(EIO)), std::string::npos) << log.Entries()[0].text;

    // No setter is called in between: the change kept pending by the failed Save is enough to make
    // this one write the 0.
    ASSERT_TRUE(prefs.Save());
    PrefsStore reread(dir.Path());
    reread.Load();
    EXPECT_EQ(reread.GetInt("settings_Vibration", -1), 0);
}

TEST(PrefsStore, NonFiniteFloatsAreRefused) {
    TempDir dir;
    PrefsStore prefs(dir.Path());
    prefs.SetFloat("settings_Volume", 0.5f);
    // Capture starts after the valid 0.5 is set, and the two refused values then give one line
    // each, hence the count of 2.
    LogCapture log;
    prefs.SetFloat("settings_Volume", std::numeric_limits<float>::quiet_NaN());
    prefs.SetFloat("settings_Volume", std::numeric_limits<float>::infinity());
    EXPECT_EQ(prefs.GetFloat("settings_Volume"), 0.5f);
    EXPECT_EQ(log.Count("[Prefs]: Ignoring a non-finite value for \"settings_Volume\"."), 2);
}

// Every kind of bad file: one error line naming the file, the bytes kept beside it, defaults in
// use, and the next save writing a fresh file without touching the kept one.
TEST(PrefsStore, ABadFileIsSetAsideAndDefaultsAreUsed) {
    // A valid file, used only to cut the truncated case from. Its 1.0 differs from the 0.25
    // default asked for below, so a value salvaged from a damaged file would be noticed.
    const std::string good = R"({"format":1,"values":{"settings_Volume":{"type":"float","value":1.0}}})";
    struct Case {
        const char* what;
        std::string content;
    };
    // The numeric cases are valid JSON that does not fit the declared type: 3000000000 is past the
    // int32 limit of 2147483647, 18446744073709551615 would become -1 if merely narrowed, and
    // 1e300 fits a double but not a float. The garbage literal is split after \x7f because E is a
    // hex digit and would otherwise join the escape.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"garbage", "\x7f" "ELF\x01\x02"},
        {"empty", ""},
        {"an array", "[1,2,3]"},
        {"no format", R"({"values":{}})"},
        {"a newer format", R"({"format":2,"values":{}})"},
        {"an entry without its type", R"({"format":1,"values":{"k":{"value":1}}})"},
        {"an int out of range", R"({"format":1,"values":{"k":{"type":"int","value":3000000000}}})"},
        {"a huge unsigned as an int", R"({"format":1,"values":{"k":{"type":"int","value":18446744073709551615}}})"},
        {"a float out of range", R"({"format":1,"values":{"k":{"type":"float","value":1e300}}})"},
        {"a value of the wrong type", R"({"format":1,"values":{"k":{"type":"long","value":"12"}}})"},
        {"an unknown type", R"({"format":1,"values":{"k":{"type":"color","value":1}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own directory, so exactly one kept file is expected in it.
        TempDir dir;
        const auto file = dir / "prefs.json";
        WriteText(file, c.content);

        LogCapture log;
        PrefsStore prefs(dir.Path());
        EXPECT_FALSE(prefs.Load());
        ASSERT_EQ(log.Entries().size(), 1u);
        const std::string& line = log.Entries()[0].text;
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
        EXPECT_NE(line.find(file.string()), std::string::npos) << line;
        EXPECT_NE(line.find("set aside as prefs.json.corrupt-"), std::string::npos) << line;

        EXPECT_EQ(prefs.GetFloat("settings_Volume", 0.25f), 0.25f);
        const auto kept = dir.NamesContaining(".corrupt-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadText(dir / kept[0]), c.content);

        prefs.SetFloat("settings_Volume", 0.0f);
        // After a successful set-aside the store may write prefs.json again; the kept copy is
        // compared once more to show that this save left it alone.
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(ReadText(dir / kept[0]), c.content);
        PrefsStore reread(dir.Path());
        EXPECT_TRUE(reread.Load());
        EXPECT_EQ(reread.GetFloat("settings_Volume", 0.25f), 0.0f);
    }
}

TEST(PrefsStore, ABadFileThatCannotBeSetAsideIsNeverOverwritten) {
    TempDir dir;
    WriteText(dir / "prefs.json", "{not json");
    // The bad file is written first, since nothing can be created once the directory is frozen.
    // Being declared after dir, the freeze is also lifted before the directory is removed.
    FrozenDir frozen(dir.Path());
    if (!frozen.Active()) GTEST_SKIP() << "cannot make a directory read-only here";

    LogCapture log;
    PrefsStore prefs(dir.Path());
    EXPECT_FALSE(prefs.Load());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].text.find("could not be set aside"), std::string::npos) << log.Entries()[0].text;

    prefs.SetInt("InterstitialsCount", 1);
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(ReadText(dir / "prefs.json"), "{not json");
}

TEST(Prefs, SharedStoreOpensADirectoryAndReadsItBack) {
    TempDir dir;
    Prefs::ResetForTests();
    Prefs::Open(dir.Path());
    Prefs::SetLong("NextInterstitialUnixTimestamp", 1'700'000'000LL);
    Prefs::SetFloat("settings_Volume", 1.0f);
    ASSERT_TRUE(Prefs::Save());

    // Resetting between the two Opens makes the second one start afresh, so the values checked
    // below come from the saved file.
    Prefs::ResetForTests();
    Prefs::Open(dir.Path());
    EXPECT_EQ(Prefs::GetLong("NextInterstitialUnixTimestamp"), 1'700'000'000LL);
    EXPECT_EQ(Prefs::GetFloat("settings_Volume"), 1.0f);
    EXPECT_EQ(Prefs::GetInt("settings_Volume", 9), 9);
    // Leaves no shared store pointing at a directory that is about to be removed.
    Prefs::ResetForTests();
}

}  // namespace
