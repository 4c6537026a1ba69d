// The vibration facility: pulse lengths, the setting, and the difference between a desktop
// (no vibrator: the request is only journaled) and a device that has one.
#include "Platform/TemplateCore/Vibration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Prefs/Prefs.h"
#include "Platform/TemplateCore/AudioController.h"

namespace Platform::TemplateCore {
namespace {

using Prefs::Prefs;

// The preferences, the journal sink and the vibrator are reached through static calls and outlast
// a single test, so the fixture sets them up and clears them around each one.
class VibrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and a random number keep test processes that run at the same time out of
        // each other's preference files.
        dir = std::filesystem::temp_directory_path() /
              ("coverun-vibration-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        Prefs::ResetForTests();
        Prefs::Open(dir);
        Engine::Journal::SetSink([this](const nlohmann::ordered_json& line) {
            // Other events are dropped, so the journal's size counts vibration requests alone.
            if (line["event"] == "vibrate") journal.push_back(line);
        });
    }
    void TearDown() override {
        Engine::Journal::SetSink({});
        // The installed callbacks capture this fixture and must go before it is destroyed.
        // Clearing them also gives the next test a start without a vibrator.
        Vibration::SetVibrator({});
        Prefs::ResetForTests();
        // With an error code, a failed removal is ignored instead of throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A phone's vibrator that remembers each pulse.
    void InstallPhone(bool present = true) {
        // The first callback answers whether there is a motor, the second drives it. Keeping them
        // apart lets a test install a driver that reports no motor.
        Vibration::SetVibrator({[present] { return present; }, [this](int ms) { pulses.push_back(ms); }});
    }

    std::filesystem::path dir;
    Engine::World world;
    std::vector<nlohmann::ordered_json> journal;
    std::vector<int> pulses;
};

TEST_F(VibrationTest, OnADeviceEachKindIsA15MillisecondPulseAndCustomLengthsPass) {
    InstallPhone();
    ASSERT_TRUE(Vibration::HasVibrator());
    Vibration::Vibrate(Vibration::Type::Light);
    Vibration::Vibrate(Vibration::Type::Medium);
    Vibration::Vibrate(Vibration::Type::Hard);
    // A plain number is passed on as the length in milliseconds, without the 15 ms of the named
    // kinds.
    Vibration::Vibrate(2);  // the route-drawing tick
    EXPECT_EQ(pulses, (std::vector<int>{15, 15, 15, 2}));
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[3]["ms"], 2);
    EXPECT_EQ(journal[3]["device"], true);
}

TEST_F(VibrationTest, TheDesktopHasNoVibratorAndOnlyJournalsTheRequest) {
    EXPECT_FALSE(Vibration::HasVibrator());
    Vibration::Vibrate(Vibration::Type::Hard);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0]["ms"], 15);
    EXPECT_EQ(journal[0]["device"], false);

    // The driver is callable this time, so the empty pulse list shows that the presence answer is
    // consulted before driving it.
    InstallPhone(false);  // the system reports no vibrator
    Vibration::Vibrate(Vibration::Type::Light);
    EXPECT_TRUE(pulses.empty()) << "a motor that is not there must not be driven";
}

TEST_F(VibrationTest, NothingHappensWhileTheSettingIsOff) {
    InstallPhone();
    // The setting stops a request before it is journaled, unlike a missing motor, where the
    // journal line is still written.
    AudioController::SetVibrationActive(false);
    Vibration::Vibrate(Vibration::Type::Light);
    Vibration::Vibrate(40);
    EXPECT_TRUE(pulses.empty());
    EXPECT_TRUE(journal.empty());

    AudioController::SetVibrationActive(true);
    Vibration::Vibrate(Vibration::Type::Light);
    EXPECT_EQ(pulses, (std::vector<int>{15}));
}

TEST_F(VibrationTest, LengthsOfZeroOrLessAskForNothing) {
    InstallPhone();
    Engine::LogCapture log;
    Vibration::Vibrate(0);
    Vibration::Vibrate(-5);
    EXPECT_TRUE(pulses.empty());
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(log.Contains("[Vibration] A vibration of -5 ms was ignored."));
    // The one entry belongs to the -5 request, so a length of 0 is dropped without a message.
    EXPECT_EQ(log.Entries().size(), 1u);
}

}  // namespace
}  // namespace Platform::TemplateCore
