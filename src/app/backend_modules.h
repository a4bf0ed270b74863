#pragma once
// The window's HTTP client and sound device come from modules beside the program (libcurl's and
// SDL2_mixer's libraries would cost the loader its first frame's lead). The game starts with
// stand-ins that take every call at once; the modules load on a worker once the first frame is
// on screen, so the worker never holds the loader's lock while SDL opens the GL driver.
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "platform/audio.h"
#include "platform/deferred_audio.h"
#include "platform/deferred_http.h"
#include "platform/http.h"

namespace tf {

class BackendModules {
  public:
    // The modules in FOLDER; HTTP the client's options, handed to it unchanged.
    BackendModules(std::filesystem::path folder, HttpClientOptions http);
    // Waits for a loading under way: what it opens is closed before the window is.
    ~BackendModules();
    BackendModules(const BackendModules&) = delete;
    BackendModules& operator=(const BackendModules&) = delete;

    // The stand-ins, each made once, before StartLoading.
    std::unique_ptr<HttpClient> MakeHttpClient();
    std::unique_ptr<AudioDevice> MakeAudioDevice();
    // Loads the HTTP module, then the audio one, on a worker; once.
    void StartLoading();

  private:
    std::filesystem::path folder_;
    HttpClientOptions http_;
    std::promise<LoadedHttpClient> httpArrival_;
    DeferredAudioDevice::HandOver audioArrival_;
    std::thread worker_;
};

// A headless run's HTTP client: the module loaded there and then, so its log reads the same
// each run.
std::unique_ptr<HttpClient> HttpClientFromModuleNow(const std::filesystem::path& folder,
                                                    const HttpClientOptions& http);

}  // namespace tf
