// The program's side: loads the module at the first page and hands the calls on.
#include <dlfcn.h>

#include "platform/log.h"
#include "platform/webkit/webkit_module.h"

namespace tf {

WebKitModuleHost::WebKitModuleHost(std::string modulePath, std::function<WebViewAnchor()> anchor)
    : modulePath_(std::move(modulePath)), anchor_(std::move(anchor)) {}

bool WebKitModuleHost::Load() {
    if (state_ != 0) return state_ > 0;
    state_ = -1;
    // Never closed: GTK cannot be unloaded once started.
    void* module = modulePath_.empty() ? nullptr : dlopen(modulePath_.c_str(), RTLD_NOW);
    auto make =
        module ? reinterpret_cast<WebKitMakeHostFn>(dlsym(module, kWebKitMakeHost)) : nullptr;
    pump_ = module ? reinterpret_cast<WebKitPumpHostFn>(dlsym(module, kWebKitPumpHost)) : nullptr;
    if (!make || !pump_) {
        const char* why = dlerror();
        Log::Warning("No in-app web view: cannot load " + modulePath_ + " (" +
                     (why ? why : "no such module") +
                     "); payment pages open in the system browser");
        pump_ = nullptr;
        return false;
    }
    host_.reset(make(&anchor_));
    state_ = 1;
    return true;
}

std::unique_ptr<WebView> WebKitModuleHost::Create() {
    return Load() ? host_->Create() : nullptr;
}

void WebKitModuleHost::Poll() {
    if (host_) host_->Poll();
}

bool WebKitModuleHost::Busy() const {
    return host_ && host_->Busy();
}

void WebKitModuleHost::Pump() {
    if (host_) pump_(host_.get());
}

}  // namespace tf
