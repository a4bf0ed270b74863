#pragma once
// Time since the system started this process, the wait a player sees after a tap on the
// game's icon. Header-only, so the bare SDL baseline of the start-up benchmark measures
// exactly the same way as the game without linking it.
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tf {

// Milliseconds from the process's start (the kernel keeps it in whole clock ticks; the
// middle of the tick is taken) to now.
inline double MillisSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string fields;
    std::getline(stat, fields);
    // The program name may hold spaces; the start time is the 20th field after it.
    std::istringstream rest(fields.substr(fields.rfind(')') + 1));
    std::string skipped;
    for (int i = 0; i < 19; ++i) rest >> skipped;
    double startTicks = 0;
    rest >> startTicks;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double start = (startTicks + 0.5) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return (static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9 - start) * 1000.0;
}

}  // namespace tf
