#pragma once
// The engine's shared random generator. Integers are uniform in [min, max), floats in
// [min, max]. The mapping from the generator's bits is our own, so a seed plays the same game
// on every standard library.
#include <cstdint>
#include <random>

namespace tf {

class Random {
  public:
    explicit Random(uint32_t seed = 1) : gen_(seed) {}
    void InitState(uint32_t seed) { gen_.seed(seed); }
    // Uniform in [min, max); min when the range is empty.
    int Range(int min, int max);
    // Uniform in [min, max].
    float Range(float min, float max);
    // Uniform in [0, 1].
    float Value();

  private:
    std::mt19937 gen_;
};

}  // namespace tf
