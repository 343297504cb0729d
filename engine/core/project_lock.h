#pragma once
// The one writer of a project folder at a time. An edit, an import that outlives its window and a
// second instance of the program may all reach for the same project; each entry point that writes
// takes this lock first and keeps it until its last write. It is an exclusive flock(2) on the project
// folder itself (opened read-only as a folder, so the project gains no file), held by this process's
// open handle: a second lock on the same folder waits or is refused, in this process as in another,
// and the lock goes when the handle closes, also when a process ends without closing it.
//
// Taken only at entry points and never nested: the operations called under it (the project store, the
// renderer, the importer, the exporters) take none. On a file system that cannot lock, the holder runs
// unlocked, as every writer did before.
#include <filesystem>
#include <optional>

namespace rirazovar {

class ProjectLock {
public:
    // Waits until no other writer holds the folder, then settles the journal of an edit that was cut
    // short (EditJournal::settle), so that the holder finds the folder as the last whole edit left it.
    // Throws std::filesystem::filesystem_error when the folder cannot be opened, and the errors of
    // the settling.
    [[nodiscard]] static ProjectLock acquire(const std::filesystem::path& folder);
    // The lock when no other writer holds the folder, else none at once. Throws as acquire does.
    [[nodiscard]] static std::optional<ProjectLock> tryAcquire(const std::filesystem::path& folder);

    ProjectLock(ProjectLock&& other) noexcept;
    ProjectLock& operator=(ProjectLock&& other) noexcept;
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;
    // Closing the handle releases the lock.
    ~ProjectLock();

    // False when the folder's file system cannot lock and the holder runs unlocked.
    [[nodiscard]] bool locked() const { return locked_; }

private:
    ProjectLock(int descriptor, bool locked) : descriptor_(descriptor), locked_(locked) {}

    int descriptor_ = -1;
    bool locked_ = false;
};

}  // namespace rirazovar
