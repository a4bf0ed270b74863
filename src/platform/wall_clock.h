#pragma once
// The local wall clock. Game code never reads the system time itself: the desktop build asks
// the system, the automation driver and tests set it (--now) and move it (clock +S).
#include <cstdint>
#include <optional>
#include <string_view>

namespace tf {

class Clock {
  public:
    virtual ~Clock() = default;
    // Local time as milliseconds since 1970-01-01 00:00 of the same local calendar.
    virtual int64_t LocalUnixMillis() const = 0;
    // How far local time is ahead of UTC at this moment, in seconds (negative west of it).
    virtual int UtcOffsetSeconds() const { return 0; }
    // Called by the engine once per frame with the real time that passed.
    virtual void AdvanceFrame(double /*realSeconds*/) {}
};

// The device's clock, in its own time zone.
class SystemClock : public Clock {
  public:
    int64_t LocalUnixMillis() const override;
    int UtcOffsetSeconds() const override;
};

// A clock that starts at a set time and moves only with the frames and when told to.
class ScriptedClock : public Clock {
  public:
    explicit ScriptedClock(int64_t localUnixMillis)
        : millis_(static_cast<double>(localUnixMillis)) {}
    int64_t LocalUnixMillis() const override { return static_cast<int64_t>(millis_); }
    void AdvanceFrame(double realSeconds) override { millis_ += realSeconds * 1000.0; }
    void AdvanceSeconds(double seconds) { millis_ += seconds * 1000.0; }
    // A scripted clock keeps UTC unless a test puts it in another zone.
    int UtcOffsetSeconds() const override { return utcOffset_; }
    void SetUtcOffsetSeconds(int seconds) { utcOffset_ = seconds; }

  private:
    double millis_;
    int utcOffset_ = 0;
};

// Ticks are 100-nanosecond units since 00:00 on 1 January of year 1 of the local calendar,
// the form in which the saved progress keeps times.
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
constexpr int64_t LocalMillisToTicks(int64_t millis) {
    return kUnixEpochTicks + millis * 10'000;
}
constexpr int64_t TicksToLocalMillis(int64_t ticks) {
    return (ticks - kUnixEpochTicks) / 10'000;
}

// Parses "YYYY-MM-DDTHH:MM:SS" as local time; nullopt when malformed or out of range.
std::optional<int64_t> ParseLocalDateTime(std::string_view text);

}  // namespace tf
