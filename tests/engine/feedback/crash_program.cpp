// A program that keeps crash records and then ends as its first argument says, for the crash records'
// tests: "segv" (a write to a page closed to every access), "abort", or "hold" (it says "ready" and waits for its input
// to close, then exits normally). The second argument is the records' folder.
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/feedback/crash_recorder.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    // The tests look at records, not at core files.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (!rirazovar::CrashRecorder::install(argv[2], "9.9.9-test"))
        return 3;
    const std::string_view mode = argv[1];
    if (mode == "segv") {
        // A real fault, which no checker of the program's own stops first.
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return 5;
        *static_cast<volatile int*>(page) = 1;
    } else if (mode == "abort") {
        std::abort();
    } else if (mode == "hold") {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        char c = 0;
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
        return 0;
    }
    return 4;
}
