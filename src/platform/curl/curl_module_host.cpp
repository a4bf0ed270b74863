// The program's side: loads the module and has it make the client.
#include "platform/curl/curl_module.h"
#include "platform/module_file.h"

namespace tf {

LoadedHttpClient OpenCurlModule(const std::string& modulePath, const HttpClientOptions& options) {
    ModuleFile module(modulePath);
    auto make = module.Entry<CurlMakeClientFn>(kCurlMakeClient);
    if (!make) return {nullptr, "cannot load " + modulePath + ": " + module.error()};
    return {std::unique_ptr<HttpClient>(make(&options)), {}};
}

}  // namespace tf
