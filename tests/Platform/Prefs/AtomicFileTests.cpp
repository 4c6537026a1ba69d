/*
 * Tests that a write replaces a file completely or reports an error, and that clean-up spares the
 * files still in use. Each test works in its own temporary directory; between them they check the
 * result's ok flag, its error text and the names left in the directory, which give away a
 * forgotten temporary file. Failures are either real, such as a directory in the file's place, or
 * armed with FailNextWriteForTests, which has to come before the write it spoils.
 */
#include "Platform/Prefs/AtomicFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/Application/ChildProcess.h"
#include "Platform/Prefs/StoreTestDir.h"

using Platform::Prefs::AtomicFile;
using StoreTest::ReadText;
using StoreTest::TempDir;
using StoreTest::WriteText;

namespace {

// Asks AtomicFile itself which names are temporary files of the target, so unrelated entries do
// not count.
std::vector<std::string> TempsOf(const TempDir& dir, const std::string& target) {
    std::vector<std::string> temps;
    for (const auto& n : dir.Names()) {
        if (AtomicFile::IsTempName(n, target)) temps.push_back(n);
    }
    return temps;
}

TEST(AtomicFile, WriteReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    TempDir dir;
    const auto path = dir / "save.json";
    // The first text is longer than the second, so writing over it in place without cutting it off
    // would leave its tail behind.
    ASSERT_TRUE(AtomicFile::Write(path, "first version, rather long").ok);
    auto result = AtomicFile::Write(path, "second");
    ASSERT_TRUE(result.ok) << result.error;

    auto read = AtomicFile::Read(path);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.content, "second");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"save.json"});
}

TEST(AtomicFile, ReadTellsAMissingFileFromAnUnreadableOne) {
    TempDir dir;
    auto missing = AtomicFile::Read(dir / "none.json");
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.missing);

    // A directory in the file's place exists but cannot be read as a file, which gives the system
    // error EISDIR without changing any permissions.
    std::filesystem::create_directory(dir / "adir.json");
    auto unreadable = AtomicFile::Read(dir / "adir.json");
    EXPECT_FALSE(unreadable.ok);
    EXPECT_FALSE(unreadable.missing);
    EXPECT_NE(unreadable.error.find(std::strerror(EISDIR)), std::string::npos) << unreadable.error;
}

// A failure at any step before the rename must leave the old file and no temporary file, and
// say what the system said.
TEST(AtomicFile, AFailedStepIsAnErrorAndKeepsThePreviousFile) {
    struct Case {
        AtomicFile::Step step;
        int err;
    };
    const Case cases[] = {
        {AtomicFile::Step::Create, EACCES}, {AtomicFile::Step::WriteData, ENOSPC}, {AtomicFile::Step::Fsync, EIO},
        {AtomicFile::Step::Close, EIO},     {AtomicFile::Step::Rename, EXDEV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        TempDir dir;
        const auto path = dir / "prefs.json";
        WriteText(path, "old");
        // Armed after the old file is written and just before the write under test. Each pass
        // looks for the text of its own error code, so a fixed message would not do.
        AtomicFile::FailNextWriteForTests(c.step, c.err);
        auto result = AtomicFile::Write(path, "new");
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(std::strerror(c.err)), std::string::npos) << result.error;
        EXPECT_EQ(ReadText(path), "old");
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});
    }
}

TEST(AtomicFile, AFailedDirectoryFlushIsStillAnError) {
    TempDir dir;
    const auto path = dir / "prefs.json";
    // This step comes after the rename: no file existed before, yet prefs.json is there afterwards
    // although the write failed. An error here therefore does not prove that the old content is
    // still in place.
    AtomicFile::FailNextWriteForTests(AtomicFile::Step::DirectoryFsync, EIO);
    auto result = AtomicFile::Write(path, "new");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(std::strerror(EIO)), std::string::npos) << result.error;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});
}

TEST(AtomicFile, ARealRenameFailureRemovesTheTemporaryFile) {
    TempDir dir;
    const auto path = dir / "save.json";
    std::filesystem::create_directories(path / "inside");  // a non-empty directory cannot be replaced
    auto result = AtomicFile::Write(path, "data");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("rename"), std::string::npos) << result.error;
    EXPECT_TRUE(TempsOf(dir, "save.json").empty());
}

TEST(AtomicFile, SetAsideNeverReplacesAnEarlierSetAsideFile) {
    TempDir dir;
    const auto path = dir / "save.json";
    WriteText(path, "bad one");
    auto first = AtomicFile::SetAside(path);
    // The path is free again because SetAside moved the first file away. Two calls this close
    // together must still get different names.
    WriteText(path, "bad two");
    auto second = AtomicFile::SetAside(path);
    ASSERT_TRUE(first.ok) << first.error;
    ASSERT_TRUE(second.ok) << second.error;

    EXPECT_NE(first.path, second.path);
    EXPECT_EQ(first.path.filename().string().rfind("save.json.corrupt-", 0), 0u) << first.path;
    EXPECT_EQ(ReadText(first.path), "bad one");
    EXPECT_EQ(ReadText(second.path), "bad two");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AtomicFile, OnlyTemporaryFilesOfDeadWritersAreCleared) {
    TempDir dir;
    Platform::Application::ChildProcess::Options quick;
    quick.argv = {"/bin/true"};
    Platform::Application::ChildProcess ended(quick);
    const pid_t dead = ended.Pid();
    ASSERT_GT(dead, 0);
    // Waiting collects the ended child; until then its process id still exists and the file could
    // pass for a live writer's.
    ASSERT_TRUE(ended.Wait().Succeeded());

    auto temp = [&](long pid) { return ".save.json.tmp-" + std::to_string(pid) + "-abcdef"; };
    WriteText(dir / temp(dead), "left by a killed writer");
    WriteText(dir / temp(::getpid()), "ours, being written");
    // The parent is a running process other than this one, so the check has to be about being
    // alive, not about being ours.
    WriteText(dir / temp(::getppid()), "a live process's");
    // The name belongs to another target, so it stays, whatever its process id.
    WriteText(dir / ".prefs.json.tmp-999999-abcdef", "another store's");
    WriteText(dir / "save.json", "real");

    EXPECT_EQ(AtomicFile::RemoveStaleTemps(dir / "save.json"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / temp(dead)));
    EXPECT_TRUE(std::filesystem::exists(dir / temp(::getpid())));
    EXPECT_TRUE(std::filesystem::exists(dir / temp(::getppid())));
    EXPECT_TRUE(std::filesystem::exists(dir / ".prefs.json.tmp-999999-abcdef"));
    EXPECT_EQ(ReadText(dir / "save.json"), "real");
}

}  // namespace
