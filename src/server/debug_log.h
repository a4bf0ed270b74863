/*
 * Passes messages on to the engine log and wraps them in colour tags where asked. The level
 * methods forward the text unchanged, while the colour methods go through Colored and write at the
 * information level. Code that colours only part of a message joins the tag constants to the text
 * itself.
 */
#pragma once
// The colour-tagged log of the server and payment clients: three channels at the engine log's
// levels, colour helpers, and the named tags their messages open with.
#include <string>
#include <string_view>

#include "platform/log.h"

namespace tf {

struct DebugLog {
    static void Log(std::string_view text) { tf::Log::Info(text); }
    static void LogWarning(std::string_view text) { tf::Log::Warning(text); }
    static void LogError(std::string_view text) { tf::Log::Error(text); }

    // The colour does not raise the level: red text is still logged as information, so use
    // LogError for an error.
    static void Red(std::string_view text) { Colored("red", text); }
    static void Yellow(std::string_view text) { Colored("yellow", text); }
    static void Green(std::string_view text) { Colored("green", text); }
    static void Blue(std::string_view text) { Colored("blue", text); }
    static void Orange(std::string_view text) { Colored("orange", text); }
    static void Purple(std::string_view text) { Colored("purple", text); }
    static void Black(std::string_view text) { Colored("black", text); }
    static void Grey(std::string_view text) { Colored("grey", text); }

    // Inside this struct HttpRequest names a tag, not the request class. A message opened with one
    // of these tags is closed with End.
    static constexpr const char* HttpRequest = "<color=#00C4FDFF>";
    static constexpr const char* HttpResponse = "<color=#8D6DFFFF>";
    static constexpr const char* HttpWarning = "<color=yellow>";
    static constexpr const char* HttpError = "<color=orange>";
    static constexpr const char* Deposit = "<color=purple>";
    static constexpr const char* DepositWarning = "<color=yellow>";
    static constexpr const char* DepositError = "<color=orange>";
    static constexpr const char* End = "</color>";

  private:
    static void Colored(std::string_view colour, std::string_view text) {
        // Red("x") logs "<color=red>x</color>". The views are copied into strings because the
        // pieces are joined with +.
        tf::Log::Info("<color=" + std::string(colour) + ">" + std::string(text) + "</color>");
    }
};

}  // namespace tf
