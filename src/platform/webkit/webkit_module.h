#pragma once
// The desktop web view as a module of its own (tenfold-webkit.so beside the program), loaded
// once a payment page is likely (the deposit panel shows). WebKitGTK and GTK are some 160 shared
// libraries whose symbols the loader binds at start-up; linked into the program they held up its
// first frame by more than the bare window takes to show, for pages most sessions never open.
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "platform/web_view.h"
#include "platform/webkit/webkit_web_view.h"

namespace tf {

// The module's entry points, looked up by these names.
inline constexpr const char* kWebKitModuleFile = "tenfold-webkit.so";
// Beside the module: the libraries it needs, in the order they are opened ahead of it (the
// build writes it from the loader's own list).
inline constexpr const char* kWebKitLibrariesSuffix = ".libs";
inline constexpr const char* kWebKitMakeHost = "tenfold_webkit_make_host";
inline constexpr const char* kWebKitPumpHost = "tenfold_webkit_pump_host";
using WebKitMakeHostFn = WebViewHost* (*)(std::function<WebViewAnchor()>* anchor);
using WebKitPumpHostFn = void (*)(WebViewHost* host);

// Has this process's WebKit draw its pages without compositing on the GPU, as every page is
// made to (its acceleration policy is "never"): otherwise making the pages' context first
// probes the GL driver, 35–55 ms of the frame it lands in, for nothing a page uses. WebKit
// reads it from the environment only, so it is set before any thread starts (a worker may read
// the environment meanwhile); an operator's own setting stands.
void KeepWebPagesOffTheGpu();

// The window's web view host: pages from the module at MODULE_PATH, where it cannot load no page
// (one warning) and the game takes the browser path, as where GTK cannot open the display.
// Prepare loads the module on a worker (the loader binds some 160 libraries there, off the
// frame); the module's start-up on the window's thread (GTK, the pages' context, a page made
// ahead) follows one step a frame, from Poll.
class WebKitModuleHost : public WebViewHost {
  public:
    WebKitModuleHost(std::string modulePath, std::function<WebViewAnchor()> anchor);
    // Waits for a loading under way: the loader cannot be stopped halfway, and what it opens
    // must not be running its start-up while the process ends.
    ~WebKitModuleHost() override;
    WebKitModuleHost(const WebKitModuleHost&) = delete;
    WebKitModuleHost& operator=(const WebKitModuleHost&) = delete;

    // Without Prepare first, the whole start-up runs here.
    std::unique_ptr<WebView> Create() override;
    void Poll() override;
    bool Busy() const override;
    void Prepare() override;
    bool Ready() const override;
    // GTK's turn of the frame; nothing before the module is loaded.
    void Pump();

  private:
    // What the worker found in the module: its entry points, or why there are none.
    struct Entries {
        WebKitMakeHostFn make = nullptr;
        WebKitPumpHostFn pump = nullptr;
        std::string error;
    };
    // Takes the worker's answer once it is there (WAIT: however long that takes) and makes
    // the module's host.
    void Adopt(bool wait);

    std::string modulePath_;
    std::function<WebViewAnchor()> anchor_;
    enum class State { NotTried, Loading, Loaded, Failed } state_ = State::NotTried;
    std::future<Entries> loading_;
    std::unique_ptr<WebViewHost> host_;
    WebKitPumpHostFn pump_ = nullptr;
};

}  // namespace tf
