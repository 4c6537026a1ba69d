/*
 * Checks which directory wins when several sources name one: a path set in code comes first, then
 * the environment, then a default. Both the environment and the paths set through Paths belong to
 * the whole process, so they must not leak between checks. A ScopedEnv restores its variable at
 * the end of its block, and an empty path passed to the setters clears the override. The data
 * directories lie under a temporary directory because asking for one also creates it.
 */
#include "Platform/Application/Paths.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Platform/Prefs/StoreTestDir.h"

using Platform::Application::Paths;
using StoreTest::TempDir;

namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied because setenv may invalidate the pointer getenv returned. An
        // empty optional means the variable was not set, which differs from being set to an empty
        // string.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Paths, DataDirFollowsTheOverrideThenXdgThenHomeAndIsCreated) {
    TempDir dir;
    const std::string xdg = (dir / "xdg").string();
    const std::string home = (dir / "home").string();
    // HOME stays redirected for the whole test, so falling back to it never reaches the user's
    // real home.
    ScopedEnv homeEnv("HOME", home.c_str());
    Paths::SetDataDir({});
    {
        ScopedEnv xdgEnv("XDG_DATA_HOME", xdg.c_str());
        EXPECT_EQ(Paths::DataDir(), dir / "xdg" / "coverun");
        EXPECT_TRUE(std::filesystem::is_directory(dir / "xdg" / "coverun"));
    }
    {
        // A relative XDG path is passed over as if it were unset, and the choice falls to HOME.
        ScopedEnv xdgEnv("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(Paths::DataDir(), dir / "home" / ".local" / "share" / "coverun");
    }
    {
        ScopedEnv xdgEnv("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(Paths::DataDir(), dir / "home" / ".local" / "share" / "coverun");
        EXPECT_TRUE(std::filesystem::is_directory(dir / "home" / ".local" / "share" / "coverun"));

        // HOME is still usable here, so the result shows the override beating it. Missing parent
        // directories are created too.
        Paths::SetDataDir(dir / "cli" / "nested");
        EXPECT_EQ(Paths::DataDir(), dir / "cli" / "nested");
        EXPECT_TRUE(std::filesystem::is_directory(dir / "cli" / "nested"));
        Paths::SetDataDir({});
        EXPECT_EQ(Paths::DataDir(), dir / "home" / ".local" / "share" / "coverun");
    }
}

TEST(Paths, AssetsDirFollowsTheOverrideThenTheEnvironmentThenTheBuild) {
    Paths::SetAssetsDir({});
    {
        ScopedEnv env("COVERUN_ASSETS_DIR", nullptr);
        EXPECT_EQ(Paths::AssetsDir(), std::filesystem::path(COVERUN_DATA_DIR));
        EXPECT_TRUE(std::filesystem::exists(Paths::AssetsDir()));
    }
    // This guard lasts to the end of the test, so the override below has a competing value to beat
    // and, once cleared, to give way to.
    ScopedEnv env("COVERUN_ASSETS_DIR", "/opt/coverun/data");
    EXPECT_EQ(Paths::AssetsDir(), "/opt/coverun/data");
    Paths::SetAssetsDir("/elsewhere/data");
    EXPECT_EQ(Paths::AssetsDir(), "/elsewhere/data");
    Paths::SetAssetsDir({});
    EXPECT_EQ(Paths::AssetsDir(), "/opt/coverun/data");
}

}  // namespace
