#pragma once
// The engine log: information, warning and error lines. Game code writes colour tags such as
// "<color=orange>…</color>" into its messages; each sink decides whether they become terminal
// colours or are stripped.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tf {

enum class LogLevel { Info, Warning, Error };

// Where log lines go. A sink receives the raw text with its colour tags.
class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

// Removes "<color=…>" and "</color>" tags, for files and tests.
std::string StripColorTags(std::string_view text);
// Turns colour tags into ANSI escapes, for a terminal.
std::string ColorTagsToAnsi(std::string_view text);

// TEXT with its card data masked, as every log line reaches the sinks (a payment centre may
// echo what it was sent). A card number — 13 to 19 digits in one run, or in groups of 4 to 6
// digits (the last 1 to 6) joined by single spaces or dashes, the digits standing apart from
// letters, '_' and decimal points — keeps its last four digits and its separators, the others
// become '*' ("**** **** **** 4242"). The value of a security code key (cvc, cvv, cvc2, cvv2,
// card_cvc, card_cvv, security_code, any case, in JSON, form or "key: value" spelling) becomes
// "***". Anything else is left as it is.
std::string MaskCardData(std::string_view text);

class Log {
  public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    // Masks card data in TEXT (MaskCardData), then hands it to every sink.
    static void Write(LogLevel level, std::string_view text);

    // Sinks are process-wide; the app adds the terminal and file sinks, tests add a capture.
    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void ClearSinks();
};

// Terminal sink: colours when stderr is a terminal, plain text otherwise.
std::shared_ptr<LogSink> MakeTerminalSink(LogLevel minimum);
// File sink: every line, colour tags stripped. Returns null when the file cannot be opened.
std::shared_ptr<LogSink> MakeFileSink(const std::string& path);

// Keeps lines in memory (tags stripped), for tests and the automation driver.
class CaptureSink : public LogSink {
  public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    void Write(LogLevel level, std::string_view text) override;
    const std::vector<Line>& lines() const { return lines_; }
    bool Contains(std::string_view part, LogLevel level) const;
    bool Contains(std::string_view part) const;
    void Clear() { lines_.clear(); }

  private:
    std::vector<Line> lines_;
};

}  // namespace tf
