// The audio player as the game and the menu toggles use it: sounds reach the output with the
// right clip, share and pitch, the stored volume decides whether anything plays, and both
// settings live in the real preferences file.
#include "Platform/TemplateCore/AudioController.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "Platform/Audio/SilentAudioDevice.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/TemplateCore/BackgroundAudio.h"
#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"
#include "Platform/Prefs/Prefs.h"

namespace Platform::TemplateCore {
namespace {

using Audio::SilentAudioDevice;
using Engine::LogCapture;
using Prefs::Prefs;

// Each test runs the static AudioController against a SilentAudioDevice that records what it is
// asked to play, and against a real preferences folder of its own. A test stores a setting or
// calls the controller, then reads the record back through the output pointer. The controller and
// the preferences are shared by the whole process, so both are set up afresh before a test and put
// away after it.
class AudioControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and a random number keep test runs going on at the same time out of each
        // other's folders.
        dir = std::filesystem::temp_directory_path() /
              ("coverun-audio-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        Prefs::ResetForTests();  // never write into the player's own preferences
        Prefs::Open(dir);
        auto device = std::make_unique<SilentAudioDevice>();
        // The controller takes ownership in the next call. This borrowed pointer has to be taken
        // before the move, which leaves the local one null, and it is not used once the controller
        // has been shut down.
        output = device.get();
        AudioController::Init(std::move(device));
    }
    void TearDown() override {
        AudioController::Shutdown();
        Prefs::ResetForTests();
        // With an error code the removal reports failure instead of throwing, so a leftover file
        // cannot fail a test during clean-up.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::filesystem::path dir;
    Engine::World world;
    SilentAudioDevice* output = nullptr;
};

TEST_F(AudioControllerTest, SoundsReachTheOutputWithTheirClipShareAndPitch) {
    std::vector<nlohmann::ordered_json> journal;
    Engine::Journal::SetSink([&](const nlohmann::ordered_json& line) { journal.push_back(line); });

    // The three calls cover a clip alone, a clip with a share, and a name with share and pitch.
    // The first shows that both numbers default to 1.
    AudioController::PlaySound(AudioController::Sounds().saved);
    AudioController::PlaySound(AudioController::Sounds().drown, 0.7f);
    AudioController::PlaySound("coin", 1.0f, 1.5f);
    // The sink refers to the local vector, so it is taken off before the asserts, which may leave
    // the test early and would otherwise leave a dangling reference behind.
    Engine::Journal::SetSink({});

    ASSERT_EQ(output->Played().size(), 3u);
    EXPECT_EQ(output->Played()[0].clip, "saved");
    EXPECT_FLOAT_EQ(output->Played()[0].volume, 1.0f);
    EXPECT_FLOAT_EQ(output->Played()[0].pitch, 1.0f);
    EXPECT_EQ(output->Played()[1].clip, "drown");
    EXPECT_FLOAT_EQ(output->Played()[1].volume, 0.7f);
    EXPECT_EQ(output->Played()[2].clip, "coin");
    EXPECT_FLOAT_EQ(output->Played()[2].pitch, 1.5f);

    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[1]["event"], "sound");
    EXPECT_EQ(journal[1]["name"], "drown");
    // Read back as a float, since 0.7f and the double 0.7 differ in their last digits.
    EXPECT_FLOAT_EQ(journal[1]["volume"].get<float>(), 0.7f);

    // Every member of the sound list is a real clip under its own name.
    const Sounds& s = AudioController::Sounds();
    for (const Audio::AudioClip* clip : {&s.buttonSound, &s.saved, &s.drown, &s.coin, &s.complete, &s.failed}) {
        EXPECT_FALSE(clip->Empty()) << clip->Name();
        // The addresses are compared: looking a clip up by name must give the very object in the
        // list, not an equal copy.
        EXPECT_EQ(AudioController::FindSound(clip->Name()), clip);
    }
}

TEST_F(AudioControllerTest, TheStoredVolumeDecidesWhetherAndHowLoudSoundsPlay) {
    // One stored setting and what it should lead to. The master value is compared only in cases
    // that play, because a muted call leaves no entry to read it from.
    struct Case {
        const char* what;
        std::function<void()> store;
        bool plays;
        float master;
    };
    const std::vector<Case> cases = {
        {"nothing stored", [] {}, true, 1.0f},
        {"on", [] { Prefs::SetFloat("settings_Volume", 1.0f); }, true, 1.0f},
        {"off", [] { Prefs::SetFloat("settings_Volume", 0.0f); }, false, 0.0f},
        {"below the toggle's threshold", [] { Prefs::SetFloat("settings_Volume", 0.00004f); }, false, 0.0f},
        {"half", [] { Prefs::SetFloat("settings_Volume", 0.5f); }, true, 0.5f},
        {"above full", [] { Prefs::SetFloat("settings_Volume", 3.0f); }, true, 1.0f},
        {"on as an integer", [] { Prefs::SetInt("settings_Volume", 1); }, true, 1.0f},
        {"off as an integer", [] { Prefs::SetInt("settings_Volume", 0); }, false, 0.0f},
    };
    // The stored number is capped at full volume, so 3.0 plays at 1.0, while 0.00004 counts as off
    // just as 0 does. Integers are read like floats.
    for (const Case& c : cases) {
        // Removing the key keeps a value from the previous case, or its type, from leaking into
        // this one; the first case relies on there being no key at all.
        Prefs::DeleteKey("settings_Volume");
        c.store();
        output->Clear();
        AudioController::PlaySound(AudioController::Sounds().buttonSound);
        EXPECT_EQ(output->PlayCount(), c.plays ? 1u : 0u) << c.what;
        if (c.plays) {
            EXPECT_FLOAT_EQ(output->Played().back().masterVolume, c.master) << c.what;
        }
        // IsMuted has to agree with what PlaySound did, or a menu toggle could show sound as on
        // while nothing plays.
        EXPECT_EQ(AudioController::IsMuted(), !c.plays) << c.what;
    }
}

TEST_F(AudioControllerTest, AVolumeSettingThatIsNotANumberPlaysAtFullVolumeWithOneWarning) {
    Prefs::SetString("settings_Volume", "loud");
    LogCapture log;
    AudioController::PlaySound("buttonSound");
    AudioController::PlaySound("buttonSound");
    EXPECT_EQ(output->PlayCount(), 2u);
    EXPECT_FLOAT_EQ(AudioController::GetVolume(), 1.0f);
    // Two sounds may bring at most one such line, so a bad setting cannot fill the log at the pace
    // of the effects.
    EXPECT_LE(log.Count("[Audio Controller] The setting \"settings_Volume\" holds no number; the default applies."), 1);
    EXPECT_EQ(Prefs::GetString("settings_Volume"), "loud") << "the stored value is left for the player to fix";
}

TEST_F(AudioControllerTest, SetVolumeIsStoredAppliedToTheOutputAndSurvivesARestart) {
    AudioController::SetVolume(0.0f);
    EXPECT_FLOAT_EQ(output->MasterVolume(), 0.0f) << "sounds already playing must fall silent";
    AudioController::PlaySound("coin");
    EXPECT_EQ(output->PlayCount(), 0u) << "a muted player plays nothing";

    ASSERT_TRUE(Prefs::Save());
    // Forgetting everything in memory and opening the same folder again stands for a restart, so
    // the value below can only come from the saved file.
    Prefs::ResetForTests();
    Prefs::Open(dir);
    // The default of -1 tells a missing key apart from a stored 0.
    EXPECT_FLOAT_EQ(Prefs::GetFloat("settings_Volume", -1.0f), 0.0f);
    EXPECT_TRUE(AudioController::IsMuted());

    AudioController::SetVolume(1.0f);
    AudioController::PlaySound("coin");
    EXPECT_EQ(output->PlayCount(), 1u);
    EXPECT_FLOAT_EQ(output->MasterVolume(), 1.0f);

    // A volume stored behind the player's back still reaches the output with the next sound.
    Prefs::SetFloat("settings_Volume", 0.25f);
    // PlaySound reads the stored volume on each call and hands it to the output, so no SetVolume
    // is needed for 0.25 to arrive.
    AudioController::PlaySound("coin");
    EXPECT_FLOAT_EQ(output->MasterVolume(), 0.25f);

    LogCapture log;
    // NaN fails every ordering comparison, so an ordinary clamp could let it through. It is
    // refused, and the 0.25 from before stays in force.
    AudioController::SetVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(AudioController::GetVolume(), 0.25f);
    EXPECT_TRUE(log.Contains("[Audio Controller] A volume that is not a number was not stored."));
}

TEST_F(AudioControllerTest, PitchAndShareOutsideTheirRangeAreCorrected) {
    // The played values matter only where plays is true; the zeros in the silent rows are never
    // compared.
    struct Case {
        float share;
        float pitch;
        bool plays;
        float playedShare;
        float playedPitch;
        bool warns;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A pitch of zero, below zero or NaN makes no sense and becomes 1 with a warning. A positive
    // pitch that is merely too high or too low moves to the nearer limit without one. A share
    // above 1 is cut to 1, and a share of 0 or less plays nothing.
    const Case cases[] = {
        {1.0f, 0.0f, true, 1.0f, 1.0f, true},    {1.0f, -2.0f, true, 1.0f, 1.0f, true},
        {1.0f, nan, true, 1.0f, 1.0f, true},     {1.0f, 10.0f, true, 1.0f, AudioController::MAX_PITCH, false},
        {1.0f, 0.1f, true, 1.0f, AudioController::MIN_PITCH, false},
        {2.0f, 1.0f, true, 1.0f, 1.0f, false},   {0.0f, 1.0f, false, 0.0f, 0.0f, false},
        {-1.0f, 1.0f, false, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        output->Clear();
        // A new capture for each case keeps one row's warning from satisfying the next.
        LogCapture log;
        AudioController::PlaySound("saved", c.share, c.pitch);
        // This must be an ASSERT: calling back() on an empty list below would be undefined.
        ASSERT_EQ(output->PlayCount(), c.plays ? 1u : 0u) << "share " << c.share << " pitch " << c.pitch;
        if (c.plays) {
            EXPECT_FLOAT_EQ(output->Played().back().volume, c.playedShare);
            EXPECT_FLOAT_EQ(output->Played().back().pitch, c.playedPitch);
        }
        EXPECT_EQ(log.ContainsFragment("[Audio Controller] Pitch "), c.warns) << "pitch " << c.pitch;
    }
}

TEST_F(AudioControllerTest, MinimumDelayHoldsBackARepeatOfTheSameClipInRealTime) {
    world.SetTimeScale(0.0f);  // a paused game still clicks its buttons at a real-time pace
    AudioController::PlaySound("buttonSound", 1.0f, 1.0f, 0.1f);
    AudioController::PlaySound("buttonSound", 1.0f, 1.0f, 0.1f);
    AudioController::PlaySound("coin", 1.0f, 1.0f, 0.1f);
    EXPECT_EQ(output->PlayCount(), 2u) << "a different clip is not held back";
    // Five frames of 0.01 make 0.05 seconds, half the delay, so the next repeat is still held
    // back.
    for (int i = 0; i < 5; ++i) world.Frame(0.01f);
    AudioController::PlaySound("buttonSound", 1.0f, 1.0f, 0.1f);
    EXPECT_EQ(output->PlayCount(), 2u);
    // Six more frames bring the total to 0.11, clear of any float rounding around 0.1. The refused
    // call at 0.05 must not have restarted the wait, since only 0.06 has passed since then.
    for (int i = 0; i < 6; ++i) world.Frame(0.01f);
    AudioController::PlaySound("buttonSound", 1.0f, 1.0f, 0.1f);
    EXPECT_EQ(output->PlayCount(), 3u);
    AudioController::PlaySound("buttonSound");
    EXPECT_EQ(output->PlayCount(), 4u) << "no minimum delay always plays";
}

TEST_F(AudioControllerTest, UnknownNamesAndEmptyClipsAreLoggedAndPlayNothing) {
    LogCapture log;
    // Names are matched with their case, so this is not the clip called coin.
    AudioController::PlaySound("Coin");
    AudioController::PlaySound(Audio::AudioClip());
    EXPECT_EQ(output->PlayCount(), 0u);
    EXPECT_TRUE(log.Contains("[Audio Controller] There is no sound \"Coin\"."));
    EXPECT_TRUE(log.Contains("[Audio Controller] An empty clip was not played."));
    EXPECT_EQ(AudioController::FindSound("Coin"), nullptr);
}

TEST_F(AudioControllerTest, WithoutAnInstalledOutputSoundsGoToSilence) {
    AudioController::Shutdown();
    AudioController::PlaySound("coin");
    // With no device installed, Device() still gives a usable one that accepts the sound and
    // counts it. The fixture's own pointer refers to the device from SetUp and is not used here.
    auto* silent = dynamic_cast<SilentAudioDevice*>(&AudioController::Device());
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->PlayCount(), 1u);
}

TEST_F(AudioControllerTest, VibrationSettingIsStoredAsTheSettingsPrefsValue) {
    EXPECT_TRUE(AudioController::IsVibrationActive()) << "a new player has vibration on";
    AudioController::SetVibrationActive(false);
    EXPECT_FALSE(AudioController::IsVibrationActive());
    // The default of -1 makes sure that a real 0 was stored, not that the key is missing.
    EXPECT_EQ(Prefs::GetInt("settings_Vibration", -1), 0);
    AudioController::SetVibrationActive(true);
    EXPECT_EQ(Prefs::GetInt("settings_Vibration", -1), 1);
    Prefs::SetFloat("settings_Vibration", 0.0f);
    EXPECT_FALSE(AudioController::IsVibrationActive()) << "a float setting reads the same";
}

TEST_F(AudioControllerTest, MusicAndSeaPlayUnderTheEffectsFollowTheToggleAndRestWhileTheAppIsAway) {
    using Audio::LoopTrack;
    Engine::GameObject* go = Engine::GameObject::Create("BackgroundAudio");
    auto* background = go->AddComponent<BackgroundAudio>();
    // The component is asked about its playback only after the world has run a frame with it.
    world.Frame(1.0f / 60.0f);
    Audio::LoopMixer& loops = output->Loops();
    ASSERT_TRUE(background->IsPlaying());
    EXPECT_EQ(loops.ClipName(LoopTrack::Music), "music");
    EXPECT_EQ(loops.ClipName(LoopTrack::Ambience), "ambience");
    EXPECT_FLOAT_EQ(loops.TargetLevel(LoopTrack::Music), BackgroundAudio::MUSIC_LEVEL);
    EXPECT_FLOAT_EQ(loops.TargetLevel(LoopTrack::Ambience), BackgroundAudio::AMBIENCE_LEVEL);
    EXPECT_LT(BackgroundAudio::MUSIC_LEVEL + BackgroundAudio::AMBIENCE_LEVEL, 0.6f) << "under the effects, which play at full share";

    float mixed[2] = {};
    AudioController::SetVolume(0.0f);  // the sound toggle off
    // CurrentGain is the level last used in mixing, whereas TargetLevel is the level asked for. A
    // volume change therefore shows in the gain only after a mix, and one tiny mix into two floats
    // is enough for that.
    loops.MixInto(mixed, 1, 2);
    EXPECT_EQ(loops.CurrentGain(LoopTrack::Music), 0.0f) << "the toggle reaches the loops";
    AudioController::SetVolume(1.0f);
    loops.MixInto(mixed, 1, 2);
    EXPECT_FLOAT_EQ(loops.CurrentGain(LoopTrack::Music), BackgroundAudio::MUSIC_LEVEL);

    // The two callbacks have opposite senses: being away is pause true but focus false, hence the
    // negation. Each alone must pause the loops and let them go on again.
    for (auto away : {std::function<void(bool)>([&](bool b) { background->OnApplicationPause(b); }),
                      std::function<void(bool)>([&](bool b) { background->OnApplicationFocus(!b); })}) {
        away(true);
        EXPECT_TRUE(loops.IsPaused());
        away(false);
        EXPECT_FALSE(loops.IsPaused());
    }
    Engine::GameObject::Destroy(go);
    // The player's end is checked after another frame has run. The mixer belongs to the output and
    // not to the destroyed object, so the reference is still good.
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(loops.TargetLevel(LoopTrack::Music), 0.0f) << "the loops fade out with their player";
}

}  // namespace
}  // namespace Platform::TemplateCore
