#pragma once
// The desktop web view as a module of its own (tenfold-webkit.so beside the program), loaded
// the first time a payment page opens. WebKitGTK and GTK are some 160 shared libraries whose
// symbols the loader binds at start-up; linked into the program they held up its first frame
// by more than the bare window takes to show, for pages most sessions never open.
#include <functional>
#include <memory>
#include <string>

#include "platform/web_view.h"
#include "platform/webkit/webkit_web_view.h"

namespace tf {

// The module's entry points, looked up by these names.
inline constexpr const char* kWebKitModuleFile = "tenfold-webkit.so";
inline constexpr const char* kWebKitMakeHost = "tenfold_webkit_make_host";
inline constexpr const char* kWebKitPumpHost = "tenfold_webkit_pump_host";
using WebKitMakeHostFn = WebViewHost* (*)(std::function<WebViewAnchor()>* anchor);
using WebKitPumpHostFn = void (*)(WebViewHost* host);

// The window's web view host: pages from the module, loaded at the first Create from
// MODULE_PATH; where it cannot load, no page (one warning) and the game takes the browser path,
// as where GTK cannot open the display.
class WebKitModuleHost : public WebViewHost {
  public:
    WebKitModuleHost(std::string modulePath, std::function<WebViewAnchor()> anchor);
    std::unique_ptr<WebView> Create() override;
    void Poll() override;
    bool Busy() const override;
    // GTK's turn of the frame; nothing before the module is loaded.
    void Pump();

  private:
    bool Load();
    std::string modulePath_;
    std::function<WebViewAnchor()> anchor_;
    int state_ = 0;  // 1 loaded, -1 could not load, 0 not tried yet
    std::unique_ptr<WebViewHost> host_;
    WebKitPumpHostFn pump_ = nullptr;
};

}  // namespace tf
