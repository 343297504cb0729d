// The rename(2) of the programs that test interrupted edits; see rename_interruption.h. Built into
// those programs only, never into a library: its definition replaces the C library's for the whole
// program.
#include "tests/support/interruption/rename_interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>

namespace {

std::atomic<int> renames{0};
std::atomic<int> stopAt{0};
std::atomic<int> pauseAt{0};
std::atomic<int> failAt{0};
std::atomic<int> failError{0};
std::mutex failingOntoLock;
std::string failingOnto;
int failingOntoError = 0;

}  // namespace

// The one rename of this program; see rename_interruption.h.
extern "C" int rename(const char* from, const char* to) noexcept
{
    const int count = ++renames;
    if (count == stopAt.load())
        ::kill(::getpid(), SIGKILL);
    if (count == pauseAt.load())
        ::kill(::getpid(), SIGSTOP);
    if (count == failAt.load()) {
        errno = failError.load();
        return -1;
    }
    {
        const std::lock_guard guard(failingOntoLock);
        if (!failingOnto.empty() && failingOnto == to) {
            errno = failingOntoError;
            return -1;
        }
    }
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace rirazovar::testing {

int renamesCounted() { return renames.load(); }

void countRenames()
{
    stopAt = 0;
    pauseAt = 0;
    failAt = 0;
    renames = 0;
}

void stopAtRename(int nth)
{
    countRenames();
    stopAt = nth;
}

void pauseAtRename(int nth)
{
    countRenames();
    pauseAt = nth;
}

void failRename(int nth, int error)
{
    countRenames();
    failError = error;
    failAt = nth;
}

RenameOntoFails::RenameOntoFails(const std::filesystem::path& target, int error)
{
    const std::lock_guard guard(failingOntoLock);
    failingOnto = target.string();
    failingOntoError = error;
}

RenameOntoFails::~RenameOntoFails()
{
    const std::lock_guard guard(failingOntoLock);
    failingOnto.clear();
}

}  // namespace rirazovar::testing
