// The log file: text that is not UTF-8, rotation at its size limit, private mode, and a write
// that fails (a file-size limit) ending in one line on the other outputs instead of a crash.
#include "Platform/Engine/Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Platform/Json/JsonRecord.h"
#include "Platform/Prefs/StoreTestDir.h"

namespace Platform::Engine {
namespace {

namespace fs = std::filesystem;

// Lines go through the process-wide Log into a file in a temporary directory, while a LogCapture
// receives the same lines in memory for comparison. Each test detaches the file with SetFile({})
// before it reads the contents back. File and rotation limit are static state, so the fixture's
// TearDown resets both for the next test.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A file that cannot be examined gives 0, which never equals the 0600 the tests expect.
unsigned Mode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777u) : 0u;
}

class LogFileTest : public ::testing::Test {
protected:
    // This runs before dir is destroyed, so the log has let go of its file by then.
    void TearDown() override {
        Log::SetFile({});
        Log::SetRotateBytesForTests(0);
    }
    StoreTest::TempDir dir;
    fs::path File() const { return dir / "coverun.log"; }
};

TEST_F(LogFileTest, TextThatIsNotUtf8IsLoggedWithReplacementCharacters) {
    LogCapture capture;
    ASSERT_TRUE(Log::SetFile(File()));
    // Each bad byte gets its own replacement character: FF FE becomes two, not one.
    Log::Info("--> UserID: player\xFF\xFE");
    Log::SetFile({});
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].text, "--> UserID: player\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(Read(File()), "[info] --> UserID: player\xEF\xBF\xBD\xEF\xBF\xBD\n");
}

TEST_F(LogFileTest, IsPrivateAndRotatesIntoAFewFilesOfBoundedSize) {
    LogCapture capture;
    // The temporary stream closes at the end of the statement, leaving an existing file whose mode
    // can be widened before the log opens it.
    std::ofstream(File()) << "[info] an earlier run's line\n";
    ::chmod(File().c_str(), 0644);
    Log::SetRotateBytesForTests(1000);
    ASSERT_TRUE(Log::SetFile(File()));
    EXPECT_EQ(Mode(File()), 0600u) << "a log left readable by others is narrowed";
    const std::string filler(90, 'x');
    // With its prefix and newline a line takes 105 to 107 bytes, so nine fit in 1000 and 200 lines
    // force many rotations.
    for (int i = 0; i < 200; ++i) Log::Info("line " + std::to_string(i) + " " + filler);
    Log::SetFile({});

    for (int n = 1; n <= Log::KEPT_FILES; ++n) {
        const fs::path old = File().string() + "." + std::to_string(n);
        ASSERT_TRUE(fs::exists(old)) << old;
        EXPECT_LE(fs::file_size(old), 1000u);
        EXPECT_EQ(Mode(old), 0600u);
    }
    EXPECT_FALSE(fs::exists(File().string() + "." + std::to_string(Log::KEPT_FILES + 1)));
    EXPECT_LE(fs::file_size(File()), 1000u);
    EXPECT_NE(Read(File()).find("line 199 "), std::string::npos) << "the newest lines are in the file itself";
    EXPECT_NE(Read(File().string() + ".1").find("line 19"), std::string::npos);
}

TEST_F(LogFileTest, AFileSizeLimitEndsInOneLineOnTheOtherOutputsNotADeath) {
    LogCapture capture;
    ASSERT_TRUE(Log::SetFile(File()));
    {
        StoreTest::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Active());
        // Each line is 110 bytes in the file: 37 make 4070, and the 38th would cross 4096, leaving
        // many more to be logged after the failure.
        for (int i = 0; i < 100; ++i) Log::Info("a line of about a hundred bytes " + std::string(70, 'y'));
    }
    // The limit has ended with the scope above, so it no longer applies to the checks.
    Log::SetFile({});

    EXPECT_EQ(capture.CountContaining("[Log] Cannot write " + File().string() + " (File too large)"), 1);
    EXPECT_LE(fs::file_size(File()), 4096u);
    EXPECT_EQ(capture.CountContaining("a line of about"), 100) << "the other outputs keep every line";
}

}  // namespace
}  // namespace Platform::Engine
