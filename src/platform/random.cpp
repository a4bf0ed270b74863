#include "platform/random.h"

namespace tf {

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection keeps the draw uniform for spans that do not divide 2^32.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t v;
    do {
        v = gen_();
    } while (v >= limit);
    return static_cast<int>(min + static_cast<int64_t>(v % span));
}

float Random::Value() {
    return static_cast<float>(gen_()) / 4294967295.0f;
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

}  // namespace tf
