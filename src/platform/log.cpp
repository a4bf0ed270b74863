/*
 * Messages of the process pass through one shared list of sinks, guarded by one recursive mutex. A
 * write holds that mutex while it hands the raw text to each registered sink in the order they
 * were added, so lines from different threads do not interleave. Each sink then treats the colour
 * tags its own way, with the stripping and the terminal colouring both built on a single tag
 * scanner that differs only in what its callbacks append. With no sink registered, a message is
 * simply dropped.
 */
#include "platform/log.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace tf {
namespace {

// Built on first use, so a sink may be added even while other static objects are still being
// constructed. Callers hold SinksMutex around each use.
std::vector<std::shared_ptr<LogSink>>& Sinks() {
    static std::vector<std::shared_ptr<LogSink>> sinks;
    return sinks;
}

// A worker (the store opening beside the window's set-up) may log while the main thread does:
// one line at a time. Recursive, so a sink may log or remove itself while writing.
std::recursive_mutex& SinksMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

// Colour names the game writes, mapped to the nearest terminal colour.
const char* AnsiFor(std::string_view name) {
    if (name == "red") return "\x1b[31m";
    if (name == "green" || name == "lime") return "\x1b[32m";
    if (name == "yellow" || name == "orange") return "\x1b[33m";
    if (name == "blue") return "\x1b[34m";
    if (name == "magenta" || name == "purple") return "\x1b[35m";
    if (name == "cyan") return "\x1b[36m";
    return "\x1b[37m";
}

// Walks the text, handing each tag (name or empty for a closing tag) to onTag and each run
// of plain text to onText.
template <class OnText, class OnTag>
void ScanTags(std::string_view text, OnText onText, OnTag onTag) {
    // Anything that is not a complete colour tag stays as text: "a<b" comes out as "a", "<" and
    // "b". A run handed to onText may be empty, as when the text starts with a tag.
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find('<', i);
        if (open == std::string_view::npos) {
            onText(text.substr(i));
            return;
        }
        onText(text.substr(i, open - i));
        std::string_view rest = text.substr(open);
        size_t close = rest.find('>');
        if (close != std::string_view::npos && rest.starts_with("<color=")) {
            // The 7 skips "<color=". In "<color=red>" close is 10, so the name is the 3 characters
            // "red" and scanning resumes 11 past the "<".
            onTag(rest.substr(7, close - 7));
            i = open + close + 1;
        } else if (rest.starts_with("</color>")) {
            onTag(std::string_view{});
            i = open + 8;
        } else {
            // Only the "<" is consumed, so a real tag later in the same text is still found.
            onText(text.substr(open, 1));
            i = open + 1;
        }
    }
}

class TerminalSink : public LogSink {
  public:
    explicit TerminalSink(LogLevel minimum) : minimum_(minimum), tty_(isatty(2) != 0) {}
    void Write(LogLevel level, std::string_view text) override {
        // Relies on LogLevel being declared from least to most severe.
        if (static_cast<int>(level) < static_cast<int>(minimum_)) return;
        std::string line = tty_ ? ColorTagsToAnsi(text) : StripColorTags(text);
        std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.c_str());
    }

  private:
    LogLevel minimum_;
    bool tty_;
};

class FileSink : public LogSink {
  public:
    explicit FileSink(std::ofstream out) : out_(std::move(out)) {}
    void Write(LogLevel level, std::string_view text) override {
        out_ << '[' << LevelName(level) << "] " << StripColorTags(text) << '\n';
        // Flushed after each line, so what was logged before a crash has already left the process.
        out_.flush();
    }

  private:
    std::ofstream out_;
};

}  // namespace

std::string StripColorTags(std::string_view text) {
    std::string out;
    ScanTags(
        text, [&](std::string_view t) { out += t; }, [](std::string_view) {});
    return out;
}

// A closing tag resets the terminal to its default colour; an enclosing colour is not restored,
// since no stack of open tags is kept.
std::string ColorTagsToAnsi(std::string_view text) {
    std::string out;
    ScanTags(
        text, [&](std::string_view t) { out += t; },
        [&](std::string_view name) { out += name.empty() ? "\x1b[0m" : AnsiFor(name); });
    return out;
}

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(SinksMutex());
    // Copy so a sink may remove itself while writing.
    auto sinks = Sinks();
    // The copy also shares ownership: a sink removed during this loop stays alive and still gets
    // the current line if its turn has not come.
    for (auto& sink : sinks) sink->Write(level, text);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(SinksMutex());
    Sinks().push_back(std::move(sink));
}

// Drops each entry for this sink, including repeats from adding it twice; an unknown sink changes
// nothing.
void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(SinksMutex());
    auto& sinks = Sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::ClearSinks() {
    std::lock_guard lock(SinksMutex());
    Sinks().clear();
}

std::shared_ptr<LogSink> MakeTerminalSink(LogLevel minimum) {
    return std::make_shared<TerminalSink>(minimum);
}

std::shared_ptr<LogSink> MakeFileSink(const std::string& path) {
    // Append mode keeps the lines of earlier runs.
    std::ofstream out(path, std::ios::app);
    if (!out) return nullptr;
    return std::make_shared<FileSink>(std::move(out));
}

void CaptureSink::Write(LogLevel level, std::string_view text) {
    lines_.push_back({level, StripColorTags(text)});
}

// Matches against stripped text, so a part that includes a colour tag is not found.
bool CaptureSink::Contains(std::string_view part, LogLevel level) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) {
        return l.level == level && l.text.find(part) != std::string::npos;
    });
}

bool CaptureSink::Contains(std::string_view part) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.text.find(part) != std::string::npos; });
}

}  // namespace tf
