/*
 * Hands out random numbers from the engine's generator, or from a static one when no engine is
 * current. Seeding here therefore changes the sequence for everything else that draws from the
 * same generator.
 */
#include "meta/random_center.h"

#include <algorithm>

namespace tf {
namespace {

Random& Shared() {
    static Random fallback;
    Engine* e = Engine::Current();
    return e ? e->random() : fallback;
}

}  // namespace

RandomCenter::RandomCenter() {
    Engine* e = Engine::Current();
    const int64_t ms = e ? e->clock().LocalUnixMillis() : SystemClock().LocalUnixMillis();
    // The second modulo keeps the seed within 0 to 999 for times before 1970: -1 gives 999.
    InitState(static_cast<int>(((ms % 1000) + 1000) % 1000));
}

void RandomCenter::InitState(int seed) {
    Shared().InitState(static_cast<uint32_t>(seed));
}
float RandomCenter::GetRandom() {
    return Shared().Value();
}
float RandomCenter::GetFloatRange(float min, float max) {
    return Shared().Range(min, max);
}
int RandomCenter::GetIntRange(int min, int max) {
    return Shared().Range(min, max);
}

std::vector<int> RandomCenter::GetRandomList(int min, int max, int count) {
    std::vector<int> list;
    // Widened to 64 bits so that max - min can't overflow.
    if (static_cast<int64_t>(count) < static_cast<int64_t>(max) - min) {
        // The cap on draws can leave the list shorter than count.
        for (int i = 0; i < 100000 && static_cast<int>(list.size()) < count; ++i) {
            const int v = GetIntRange(min, max);
            if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
        }
    } else {
        for (int v = min; v < max; ++v) list.push_back(v);
    }
    return list;
}

}  // namespace tf
