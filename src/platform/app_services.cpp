/*
 * Answers the game's device requests on a desktop, passing addresses and clipboard text to
 * optional system hooks while keeping its own record of both, so it also works with no hook set.
 * The wanted languages come from the system's list or else from locale variables, which
 * LanguageOfLocale cuts down to bare lowercase codes. The first code becomes the system language.
 */
#include "platform/app_services.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>

#include "platform/log.h"

namespace tf {

bool DesktopAppServices::OpenUrl(const std::string& address) {
    // Recorded before the hook runs, so openedUrls() also lists addresses the system refused.
    opened_.push_back(address);
    Log::Info("Open address: " + address);
    return systemOpenUrl && systemOpenUrl(address);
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

std::optional<std::string> DesktopAppServices::EnvironmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::vector<std::string> DesktopAppServices::PreferredLanguages() const {
    if (systemPreferredLanguages) return systemPreferredLanguages();
    auto read = [this](const char* name) {
        std::optional<std::string> value = environment ? environment(name) : std::nullopt;
        return value ? *value : std::string();
    };
    // The locale the messages follow, as the C library picks it: the first of these set.
    std::string locale;
    // A set variable ends the search even if it names the plain locale: LC_ALL=C hides LANG=de_DE
    // and leaves no language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (locale = read(name); !locale.empty()) break;
    const std::string localeCode = LanguageOfLocale(locale);
    // LANGUAGE lists the wanted languages in order ("ru:de"); gettext heeds it only when a
    // locale other than the plain C one is set.
    std::vector<std::string> codes;
    if (localeCode.empty()) return codes;
    const std::string wanted = read("LANGUAGE");
    // For "ru:de" the pieces start at 0 and 3, then from becomes 6 and passes the length 5. Empty
    // pieces add nothing.
    for (size_t from = 0; from <= wanted.size();) {
        size_t to = wanted.find(':', from);
        if (to == std::string::npos) to = wanted.size();
        if (std::string code = LanguageOfLocale(wanted.substr(from, to - from)); !code.empty())
            codes.push_back(code);
        from = to + 1;
    }
    // The locale's own language comes last as the fallback, and may repeat one already listed.
    codes.push_back(localeCode);
    return codes;
}

std::string DesktopAppServices::SystemLanguage() const {
    const std::vector<std::string> codes = PreferredLanguages();
    return codes.empty() ? "en" : codes.front();
}

std::string LanguageOfLocale(const std::string& locale) {
    std::string code = locale.substr(0, locale.find_first_of("_-.@"));
    // tolower is undefined for negative values, hence the unsigned char.
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (code == "c" || code == "posix") return {};
    return code;
}

void DesktopAppServices::RequestPermission(const std::string& permission) {
    Log::Info("Permission granted by the desktop: " + permission);
}

}  // namespace tf
