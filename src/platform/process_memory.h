#pragma once
// The process's resident memory as the kernel counts it, now and at its highest so far: what a
// phone's system weighs when it picks a program to end. Header-only, so the bare SDL baseline
// of the benchmarks reads it the same way as the game without linking it. Zero where the system
// does not say (no /proc).
#include <cstdlib>
#include <fstream>
#include <string>

namespace tf {

struct ResidentMemory {
    long nowKb = 0;   // VmRSS
    long peakKb = 0;  // VmHWM
};

inline ResidentMemory ReadResidentMemory() {
    ResidentMemory m;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) m.nowKb = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) m.peakKb = std::atol(line.c_str() + 6);
    }
    return m;
}

}  // namespace tf
