// The level editor tried as a new designer would: scripts/editor-mouse-play.py drives the built
// editor and game with the real mouse on a private X server and checks their journals.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Application/ChildProcess.h"
#include "Support/TestPaths.h"

// A sanitizer build: g++ says so with __SANITIZE_*__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define COVERUN_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define COVERUN_SANITIZED_BUILD 1
#endif
#endif

namespace {

TEST(EditorMousePlay, ALevelIsBuiltSavedPlayedAndItsUnsavedWorkSurvivesSigterm) {
#ifdef COVERUN_SANITIZED_BUILD
    GTEST_SKIP() << "not in sanitizer builds: the window's system libraries keep allocations the leak checker reports";
#endif
    Platform::Application::ChildProcess::Options o;
    const std::string source = std::string(COVERUN_DATA_DIR) + "/..";
    o.argv = {"/usr/bin/env", "python3", source + "/scripts/editor-mouse-play.py", "--game", std::string(COVERUN_BINARY_DIR) + "/coverun"};
    o.out.stream = Platform::Application::ChildProcess::Stream::Capture;
    o.errorToOutput = true;
    o.timeLimitSeconds = 300;
    const auto r = Platform::Application::ChildProcess::Run(o);
    if (r.exited && r.exitCode == 77) GTEST_SKIP() << r.out;
    EXPECT_TRUE(r.Succeeded()) << r.Describe() << "\n" << r.out;
    EXPECT_NE(r.out.find("editor-mouse-play: PASS"), std::string::npos) << r.out;
}

}  // namespace
