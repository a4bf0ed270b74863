#pragma once
// What the game asks of the device: open an address with the system, the clipboard, facts
// about the device, permissions, quitting, and the notice when the game comes back to the
// foreground.
#include <functional>
#include <string>
#include <vector>

#include "platform/event.h"

namespace tf {

class AppServices {
  public:
    virtual ~AppServices() = default;
    virtual void OpenUrl(const std::string& address) = 0;
    virtual void SetClipboard(const std::string& text) = 0;
    virtual std::string Clipboard() const = 0;
    virtual std::string Version() const { return "1.0.0"; }
    virtual std::string PlatformName() const = 0;
    virtual std::string DeviceModel() const = 0;
    virtual std::string OperatingSystem() const = 0;
    virtual std::string SystemLanguage() const = 0;
    virtual void RequestPermission(const std::string& permission) = 0;
    virtual void Quit() = 0;
    bool quitRequested() const { return quitRequested_; }

    // The decimal separator of the device's culture, with which numbers become text; a phone
    // set to a language that writes a decimal comma says ",". The desktop writes ".".
    std::string decimalSeparator = ".";

    Event<> onForeground;

  protected:
    bool quitRequested_ = false;
};

// Desktop and headless services: addresses go to the system (or only to the log when
// headless), permissions are granted by the desktop itself.
class DesktopAppServices : public AppServices {
  public:
    explicit DesktopAppServices(bool headless) : headless_(headless) {}
    void OpenUrl(const std::string& address) override;
    void SetClipboard(const std::string& text) override;
    std::string Clipboard() const override { return clipboard_; }
    std::string PlatformName() const override { return headless_ ? "Headless" : "Desktop"; }
    std::string DeviceModel() const override { return "Desktop"; }
    std::string OperatingSystem() const override;
    std::string SystemLanguage() const override;
    void RequestPermission(const std::string& permission) override;
    void Quit() override { quitRequested_ = true; }
    // Addresses opened so far, newest last (the automation driver and tests read them).
    const std::vector<std::string>& openedUrls() const { return opened_; }
    // Set by the SDL backend to open addresses and use the system clipboard.
    std::function<void(const std::string&)> systemOpenUrl;
    std::function<void(const std::string&)> systemSetClipboard;

  private:
    bool headless_;
    std::string clipboard_;
    std::vector<std::string> opened_;
};

}  // namespace tf
