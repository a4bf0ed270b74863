#include "meta/timer_control.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/game_config.h"
#include "data/game_manager.h"
#include "meta/select_level_controler.h"
#include "platform/engine.h"
#include "platform/wall_clock.h"

namespace tf {

void TimerControl::Awake() {
    instance = this;
    heartRebornSecs = GameConfig::rebornHeartSecs;
}

void TimerControl::OnStart() {
    auto& save = GameManager::dataSave;
    // A due time before year 1 is no time at all (a damaged record): start afresh as if unset,
    // rather than count lives over an overflowing span.
    if (save.nextHeartTime <= 0) save.nextHeartTime = GameManager::NowTicks();
    int64_t t = save.nextHeartTime;
    const int64_t now = GameManager::NowTicks();
    const int64_t period = static_cast<int64_t>(heartRebornSecs) * kTicksPerSecond;
    if (period > 0) {
        // Whole periods in one step: a clock far ahead must not spin this loop for long.
        if (now > t) {
            const int64_t steps = (now - t - 1) / period + 1;
            const int64_t lives =
                std::min<int64_t>(steps, std::max<int64_t>(0, int64_t{5} - save.heart));
            if (save.heart <= 4) save.heart += static_cast<int>(lives);
            t += steps * period;
        }
    }
    save.nextHeartTime = t;
    // A started second counts as one, and so does a life due this very moment: either way the
    // countdown runs and the life is granted in this run, never left standing at 0:0.
    rebornHeartTime = t >= now
                          ? static_cast<int>(std::min<int64_t>((t - now - 1) / kTicksPerSecond + 1,
                                                               std::numeric_limits<int>::max()))
                          : 0;
    GameManager::SaveData();
    StopCoroutine(ticking_);  // one tick, however often the catch-up runs
    ticking_ = StartCoroutine(Ticking());
}

Routine TimerControl::Ticking() {
    double due = engine().time().unscaledTime;
    for (;;) {
        CountDown();
        due += 1;
        co_await WaitRealSeconds(std::max(0.0, due - engine().time().unscaledTime));
    }
}

bool TimerControl::Counting() const {
    return rebornHeartTime > 0 && GameManager::dataSave.heart < 5;
}

void TimerControl::InitNextHeartTime() {
    GameManager::dataSave.nextHeartTime =
        GameManager::NowTicks() + static_cast<int64_t>(heartRebornSecs) * kTicksPerSecond;
    rebornHeartTime = heartRebornSecs;
}

std::string TimerControl::FormatCountdown(int seconds) {
    return std::to_string(seconds / 60) + ":" + std::to_string(seconds % 60);
}

void TimerControl::CountDown() {
    auto& save = GameManager::dataSave;
    const bool onMap = engine().activeSceneName() == "scn_selectLevel";
    SelectLevelControler* map = onMap ? SelectLevelControler::instance.get() : nullptr;
    if (rebornHeartTime >= 1) {
        --rebornHeartTime;
        if (rebornHeartTime == 0 && save.heart <= 4) {
            save.heart += 1;
            InitNextHeartTime();
            if (map) map->InitHeart();
        }
    }
    ShowCountdown();
}

void TimerControl::ShowCountdown() {
    if (engine().activeSceneName() != "scn_selectLevel") return;
    SelectLevelControler* map = SelectLevelControler::instance.get();
    if (!map || !map->tHeartTime) return;
    GameObject* label = map->tHeartTime->gameObject();
    if (GameManager::dataSave.heart >= 5) {
        label->SetActive(false);
    } else {
        map->tHeartTime->text = FormatCountdown(rebornHeartTime);
        if (!label->activeSelf()) label->SetActive(true);
    }
}

bool IntervalTime::IsNextTime(double now) {
    if (now > nextTime) {
        nextTime = now + interval;
        return true;
    }
    return false;
}

bool HighIntervalTime::IsNextTime(double now) {
    const double late = now - nextTime;
    if (late >= 0) {
        nextTime = now + interval - late;
        return true;
    }
    return false;
}

}  // namespace tf
