#include "engine/audio/sdl/DeviceAudioOutput.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <atomic>
#include <string>

namespace engine {
namespace {

class DeviceAudioOutput final : public AudioOutput {
public:
    DeviceAudioOutput(SDL_AudioDeviceID device, int sampleRate)
        : device_(device), sampleRate_(sampleRate) {}
    ~DeviceAudioOutput() override {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    DeviceAudioOutput(const DeviceAudioOutput&) = delete;
    DeviceAudioOutput& operator=(const DeviceAudioOutput&) = delete;

    int sampleRate() const override { return sampleRate_; }

    void Write(std::span<const float> samples) override {
        // Frames that run ahead of the device (a stall, then catch-up) would pile up latency:
        // beyond a quarter second queued, new samples are dropped.
        const Uint32 queued = SDL_GetQueuedAudioSize(device_);
        if (queued > static_cast<Uint32>(sampleRate_ / 4) * sizeof(float)) {
            return;
        }
        SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes()));
    }

private:
    SDL_AudioDeviceID device_;
    int sampleRate_;
};

// Every session of a process opens the device anew; a machine without one is told so once.
void SayNoSoundOnce(const std::string& line) {
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) {
        Log::Info(line);
    }
}

}  // namespace

std::unique_ptr<AudioOutput> OpenDeviceAudioOutput(int sampleRate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SayNoSoundOnce(Log::Compose("Audio: no sound system ({0}); sound is off", SDL_GetError()));
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    SDL_AudioSpec obtained{};
    // No allowed changes: SDL converts to whatever the device needs.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        SayNoSoundOnce(Log::Compose("Audio: no sound device ({0}); sound is off", SDL_GetError()));
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device, 0);
    return std::make_unique<DeviceAudioOutput>(device, sampleRate);
}

bool UseDeviceAudio(AudioModule& audio, int sampleRate) {
    std::unique_ptr<AudioOutput> device = OpenDeviceAudioOutput(sampleRate);
    if (!device) {
        return false;
    }
    audio.SetOutput(std::move(device));
    return true;
}

}  // namespace engine
