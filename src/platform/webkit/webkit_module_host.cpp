// The program's side: loads the module at the first page and hands the calls on.
#include "platform/log.h"
#include "platform/module_file.h"
#include "platform/webkit/webkit_module.h"

namespace tf {

WebKitModuleHost::WebKitModuleHost(std::string modulePath, std::function<WebViewAnchor()> anchor)
    : modulePath_(std::move(modulePath)), anchor_(std::move(anchor)) {}

bool WebKitModuleHost::Load() {
    if (state_ != 0) return state_ > 0;
    state_ = -1;
    // Never closed: GTK cannot be unloaded once started.
    ModuleFile module(modulePath_);
    auto make = module.Entry<WebKitMakeHostFn>(kWebKitMakeHost);
    pump_ = module.Entry<WebKitPumpHostFn>(kWebKitPumpHost);
    if (!module.ok()) {
        Log::Warning("No in-app web view: cannot load " + modulePath_ + " (" + module.error() +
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
