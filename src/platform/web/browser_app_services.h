#pragma once
// What the game asks of the device, in a browser page: addresses open in a new tab, facts about
// the browser, and the page's console as the log's terminal. Only app/ includes this header.
#include <memory>

#include "platform/app_services.h"
#include "platform/log.h"

namespace tf {

class BrowserAppServices : public DesktopAppServices {
  public:
    BrowserAppServices() : DesktopAppServices(false) {}
    bool OpenUrl(const std::string& address) override;
    std::string PlatformName() const override { return "Web"; }
    std::string DeviceModel() const override { return "Browser"; }
    // The browser's own description of itself (its user agent).
    std::string OperatingSystem() const override;
    void RequestPermission(const std::string& permission) override;
    // A page cannot close its own tab: the game stays where it is and says so in the log.
    void Quit() override;
};

// The page's console: information to console.log, warnings to console.warn, errors to
// console.error, colour tags stripped.
std::shared_ptr<LogSink> MakeConsoleSink(LogLevel minimum);

}  // namespace tf
