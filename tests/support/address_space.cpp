#include "tests/support/address_space.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace rirazovar::testing {

namespace {

// VmPeak in kilobytes; -1 when it cannot be read.
std::int64_t peakKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmPeak:", 0) == 0)
            return std::stoll(line.substr(7));
    return -1;
}

}  // namespace

std::int64_t addressSpaceGrowth(const std::function<void()>& call)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(20);
        const std::int64_t before = peakKilobytes();
        try {
            call();
        } catch (...) {
        }
        const std::int64_t growth = peakKilobytes() - before;
        (void)!::write(channel[1], &growth, sizeof growth);
        std::_Exit(0);
    }
    ::close(channel[1]);
    std::int64_t growth = -1;
    if (child < 0 || ::read(channel[0], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth))
        growth = -1;
    ::close(channel[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return growth;
}

}  // namespace rirazovar::testing
