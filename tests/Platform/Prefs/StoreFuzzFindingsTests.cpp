// Inputs that crashed the fuzz targets of the player's stores; each fixture is the failing
// input, kept among the target's seeds too. The parser refuses a number beyond a double with
// an exception of its own kind, which used to escape the store's reader and end the game.
#include <gtest/gtest.h>
#include "Support/TestPaths.h"

#include <filesystem>

#include "Platform/Engine/Log.h"
#include "Platform/Prefs/PrefsStore.h"
#include "Platform/Prefs/StoreTestDir.h"
#include "Platform/TemplateCore/SaveController.h"
#include "Platform/TemplateCore/SaveInt.h"

namespace {

namespace fs = std::filesystem;
using Platform::Engine::LogCapture;
using Platform::Prefs::PrefsStore;
using Platform::TemplateCore::SaveController;
using Platform::TemplateCore::SaveInt;

const fs::path kFuzzSeeds = fs::path(COVERUN_FIXTURES_DIR) / "fuzz";

TEST(StoreFuzzFindings, APrefsFileWithANumberBeyondADoubleIsSetAsideAndDefaultsApply) {
    StoreTest::TempDir dir;
    fs::copy_file(kFuzzSeeds / "prefs_file" / "number_beyond_double.json", dir / PrefsStore::FILE_NAME);
    LogCapture log;
    PrefsStore store(dir.Path());
    EXPECT_FALSE(store.Load());
    EXPECT_EQ(store.GetInt("sound", 1), 1);
    EXPECT_EQ(log.CountContaining("cannot be used (a number too large to read, damaged); it was set aside as"), 1);
    EXPECT_EQ(dir.NamesContaining(".corrupt-").size(), 1u) << "the damaged file is kept beside";
    store.SetInt("sound", 0);
    EXPECT_TRUE(store.Save()) << "a file set aside does not block the next save";
}

TEST(StoreFuzzFindings, ASaveFileWithANumberBeyondADoubleIsSetAsideAndDefaultsApply) {
    StoreTest::TempDir dir;
    fs::copy_file(kFuzzSeeds / "save_file" / "number_beyond_double.json", dir / SaveController::FILE_NAME);
    LogCapture log;
    SaveController::ResetForTests(dir.Path());
    EXPECT_EQ(SaveController::GetSaveObject<SaveInt>("level").Value, 0);
    EXPECT_EQ(log.CountContaining("cannot be used (a number too large to read, damaged); it was set aside as"), 1);
    EXPECT_EQ(dir.NamesContaining(".corrupt-").size(), 1u);
    EXPECT_TRUE(SaveController::Save(true));
    SaveController::ResetForTests();
}

}  // namespace
