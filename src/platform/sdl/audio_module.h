#pragma once
// The SDL2_mixer device as a module of its own (tenfold-audio.so beside the program). The mixer
// and the synthesiser, sound server and shell libraries under it cost the loader some ten
// milliseconds on the way to the first frame; the window opens the device from the module after
// that frame instead and starts with a DeferredAudioDevice.
#include <memory>
#include <string>

#include "platform/audio.h"

namespace tf {

// The module's entry point, looked up by this name.
inline constexpr const char* kAudioModuleFile = "tenfold-audio.so";
inline constexpr const char* kAudioOpenDevice = "tenfold_audio_open_device";
using AudioOpenDeviceFn = AudioDevice* (*)();

// The module's device (SdlAudioDevice::Create: the silent one where there is no sound device);
// where the module cannot be loaded, the silent device and one warning.
std::unique_ptr<AudioDevice> OpenAudioModule(const std::string& modulePath);

// What SDL keeps for a thread it did not start (its error text) is freed only by this: a worker
// that opened the device calls it as it ends.
void ForgetAudioWorker();

}  // namespace tf
