#include "tests/support/resident_memory.h"

#include <fstream>

#include <malloc.h>

namespace rirazovar::testing {

std::int64_t statusKilobytes(const std::string& pid, const std::string& field)
{
    std::ifstream status("/proc/" + pid + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":"))
            return std::stoll(line.substr(field.size() + 1));
    return -1;
}

bool resetPeakMemory()
{
    // Memory that earlier work freed but the allocator kept would take later growth unseen: it goes back
    // to the system first.
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

std::int64_t residentGrowth(const std::function<void()>& call)
{
    if (!resetPeakMemory())
        return -1;
    const std::int64_t before = statusKilobytes("self", "VmRSS");
    call();
    return statusKilobytes("self", "VmHWM") - before;
}

}  // namespace rirazovar::testing
