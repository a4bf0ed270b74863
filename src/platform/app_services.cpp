/*
 * Provides the desktop's device services. Opened addresses and clipboard text are recorded in
 * memory first and reach the system hooks only when the game is not headless and a hook is set, so
 * a headless run can still read back what was asked for.
 */
#include "platform/app_services.h"

#include <sys/utsname.h>

#include <cstdlib>

#include "platform/log.h"

namespace tf {

void DesktopAppServices::OpenUrl(const std::string& address) {
    opened_.push_back(address);
    Log::Info("Open address: " + address);
    if (!headless_ && systemOpenUrl) systemOpenUrl(address);
}

void DesktopAppServices::SetClipboard(const std::string& text) {
    clipboard_ = text;
    if (!headless_ && systemSetClipboard) systemSetClipboard(text);
}

std::string DesktopAppServices::OperatingSystem() const {
    utsname u{};
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release;
}

std::string DesktopAppServices::SystemLanguage() const {
    const char* lang = std::getenv("LANG");
    std::string code = lang ? lang : "en";
    // Cuts off region, encoding and modifier: "de_DE.UTF-8" gives "de", and "C.UTF-8" gives "C",
    // which becomes "en" below.
    const size_t cut = code.find_first_of("_.@");
    code = code.substr(0, cut);
    return code.empty() || code == "C" || code == "POSIX" ? "en" : code;
}

void DesktopAppServices::RequestPermission(const std::string& permission) {
    Log::Info("Permission granted by the desktop: " + permission);
}

}  // namespace tf
