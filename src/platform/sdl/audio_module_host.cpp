// The program's side: loads the module and has it open the device.
#include <SDL.h>

#include "platform/headless/logging_audio_device.h"
#include "platform/log.h"
#include "platform/module_file.h"
#include "platform/sdl/audio_module.h"

namespace tf {

std::unique_ptr<AudioDevice> OpenAudioModule(const std::string& modulePath) {
    ModuleFile module(modulePath);
    if (auto open = module.Entry<AudioOpenDeviceFn>(kAudioOpenDevice))
        return std::unique_ptr<AudioDevice>(open());
    Log::Warning("No sound device (cannot load " + modulePath + ": " + module.error() +
                 "); playing silently");
    return std::make_unique<LoggingAudioDevice>();
}

void ForgetAudioWorker() {
    SDL_TLSCleanup();
}

}  // namespace tf
