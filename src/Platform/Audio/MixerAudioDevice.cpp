/*
 * Converts clips into SDL_mixer chunks, plays them on a fixed set of channels and mixes the loops
 * beneath them. Play leads the way: it gets a chunk from the cache or builds one, takes a channel,
 * sets that channel's volume and starts it. Meanwhile SDL_mixer calls MixLoops on the audio
 * thread, which uses the loops, its scratch buffer and the output's channel count. The chunk
 * cache, channel shares and master volume have no lock, so the calls that use them belong on one
 * thread.
 */
#include "Platform/Audio/MixerAudioDevice.h"
#include "Platform/Audio/VolumeShare.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Log.h"

namespace Platform::Audio {

std::unique_ptr<MixerAudioDevice> MixerAudioDevice::Open(std::string& error, const char* driver) {
    bool ownsSubsystem = false;
    // When audio is already running, `driver` has no effect and the subsystem is left running on
    // close, since this device did not start it.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
        const int failed = SDL_InitSubSystem(SDL_INIT_AUDIO);
        // The message is copied before the hint is reset, so a later SDL call cannot replace it.
        if (failed) error = SDL_GetError();
        // The driver choice is for this opening only; later ones follow the environment again.
        if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (failed) return nullptr;
        ownsSubsystem = true;
    }
    if (Mix_OpenAudio(REQUESTED_RATE, AUDIO_S16SYS, 2, BUFFER_FRAMES) != 0) {
        error = Mix_GetError();
        if (ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The rate and channel count obtained may differ from those requested, so they are read back.
    // The format must match because MixLoops and ChunkFor write 16-bit samples, and both numbers
    // serve as divisors later.
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS || rate <= 0 || channels <= 0) {
        error = "the output did not accept 16-bit audio";
        Mix_CloseAudio();
        if (ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(CHANNELS);
    return std::unique_ptr<MixerAudioDevice>(new MixerAudioDevice(rate, channels, ownsSubsystem));
}

MixerAudioDevice::MixerAudioDevice(int rate, int outputChannels, bool ownsSubsystem)
    : rate_(rate), outputChannels_(outputChannels), ownsSubsystem_(ownsSubsystem), shares_(CHANNELS, 1.0f),
      loops_(std::make_unique<LoopMixer>(rate)) {
    // Set last, when all members exist: the audio thread may call MixLoops with this pointer at
    // once.
    Mix_HookMusic(&MixerAudioDevice::MixLoops, this);
}

// On the audio thread: the loops first, then SDL_mixer adds the channels on top.
void MixerAudioDevice::MixLoops(void* device, std::uint8_t* stream, int bytes) {
    auto* self = static_cast<MixerAudioDevice*>(device);
    const int channels = self->outputChannels_;
    // Bytes to samples to frames: 4096 bytes are 2048 samples, or 1024 stereo frames.
    const int frames = bytes / static_cast<int>(sizeof(std::int16_t)) / channels;
    std::vector<float>& buffer = self->loopBuffer_;
    // MixInto adds to what is there, so the buffer must start at zero. Its capacity is reused from
    // call to call.
    buffer.assign(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels), 0.0f);
    self->loops_->MixInto(buffer.data(), frames, channels);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        // Two loops together can pass full scale; clamping first turns a sum of 1.5 into 32767
        // instead of wrapping.
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(buffer[i], -1.0f, 1.0f) * 32767.0f));
    }
}

MixerAudioDevice::~MixerAudioDevice() {
    // The loops fade out rather than stop dead (a click on the way out), then the hook stops
    // before the loops it reads go.
    loops_->SetMasterVolume(0.0f);
    // Ends as soon as both gains reach zero; the limit keeps closing from hanging if they never
    // do.
    for (int waited = 0; waited < EXIT_FADE_MILLISECONDS; waited += 10) {
        if (loops_->CurrentGain(LoopTrack::Music) <= 0.0f && loops_->CurrentGain(LoopTrack::Ambience) <= 0.0f) break;
        SDL_Delay(10);
    }
    Mix_HookMusic(nullptr, nullptr);
    // Channels must stop before the chunks they read are freed.
    Mix_HaltChannel(-1);
    // Mix_FreeChunk does not free samples given to Mix_QuickLoad_RAW; they belong to the vectors,
    // which the clear releases.
    for (auto& [key, c] : chunks_) Mix_FreeChunk(c.chunk);
    chunks_.clear();
    Mix_CloseAudio();
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string MixerAudioDevice::Description() const {
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::string("SDL_mixer (") + (driver ? driver : "?") + ", " + std::to_string(rate_) + " Hz, " +
           std::to_string(outputChannels_) + " channels)";
}

// The returned pointer is good until DropIdleChunks erases its entry. The clip must not be empty,
// or in.size() - 1 would wrap around; Play turns such clips away.
MixerAudioDevice::Chunk* MixerAudioDevice::ChunkFor(const AudioClip& clip, float pitch) {
    // Pitches 1.0 and 1.0004 both give 1000 and share a chunk. The resampling uses this rounded
    // value too, so the result does not depend on which came first.
    const Key key{clip.Id(), static_cast<int>(std::lround(pitch * 1000.0f))};
    if (auto it = chunks_.find(key); it != chunks_.end()) return &it->second;
    // At most CHANNELS chunks can be playing, so this always makes room for the new one.
    if (chunks_.size() >= MAX_CACHED_CHUNKS) DropIdleChunks();

    // Source samples advanced per output frame: the pitch, and the clip's rate against ours.
    const double step = static_cast<double>(key.second) / 1000.0 * clip.SampleRate() / rate_;
    const std::vector<float>& in = clip.Samples();
    // A 22050 Hz clip at pitch 1 on a 44100 Hz output has a step of 0.5, so 1000 samples become
    // 2000 frames.
    const auto frames = static_cast<std::size_t>(std::ceil(static_cast<double>(in.size()) / step));
    Chunk c;
    c.pcm.resize(frames * static_cast<std::size_t>(outputChannels_));
    for (std::size_t f = 0; f < frames; ++f) {
        const double pos = static_cast<double>(f) * step;
        const auto i = static_cast<std::size_t>(pos);
        const double frac = pos - static_cast<double>(i);
        const double a = in[std::min(i, in.size() - 1)];
        // Past the end the last sample is held. With a step of 0.5, frame 3 falls at 1.5, halfway
        // between samples 1 and 2.
        const double b = in[std::min(i + 1, in.size() - 1)];
        const auto value = static_cast<std::int16_t>(std::lround(std::clamp(a + (b - a) * frac, -1.0, 1.0) * 32767.0));
        for (int ch = 0; ch < outputChannels_; ++ch) c.pcm[f * static_cast<std::size_t>(outputChannels_) + static_cast<std::size_t>(ch)] = value;
    }
    c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()),
                                static_cast<Uint32>(c.pcm.size() * sizeof(std::int16_t)));
    if (!c.chunk) return nullptr;
    // The map node keeps the vector, so the buffer the chunk points into never moves.
    return &chunks_.emplace(key, std::move(c)).first->second;
}

void MixerAudioDevice::DropIdleChunks() {
    std::vector<const Mix_Chunk*> inUse;
    for (int ch = 0; ch < CHANNELS; ++ch) {
        // Only busy channels are asked, as an idle one may still name a chunk that was freed.
        if (Mix_Playing(ch)) inUse.push_back(Mix_GetChunk(ch));
    }
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (std::find(inUse.begin(), inUse.end(), it->second.chunk) != inUse.end()) {
            ++it;
            continue;
        }
        Mix_FreeChunk(it->second.chunk);
        it = chunks_.erase(it);
    }
}

int MixerAudioDevice::FreeChannel() {
    for (int ch = 0; ch < CHANNELS; ++ch) {
        if (!Mix_Playing(ch)) return ch;
    }
    const int oldest = Mix_GroupOldest(-1);
    if (oldest >= 0) Mix_HaltChannel(oldest);
    return oldest;
}

int MixerAudioDevice::MixerVolume(float share) const {
    // A share of 0.5 under a master of 0.5 gives 32 of SDL_mixer's 128.
    return static_cast<int>(std::lround(VolumeShare(share) * masterVolume_ * MIX_MAX_VOLUME));
}

bool MixerAudioDevice::Play(const AudioClip& clip, float volume, float pitch) {
    if (clip.Empty()) return false;
    if (!std::isfinite(pitch) || pitch <= 0.0f) pitch = 1.0f;
    Chunk* c = ChunkFor(clip, pitch);
    const int channel = c ? FreeChannel() : -1;
    // The volume is set before the channel starts, so no sample plays at the previous one.
    if (channel >= 0) {
        // Stored without the master volume, so SetMasterVolume can rescale from it without
        // accumulating rounding.
        shares_[static_cast<std::size_t>(channel)] = VolumeShare(volume);
        Mix_Volume(channel, MixerVolume(volume));
    }
    if (channel < 0 || Mix_PlayChannel(channel, c->chunk, 0) < 0) {
        // Logged once per device, so an output that keeps failing does not flood the log.
        if (!warnedPlayFailure_) {
            warnedPlayFailure_ = true;
            Engine::Log::Warning(std::string("[Audio] Could not play \"") + clip.Name() + "\": " + Mix_GetError());
        }
        return false;
    }
    return true;
}

void MixerAudioDevice::SetMasterVolume(float volume) {
    masterVolume_ = VolumeShare(volume);
    loops_->SetMasterVolume(masterVolume_);
    for (int ch = 0; ch < CHANNELS; ++ch) Mix_Volume(ch, MixerVolume(shares_[static_cast<std::size_t>(ch)]));
}

// The loops play on, since they come through the music hook and not a channel.
void MixerAudioDevice::StopAll() { Mix_HaltChannel(-1); }

int MixerAudioDevice::PlayingCount() const { return Mix_Playing(-1); }

}  // namespace Platform::Audio
