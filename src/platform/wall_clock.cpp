/*
 * Produces local time as milliseconds on the local calendar, either from the system or from text.
 * The system path shifts UTC by the zone's current offset. The text path checks shape, digits and
 * ranges before counting days, and applies no offset because its input is already local.
 */
#include "platform/wall_clock.h"

#include <charconv>
#include <chrono>
#include <ctime>

namespace tf {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year starts in March here, so a leap day comes last and shifts no later month.
    y -= m <= 2;
    // Division truncates toward zero; the -399 makes it round down, keeping yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 gives era 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool ReadNumber(std::string_view text, size_t at, size_t len, int& out) {
    if (at + len > text.size()) return false;
    auto piece = text.substr(at, len);
    auto [p, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), out);
    // Parsing must consume the whole piece, so "1x" fails although from_chars reads the 1.
    return ec == std::errc{} && p == piece.data() + piece.size();
}

}  // namespace

int64_t SystemClock::LocalUnixMillis() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const int64_t utcMillis = duration_cast<milliseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(utcMillis / 1000);
    std::tm local{};
    localtime_r(&secs, &local);
    return utcMillis + static_cast<int64_t>(local.tm_gmtoff) * 1000;
}

int SystemClock::UtcOffsetSeconds() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int>(local.tm_gmtoff);
}

std::optional<int64_t> ParseLocalDateTime(std::string_view text) {
    // The length test comes first and keeps the fixed indexes in bounds.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    int y, mo, d, h, mi, s;
    if (!ReadNumber(text, 0, 4, y) || !ReadNumber(text, 5, 2, mo) || !ReadNumber(text, 8, 2, d) ||
        !ReadNumber(text, 11, 2, h) || !ReadNumber(text, 14, 2, mi) || !ReadNumber(text, 17, 2, s))
        return std::nullopt;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // Relies on the month check above to index the table.
    if (d > kDays[mo - 1] + (mo == 2 && leap ? 1 : 0)) return std::nullopt;
    const int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    // 1970-01-02T00:00:01 gives 1440 minutes, so 86,400,000 + 1000.
    return ((days * 24 + h) * 60 + mi) * 60'000 + static_cast<int64_t>(s) * 1000;
}

}  // namespace tf
