/*
 * Carries the game's device requests into the browser page through small JavaScript functions and
 * writes log lines to its console. Opening an address and reading the user agent call into
 * JavaScript, while permission and quit requests only leave a log line.
 */
#include "platform/web/browser_app_services.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

namespace tf {
namespace {

// A new tab with no way back to the game's page (the opened site cannot script it).
EM_JS(int, tenfold_open_tab, (const char* address), {
    const tab = window.open(UTF8ToString(address), "_blank");
    if (!tab) return 0;
    tab.opener = null;
    return 1;
});

// The extra byte holds the terminating zero, which lengthBytesUTF8 does not count. The caller owns
// the returned block and must free it.
EM_JS(char*, tenfold_user_agent, (), {
    const text = navigator.userAgent || "a browser";
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

class ConsoleSink : public LogSink {
  public:
    explicit ConsoleSink(LogLevel minimum) : minimum_(minimum) {}
    void Write(LogLevel level, std::string_view text) override {
        // Compares the enum's numeric values, so the threshold depends on the order in which
        // LogLevel declares its levels.
        if (static_cast<int>(level) < static_cast<int>(minimum_)) return;
        const std::string line = StripColorTags(text);
        const int flags = level == LogLevel::Error     ? EM_LOG_CONSOLE | EM_LOG_ERROR
                          : level == LogLevel::Warning ? EM_LOG_CONSOLE | EM_LOG_WARN
                                                       : EM_LOG_CONSOLE;
        // Passed as an argument, so a percent sign in a message is not read as a format.
        emscripten_log(flags, "%s", line.c_str());
    }

  private:
    LogLevel minimum_;
};

}  // namespace

bool BrowserAppServices::OpenUrl(const std::string& address) {
    DesktopAppServices::OpenUrl(address);  // recorded and logged as on the desktop
    // Only the tab decides the result; a blocked one has still been recorded.
    if (tenfold_open_tab(address.c_str())) return true;
    Log::Warning("The browser did not open a new tab for the address (a pop-up blocker?)");
    return false;
}

std::string BrowserAppServices::OperatingSystem() const {
    char* agent = tenfold_user_agent();
    std::string out = agent;
    std::free(agent);
    return out;
}

void BrowserAppServices::RequestPermission(const std::string& permission) {
    Log::Info("Permission not needed in the browser: " + permission);
}

void BrowserAppServices::Quit() {
    Log::Info("The game stays open: a browser tab is closed by the player");
}

std::shared_ptr<LogSink> MakeConsoleSink(LogLevel minimum) {
    return std::make_shared<ConsoleSink>(minimum);
}

}  // namespace tf
