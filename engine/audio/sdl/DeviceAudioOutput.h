#pragma once

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioOutput.h"

#include <memory>

namespace engine {

// The platform's default sound device through SDL, mono float, fed by queueing. None when SDL
// finds no device, with a log line the first time in the process; having no device is never an
// error. The
// SDL_AUDIODRIVER environment variable picks SDL's driver.
std::unique_ptr<AudioOutput> OpenDeviceAudioOutput(int sampleRate);

// Sends the module's sound to the platform's device; keeps the null output when none opens.
// True if a device opened.
bool UseDeviceAudio(AudioModule& audio, int sampleRate = AudioModule::kDefaultSampleRate);

}  // namespace engine
