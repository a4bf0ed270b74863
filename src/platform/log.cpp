#include "platform/log.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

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

// Card data in log lines. A payment centre may echo what it was sent, and every client logs its
// replies, so the masking is done once, on every line, before any sink sees it. A line is
// written often: both passes are plain scans, and a line with too few digits for a card number
// or no key of a security code is only read.

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Letters, digits and '_': what an identifier, an order id ("12345_1700000000123") or a hex
// signature is made of.
bool IsWordChar(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr size_t kCardMinDigits = 13;
constexpr size_t kCardMaxDigits = 19;
constexpr size_t kCardKeptDigits = 4;
// Cards print their groups as 4-4-4-4, 4-6-5, 4-4-4-4-3; the card panel groups in fours as the
// player types, so only the last group may be shorter. "1 2 3 … 15" is no card, nor the
// seconds and random part of an app order id ("2026-1-1-1767268801-251068-26044").
constexpr size_t kCardMinInnerGroup = 4;
constexpr size_t kCardMaxGroup = 6;

struct DigitRun {
    size_t begin = 0;
    size_t end = 0;
    size_t size() const { return end - begin; }
};

// Whether the digits [B, E) of T stand on their own: not part of a word, an order id or a hex
// signature, nor the fraction or the whole part of a decimal number ("0.30000000000000004").
bool StandsApart(std::string_view t, size_t b, size_t e) {
    if (b > 0) {
        const char before = t[b - 1];
        if (IsWordChar(before)) return false;
        if (before == '.' && b > 1 && IsDigit(t[b - 2])) return false;
    }
    if (e < t.size()) {
        const char after = t[e];
        if (IsWordChar(after)) return false;
        if (after == '.' && e + 1 < t.size() && IsDigit(t[e + 1])) return false;
    }
    return true;
}

// Masks, in OUT, the card numbers of a chain of digit groups joined by single separators: from
// each group on, the longest run of card-like groups that holds 13 to 19 digits, or a group of
// 13 to 19 digits by itself, keeps its last four.
void MaskChain(std::string& out, const std::vector<DigitRun>& chain) {
    size_t i = 0;
    while (i < chain.size()) {
        size_t digits = 0;
        size_t last = 0;
        size_t cardDigits = 0;
        for (size_t j = i; j < chain.size(); ++j) {
            if (chain[j].size() > kCardMaxGroup) {
                if (j == i && chain[j].size() >= kCardMinDigits &&
                    chain[j].size() <= kCardMaxDigits) {
                    last = j;
                    cardDigits = chain[j].size();
                }
                break;
            }
            digits += chain[j].size();
            if (digits > kCardMaxDigits) break;
            if (digits >= kCardMinDigits) {
                last = j;
                cardDigits = digits;
            }
            if (chain[j].size() < kCardMinInnerGroup) break;
        }
        if (cardDigits == 0) {
            ++i;
            continue;
        }
        size_t toMask = cardDigits - kCardKeptDigits;
        for (size_t g = i; g <= last && toMask > 0; ++g)
            for (size_t k = chain[g].begin; k < chain[g].end && toMask > 0; ++k, --toMask)
                out[k] = '*';
        i = last + 1;
    }
}

// OUT is a copy of T; the digits of card numbers in T are masked in it.
void MaskCardNumbers(std::string_view t, std::string& out) {
    size_t digitCount = 0;
    for (char c : t) digitCount += IsDigit(c) ? 1 : 0;
    if (digitCount < kCardMinDigits) return;
    std::vector<DigitRun> chain;
    size_t i = 0;
    while (i < t.size()) {
        if (!IsDigit(t[i])) {
            ++i;
            continue;
        }
        const size_t b = i;
        while (i < t.size() && IsDigit(t[i])) ++i;
        const bool joined = !chain.empty() && b == chain.back().end + 1 &&
                            (t[chain.back().end] == ' ' || t[chain.back().end] == '-');
        if (!joined) {
            MaskChain(out, chain);
            chain.clear();
        }
        if (StandsApart(t, b, i)) chain.push_back({b, i});
    }
    MaskChain(out, chain);
}

bool IsSecurityCodeKey(std::string_view word) {
    static constexpr std::string_view kKeys[] = {"cvc",      "cvv",      "cvc2",         "cvv2",
                                                 "card_cvc", "card_cvv", "security_code"};
    for (std::string_view key : kKeys) {
        if (key.size() != word.size()) continue;
        bool same = true;
        for (size_t k = 0; k < key.size() && same; ++k) same = Lower(word[k]) == key[k];
        if (same) return true;
    }
    return false;
}

// Where the value after a security code key at [KEY_END…) begins and ends, as a quoted or bare
// value; nothing when no ':' or '=' follows the key.
struct ValueSpan {
    size_t begin = 0;
    size_t end = 0;
};
std::optional<ValueSpan> ValueAfterKey(std::string_view t, size_t p) {
    const auto skipSpaces = [&] {
        while (p < t.size() && (t[p] == ' ' || t[p] == '\t')) ++p;
    };
    // The key's closing quote, escaped when the JSON sits inside a JSON string.
    if (p < t.size() && t[p] == '\\') ++p;
    if (p < t.size() && (t[p] == '"' || t[p] == '\'')) ++p;
    skipSpaces();
    if (p >= t.size() || (t[p] != ':' && t[p] != '=')) return std::nullopt;
    ++p;
    skipSpaces();
    if (p + 1 < t.size() && t[p] == '\\' && t[p + 1] == '"') {
        const size_t close = t.find("\\\"", p + 2);
        return ValueSpan{p + 2, close == std::string_view::npos ? t.size() : close};
    }
    if (p < t.size() && (t[p] == '"' || t[p] == '\'')) {
        const char quote = t[p];
        size_t q = p + 1;
        while (q < t.size() && t[q] != quote) q += t[q] == '\\' ? 2 : 1;
        return ValueSpan{p + 1, std::min(q, t.size())};
    }
    size_t q = p;
    while (q < t.size() &&
           std::string_view(" \t\r\n&,;}])\"'\\<").find(t[q]) == std::string_view::npos)
        ++q;
    return ValueSpan{p, q};
}

// T with the value of every security code key replaced by "***".
std::string MaskSecurityCodes(std::string_view t) {
    std::string out;
    size_t copied = 0;
    size_t i = 0;
    while (i < t.size()) {
        if (!IsWordChar(t[i])) {
            ++i;
            continue;
        }
        const size_t b = i;
        while (i < t.size() && IsWordChar(t[i])) ++i;
        if (!IsSecurityCodeKey(t.substr(b, i - b))) continue;
        const std::optional<ValueSpan> value = ValueAfterKey(t, i);
        if (!value || value->begin == value->end) continue;
        out.append(t.substr(copied, value->begin - copied));
        out += "***";
        copied = i = value->end;
    }
    out.append(t.substr(copied));
    return out;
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

std::string MaskCardData(std::string_view text) {
    std::string codesMasked = MaskSecurityCodes(text);
    std::string out = codesMasked;
    MaskCardNumbers(codesMasked, out);
    return out;
}

void Log::Write(LogLevel level, std::string_view text) {
    const std::string masked = MaskCardData(text);
    std::lock_guard lock(SinksMutex());
    // Copy so a sink may remove itself while writing.
    auto sinks = Sinks();
    for (auto& sink : sinks) sink->Write(level, masked);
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
