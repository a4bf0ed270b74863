#pragma once
// The server's clock as the client knows it: a base set once (the device's Unix time when the
// payment settings start) plus the real time that has passed since.
#include <cstdint>

namespace tf {

class ServerTimeTool {
  public:
    // Takes SECONDS as the new base when it is positive and differs from the one held.
    static void Set(double seconds);
    static double ServerTimeSpanSeconds();
    // Rounded to nearest, ties to even; held to the int range.
    static int32_t ServerTimeSpanSecondsInt32();
    // Tests start from a clock never set.
    static void Reset();

  private:
    static inline double base_ = 0;
    static inline float setAt_ = 0;  // real time since start-up when the base was set
};

}  // namespace tf
