#include "app/backend_modules.h"

#include "platform/curl/curl_module.h"
#include "platform/sdl/audio_module.h"

namespace tf {

BackendModules::BackendModules(std::filesystem::path folder, HttpClientOptions http)
    : folder_(std::move(folder)), http_(std::move(http)) {}

BackendModules::~BackendModules() {
    if (worker_.joinable()) worker_.join();
}

std::unique_ptr<HttpClient> BackendModules::MakeHttpClient() {
    return std::make_unique<DeferredHttpClient>(httpArrival_.get_future());
}

std::unique_ptr<AudioDevice> BackendModules::MakeAudioDevice() {
    auto device = std::make_unique<DeferredAudioDevice>();
    audioArrival_ = device->handOver();
    return device;
}

void BackendModules::StartLoading() {
    if (worker_.joinable()) return;
    // The paths and options are copied into the closure, so the worker reads no member of this
    // object while it runs.
    worker_ =
        std::thread([http = std::move(httpArrival_), audio = std::move(audioArrival_),
                     curlPath = (folder_ / kCurlModuleFile).string(),
                     audioPath = (folder_ / kAudioModuleFile).string(), options = http_]() mutable {
            http.set_value(OpenCurlModule(curlPath, options));
            if (audio) audio(OpenAudioModule(audioPath));
            ForgetAudioWorker();
        });
}

std::unique_ptr<HttpClient> HttpClientFromModuleNow(const std::filesystem::path& folder,
                                                    const HttpClientOptions& http) {
    std::promise<LoadedHttpClient> arrival;
    // The promise is fulfilled before the client is built, so its future is ready from the start.
    arrival.set_value(OpenCurlModule((folder / kCurlModuleFile).string(), http));
    return std::make_unique<DeferredHttpClient>(arrival.get_future());
}

}  // namespace tf
