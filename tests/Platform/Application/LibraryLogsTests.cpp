// What SDL and ALSA say reaches the game's log at debug level, and never the terminal.
#include "Platform/Application/LibraryLogs.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "Platform/Engine/Log.h"

namespace Platform::Application {
namespace {

using Engine::LogLevel;

bool HasDebugLine(const Engine::LogCapture& log, std::string_view fragment) {
    for (const auto& e : log.Entries()) {
        if (e.level == LogLevel::Debug && e.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

TEST(LibraryLogsTest, SdlAndAlsaMessagesGoToTheDebugLogNotTheTerminal) {
    LibraryLogs::RouteToDebugLog();
    Engine::LogCapture log(false);  // stderr stays on: debug lines must keep off it by themselves
    testing::internal::CaptureStderr();
    SDL_Log("a message from %s", "SDL");
    // An unknown device makes ALSA complain through its error handler, as a machine without a
    // sound card does at start-up.
    bool askedAlsa = false;
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD)) {
        using PcmOpen = int (*)(void**, const char*, int, int);
        if (const auto open = reinterpret_cast<PcmOpen>(dlsym(alsa, "snd_pcm_open"))) {
            void* pcm = nullptr;
            EXPECT_NE(open(&pcm, "coverun_no_such_device", 0, 0), 0);
            askedAlsa = true;
        }
        dlclose(alsa);
    }
    const std::string terminal = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(HasDebugLine(log, "[SDL]")) << "SDL's line is in the log";
    EXPECT_TRUE(HasDebugLine(log, "a message from SDL"));
    EXPECT_EQ(terminal.find("a message from SDL"), std::string::npos) << terminal;
    if (askedAlsa) {
        EXPECT_TRUE(LibraryLogs::AlsaRouted());
        EXPECT_TRUE(HasDebugLine(log, "coverun_no_such_device")) << "ALSA's complaint is in the log";
        EXPECT_EQ(terminal.find("ALSA lib"), std::string::npos) << terminal;
    }
}

}  // namespace
}  // namespace Platform::Application
