// What SDL and ALSA say reaches the game's log at debug level, and never the terminal.
#include "Platform/Application/LibraryLogs.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Platform/Engine/Log.h"

namespace Platform::Application {
namespace {

using Engine::LogLevel;

// The level has to match as well as the text, so a library line logged as a warning or an error
// does not count as found.
bool HasDebugLine(const Engine::LogCapture& log, std::string_view fragment) {
    for (const auto& e : log.Entries()) {
        if (e.level == LogLevel::Debug && e.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

TEST(LibraryLogsTest, SdlAndAlsaMessagesGoToTheDebugLogNotTheTerminal) {
    LibraryLogs::RouteToDebugLog();
    Engine::LogCapture log(false);  // stderr stays on: debug lines must keep off it by themselves
    // Capture starts before either library speaks and ends before the checks, so the text held is
    // what was written to stderr during the calls between.
    testing::internal::CaptureStderr();
    SDL_Log("a message from %s", "SDL");
    // An unknown device makes ALSA complain through its error handler, as a machine without a
    // sound card does at start-up.
    bool askedAlsa = false;
    // RTLD_NOLOAD gives a handle only if ALSA is already in the process, so the test never loads
    // it itself. Where it is absent the ALSA checks are left out and only SDL's are made.
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD)) {
        using PcmOpen = int (*)(void**, const char*, int, int);
        // The cast spells ALSA's types as plain pointers and ints, so the test needs no ALSA
        // headers. Zero would mean the device opened.
        if (const auto open = reinterpret_cast<PcmOpen>(dlsym(alsa, "snd_pcm_open"))) {
            void* pcm = nullptr;
            EXPECT_NE(open(&pcm, "coverun_no_such_device", 0, 0), 0);
            askedAlsa = true;
        }
        // A successful dlopen takes a reference even with RTLD_NOLOAD, and this gives it back.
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

TEST(LibraryLogsTest, AnotherThreadsMessagesReachTheLogOnTheMainThread) {
    LibraryLogs::RouteToDebugLog();
    std::vector<std::thread::id> heardOn;
    Engine::LogCapture log;
    // The listener notes the thread it is called on, which is how the test tells a line delivered
    // at once from one held for Flush.
    const int listener = Engine::Log::AddListener([&heardOn](LogLevel, std::string_view) { heardOn.push_back(std::this_thread::get_id()); });
    // Five lines more than may wait are sent. The first is kept and the overflow is only counted,
    // hence "5 more lines" after the flush. Joining first means heardOn is not read while the
    // other thread could still write to it.
    std::thread([] {
        for (std::size_t i = 0; i < LibraryLogs::MAX_WAITING + 5; ++i) SDL_Log("from the audio thread %zu", i);
    }).join();
    EXPECT_TRUE(heardOn.empty()) << "nothing reaches the listeners off the main thread";
    LibraryLogs::Flush();
    // The listener holds a reference to the local heardOn, so it has to go before the test
    // returns.
    Engine::Log::RemoveListener(listener);
    EXPECT_TRUE(HasDebugLine(log, "from the audio thread 0"));
    EXPECT_TRUE(HasDebugLine(log, "5 more lines from other threads left out"));
    for (const auto& id : heardOn) EXPECT_EQ(id, std::this_thread::get_id());
}

}  // namespace
}  // namespace Platform::Application
