#pragma once
// Lives refill one a minute up to five, also while the game is closed. The life timer is a
// persistent object ticking once a second of real time in every scene, popups that stop the
// game clock included: lives come by the wall clock, and the out-of-lives popup is where the
// player watches the countdown.
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/routine.h"

namespace tf {

class TimerControl : public Behaviour {
  public:
    static inline Ref<TimerControl> instance;
    int heartRebornSecs = 10;
    int rebornHeartTime = 0;  // whole seconds to the next life; 0: not counting

    void Awake() override;
    // The start-up catch-up: lives due since the last run, then the once-a-second tick.
    void OnStart();
    void CountDown();
    // Puts the countdown on the map's label, or hides it at full lives; only on the map.
    void ShowCountdown();
    // A full refill interval from now.
    void InitNextHeartTime();
    // Whether the countdown to the next life runs (lives below five and time left).
    bool Counting() const;
    // "9:5" for nine minutes five seconds, as the map shows it.
    static std::string FormatCountdown(int seconds);

  private:
    // CountDown at once, then each second, keeping the cadence over late frames.
    Routine Ticking();
    RoutineHandle ticking_;
};

// Game-clock interval timers ("now" is game time in seconds).
class IntervalTime {
  public:
    IntervalTime(double now, float interval) : interval(interval), nextTime(now + interval) {}
    IntervalTime(double now, float startInterval, float interval)
        : interval(interval), nextTime(now + startInterval) {}
    bool IsNextTime(double now);
    void ForceNextTime() { nextTime = 0; }
    float interval;
    double nextTime;
};

class HighIntervalTime {
  public:
    explicit HighIntervalTime(float interval) : interval(interval) {}
    bool IsNextTime(double now);
    float interval;
    double nextTime = 0;
};

// A game-clock timer that comes due at a random moment between x and y seconds.
class IntervalRandomTime {
  public:
    IntervalRandomTime(float x, float y) : time{x, y} {}
    Vec2 time;
    double nextTime = 0;
    float x() const { return time.x; }
    float y() const { return time.y; }
    void RandomNextTime(double now, Random& random) {
        nextTime = now + random.Range(time.x, time.y);
    }
    bool IsAutoNextTime(double now, Random& random) {
        if (nextTime >= now) return false;
        RandomNextTime(now, random);
        return true;
    }
    bool IsNextTime(double now) const { return nextTime < now; }
};

}  // namespace tf
