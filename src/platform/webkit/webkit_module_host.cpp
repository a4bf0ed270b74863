// The program's side: loads the module on a worker ahead of the first page and hands the calls
// on.
#include <chrono>
#include <cstdlib>

#include "platform/log.h"
#include "platform/module_file.h"
#include "platform/webkit/webkit_module.h"

namespace tf {

void KeepWebPagesOffTheGpu() {
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
}

WebKitModuleHost::WebKitModuleHost(std::string modulePath, std::function<WebViewAnchor()> anchor)
    : modulePath_(std::move(modulePath)), anchor_(std::move(anchor)) {}

WebKitModuleHost::~WebKitModuleHost() {
    if (loading_.valid()) loading_.wait();
    // The module's host (its pages' context, the page made ahead) goes while GTK is still up.
    host_.reset();
}

void WebKitModuleHost::Prepare() {
    if (state_ != State::NotTried) return;
    state_ = State::Loading;
    loading_ = std::async(std::launch::async, [path = modulePath_] {
        ModuleFile::OpenLibrariesAhead(path + kWebKitLibrariesSuffix);
        // Never closed: GTK cannot be unloaded once started.
        ModuleFile module(path);
        Entries found;
        found.make = module.Entry<WebKitMakeHostFn>(kWebKitMakeHost);
        found.pump = module.Entry<WebKitPumpHostFn>(kWebKitPumpHost);
        if (!module.ok()) found.error = module.error();
        return found;
    });
}

void WebKitModuleHost::Adopt(bool wait) {
    if (state_ != State::Loading) return;
    if (!wait && loading_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    const Entries found = loading_.get();
    if (!found.error.empty()) {
        Log::Warning("No in-app web view: cannot load " + modulePath_ + " (" + found.error +
                     "); payment pages open in the system browser");
        state_ = State::Failed;
        return;
    }
    pump_ = found.pump;
    host_.reset(found.make(&anchor_));
    host_->Prepare();
    state_ = State::Loaded;
}

std::unique_ptr<WebView> WebKitModuleHost::Create() {
    Prepare();
    Adopt(true);
    return host_ ? host_->Create() : nullptr;
}

void WebKitModuleHost::Poll() {
    Adopt(false);
    if (host_) host_->Poll();
}

bool WebKitModuleHost::Busy() const {
    return state_ == State::Loading || (host_ && host_->Busy());
}

bool WebKitModuleHost::Ready() const {
    return state_ == State::Failed || (host_ && host_->Ready());
}

void WebKitModuleHost::Pump() {
    if (host_) pump_(host_.get());
}

}  // namespace tf
