#pragma once
// What the game asks of the device: open an address with the system, the clipboard, facts
// about the device, permissions, quitting, and the notice when the game comes back to the
// foreground.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/event.h"

namespace tf {

class AppServices {
  public:
    virtual ~AppServices() = default;
    // Hands the address to the system's handler (browser, mail application); false when the
    // device has none for it or refused it, so the game can tell the player.
    virtual bool OpenUrl(const std::string& address) = 0;
    // Opens the game's page in the device's app store; false where there is no store (the
    // desktop and headless have none).
    virtual bool OpenStorePage() { return false; }
    virtual void SetClipboard(const std::string& text) = 0;
    virtual std::string Clipboard() const = 0;
    virtual std::string Version() const { return "1.0.0"; }
    virtual std::string PlatformName() const = 0;
    virtual std::string DeviceModel() const = 0;
    virtual std::string OperatingSystem() const = 0;
    // The device's language as a lowercase code ("ru", "pt").
    virtual std::string SystemLanguage() const = 0;
    // The languages the player set the device to, most wanted first, as lowercase codes; the
    // first run takes the first of them the game has texts for.
    virtual std::vector<std::string> PreferredLanguages() const { return {SystemLanguage()}; }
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
    // Headless has no handler: the address is only recorded and logged, and not taken.
    bool OpenUrl(const std::string& address) override;
    void SetClipboard(const std::string& text) override;
    std::string Clipboard() const override { return clipboard_; }
    std::string PlatformName() const override { return headless_ ? "Headless" : "Desktop"; }
    std::string DeviceModel() const override { return "Desktop"; }
    std::string OperatingSystem() const override;
    std::string SystemLanguage() const override;
    std::vector<std::string> PreferredLanguages() const override;
    void RequestPermission(const std::string& permission) override;
    void Quit() override { quitRequested_ = true; }
    // Addresses opened so far, newest last (the automation driver and tests read them).
    const std::vector<std::string>& openedUrls() const { return opened_; }
    // Set by the SDL backend to open addresses (true when the system took one) and use the
    // system clipboard.
    std::function<bool(const std::string&)> systemOpenUrl;
    std::function<void(const std::string&)> systemSetClipboard;
    // Set by the SDL backend to the system's own list of preferred languages. Without it the
    // languages come from the locale settings of the environment, which tests set themselves.
    std::function<std::vector<std::string>()> systemPreferredLanguages;
    std::function<std::optional<std::string>(const std::string& name)> environment =
        EnvironmentVariable;

    static std::optional<std::string> EnvironmentVariable(const std::string& name);

  private:
    bool headless_;
    std::string clipboard_;
    std::vector<std::string> opened_;
};

// The language code of a locale or language tag ("ru_RU.UTF-8" and "pt-BR" give "ru" and "pt");
// empty for the plain C locale and for nothing.
std::string LanguageOfLocale(const std::string& locale);

}  // namespace tf
