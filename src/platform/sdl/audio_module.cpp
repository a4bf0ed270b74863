// The module's side: the entry point the program looks up after loading it.
#include "platform/sdl/audio_module.h"
#include "platform/sdl/sdl_audio.h"

extern "C" {

tf::AudioDevice* tenfold_audio_open_device() {
    return tf::SdlAudioDevice::Create().release();
}
}
