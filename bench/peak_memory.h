#pragma once
// The process's peak resident memory, for benchmarks that report what their own work needed.
#include <fstream>
#include <string>

namespace rirazovar::bench {

// Lets VmHWM start again from the present resident size.
inline void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// VmHWM in kilobytes; 0 when it cannot be read.
inline double peakMemoryKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6));
    return 0;
}

}  // namespace rirazovar::bench
