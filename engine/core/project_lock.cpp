#include "engine/core/project_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "engine/core/edit_journal.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

// The folder opened read-only as a folder; the descriptor is not handed to programs this one starts,
// which would otherwise keep the lock after it is released here.
int openFolder(const fs::path& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        throw fs::filesystem_error("cannot open the project folder", folder,
                                   std::error_code(errno, std::generic_category()));
    return descriptor;
}

// The answers of flock(2) from a file system that keeps no such locks (some network and user-space
// file systems).
bool cannotLock(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL; }

enum class Outcome { locked, unlocked, busy };

Outcome lock(int descriptor, const fs::path& folder, bool wait)
{
    const int operation = wait ? LOCK_EX : LOCK_EX | LOCK_NB;
    while (::flock(descriptor, operation) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error == EWOULDBLOCK && !wait)
            return Outcome::busy;
        if (cannotLock(error))
            return Outcome::unlocked;
        ::close(descriptor);
        throw fs::filesystem_error("cannot lock the project folder", folder,
                                   std::error_code(error, std::generic_category()));
    }
    return Outcome::locked;
}

}  // namespace

ProjectLock ProjectLock::acquire(const fs::path& folder)
{
    const int descriptor = openFolder(folder);
    ProjectLock held(descriptor, lock(descriptor, folder, true) == Outcome::locked);
    EditJournal::settle(folder);
    return held;
}

std::optional<ProjectLock> ProjectLock::tryAcquire(const fs::path& folder)
{
    const int descriptor = openFolder(folder);
    const Outcome outcome = lock(descriptor, folder, false);
    if (outcome == Outcome::busy) {
        ::close(descriptor);
        return std::nullopt;
    }
    ProjectLock held(descriptor, outcome == Outcome::locked);
    EditJournal::settle(folder);
    return held;
}

ProjectLock::ProjectLock(ProjectLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), locked_(std::exchange(other.locked_, false))
{
}

ProjectLock& ProjectLock::operator=(ProjectLock&& other) noexcept
{
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        locked_ = std::exchange(other.locked_, false);
    }
    return *this;
}

ProjectLock::~ProjectLock()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

}  // namespace rirazovar
