#pragma once
// Random numbers for the payment side, from the engine's shared generator.
#include <vector>

#include "meta/singletons.h"

namespace tf {

class RandomCenter : public CSingleton<RandomCenter> {
  public:
    // Seeds the shared generator with the millisecond part of the local wall-clock time.
    RandomCenter();
    void InitState(int seed);
    float GetRandom();
    float GetFloatRange(float min, float max);
    int GetIntRange(int min, int max);
    // Up to count distinct values of [min, max) in draw order; all of them in order when count
    // covers the range.
    std::vector<int> GetRandomList(int min, int max, int count);
};

}  // namespace tf
