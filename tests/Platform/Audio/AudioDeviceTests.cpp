// The two outputs: SDL_mixer on SDL's "dummy" driver (real mixing into nothing, so it runs on a
// machine without sound hardware), the fallback to silence, and the silent output's record.
#include "Platform/Audio/AudioDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Platform/Audio/ClipSynthesizer.h"
#include "Platform/Audio/MixerAudioDevice.h"
#include "Platform/Audio/SilentAudioDevice.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/World.h"

namespace Platform::Audio {
namespace {

// Sets an environment variable for the test's duration.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(MixerAudioDeviceTest, PlaysThroughTheMixerAndReusesConvertedClips) {
    Engine::World world;
    std::string error;
    auto device = MixerAudioDevice::Open(error, "dummy");
    ASSERT_NE(device, nullptr) << error;
    EXPECT_FALSE(device->IsSilent());
    EXPECT_GT(device->SampleRate(), 0);

    const AudioClip complete = *ClipSynthesizer::Make("complete");  // 1 s: still playing when checked
    EXPECT_TRUE(device->Play(complete, 1.0f, 1.0f));
    EXPECT_TRUE(device->Play(complete, 0.5f, 1.0f));
    EXPECT_EQ(device->CachedChunkCount(), 1u) << "the same clip at the same pitch is converted once";
    EXPECT_TRUE(device->Play(complete, 1.0f, 1.5f));
    EXPECT_EQ(device->CachedChunkCount(), 2u);
    EXPECT_EQ(device->PlayingCount(), 3);

    // More sounds than channels: the oldest gives way, nothing is refused.
    for (int i = 0; i < MixerAudioDevice::CHANNELS + 4; ++i) EXPECT_TRUE(device->Play(complete, 1.0f, 1.0f));
    EXPECT_EQ(device->PlayingCount(), MixerAudioDevice::CHANNELS);

    device->SetMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(device->MasterVolume(), 0.25f);
    device->StopAll();
    EXPECT_EQ(device->PlayingCount(), 0);
    EXPECT_FALSE(device->Play(AudioClip(), 1.0f, 1.0f)) << "an empty clip has nothing to play";
}

TEST(MixerAudioDeviceTest, ManyPitchesDoNotGrowTheCacheWithoutBound) {
    Engine::World world;
    std::string error;
    auto device = MixerAudioDevice::Open(error, "dummy");
    ASSERT_NE(device, nullptr) << error;
    const AudioClip click = *ClipSynthesizer::Make("buttonSound");
    for (int i = 0; i < 200; ++i) {
        device->Play(click, 1.0f, 0.5f + static_cast<float>(i) * 0.01f);
        device->StopAll();
    }
    EXPECT_LE(device->CachedChunkCount(), MixerAudioDevice::MAX_CACHED_CHUNKS);
}

TEST(AudioDeviceTest, SpeakersThatCannotBeOpenedFallBackToSilenceWithOneWarning) {
    Engine::World world;
    // The driver is chosen when SDL's audio starts; someone else's running audio would be used as it is.
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "SDL audio is already running in this process";
    ScopedEnv driver("SDL_AUDIODRIVER", "coverun-no-such-driver");
    Engine::LogCapture log;
    auto device = AudioDevice::Open(AudioDevice::Output::Speakers);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->IsSilent());
    EXPECT_EQ(log.CountContaining("[Audio] No audio output could be opened ("), 1);
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_TRUE(device->Play(*ClipSynthesizer::Make("coin"), 1.0f, 1.0f)) << "the game goes on silently";
}

TEST(AudioDeviceTest, SilentOutputRecordsWhatItWasAskedToPlay) {
    Engine::World world;
    auto opened = AudioDevice::Open(AudioDevice::Output::Silent);
    auto* silent = dynamic_cast<SilentAudioDevice*>(opened.get());
    ASSERT_NE(silent, nullptr);

    const AudioClip coin = *ClipSynthesizer::Make("coin");
    silent->SetMasterVolume(0.5f);
    EXPECT_TRUE(silent->Play(coin, 0.7f, 1.25f));
    EXPECT_FALSE(silent->Play(AudioClip(), 1.0f, 1.0f));
    ASSERT_EQ(silent->Played().size(), 1u);
    EXPECT_EQ(silent->Played()[0].clip, "coin");
    EXPECT_FLOAT_EQ(silent->Played()[0].volume, 0.7f);
    EXPECT_FLOAT_EQ(silent->Played()[0].masterVolume, 0.5f);
    EXPECT_FLOAT_EQ(silent->Played()[0].pitch, 1.25f);

    // A long headless run keeps only the latest sounds but counts them all.
    for (std::size_t i = 0; i < SilentAudioDevice::MAX_RECORDED + 10; ++i) silent->Play(coin, 1.0f, 1.0f);
    EXPECT_EQ(silent->Played().size(), SilentAudioDevice::MAX_RECORDED);
    EXPECT_EQ(silent->PlayCount(), SilentAudioDevice::MAX_RECORDED + 11);
    silent->Clear();
    EXPECT_EQ(silent->PlayCount(), 0u);
}

}  // namespace
}  // namespace Platform::Audio
