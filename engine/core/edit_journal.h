#pragma once
// The way back from an edit that replaces several files of one folder (a project): the files each
// change whole on their own, so a process stopped between two of them would leave half an edit.
// Before its first write the edit keeps the present version of each file it will replace, and of the
// one file whose replacement commits it, in a journal folder ".edit-journal" inside the folder (a
// second name for each file, or a copy where the file system has none). The edit then writes its files
// in place, so that everything it does after them sees them, and ends with the commit file.
//
// Settling a journal: when the commit file is no longer the version kept, the edit happened and the
// journal only goes; otherwise every kept version is put back. An edit that leaves the commit file as
// it was commits when its journal goes (finish()). The edit's own failure settles its journal at once;
// one cut short (the process killed, the machine stopped) is settled by the next holder of the folder's
// ProjectLock, before it reads anything. A reader that cannot take the lock reads through the journal
// (readSettled), and so sees the state the journal keeps while an edit is under way.
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace rirazovar {

class EditJournal {
public:
    // Keeps the present version of each file and of the commit file, all of them paths below the
    // folder (a missing file is kept as missing), after settling any journal left in the folder.
    // Throws std::filesystem::filesystem_error when the journal cannot be made: nothing changed then.
    EditJournal(std::filesystem::path folder, const std::vector<std::filesystem::path>& files,
                const std::filesystem::path& commitFile);
    // Settles the journal unless finish() did: an edit that did not reach its commit is undone. A
    // failure of that leaves the journal to the next holder of the lock.
    ~EditJournal();
    EditJournal(const EditJournal&) = delete;
    EditJournal& operator=(const EditJournal&) = delete;

    // The edit is whole: the journal goes, committing the edit whether or not it replaced the commit
    // file. When the journal cannot be taken away, an edit that replaced its commit file stands all
    // the same (the journal is cleared later); any other throws std::filesystem::filesystem_error and
    // is undone by the destructor.
    void finish();

    // Settles the journal an edit of the folder left, when there is one, and removes the remains of
    // journals that were never completed or already settled. Call it only while holding the folder's
    // ProjectLock. Throws std::filesystem::filesystem_error when a kept version cannot be put back, and
    // JSONParseError for a journal that does not read: the journal then stays as it is.
    static void settle(const std::filesystem::path& folder);

    // Where a file below the folder is read as the last whole edit left it: the version its journal
    // keeps while an edit has not committed, otherwise the file itself; none when the file was missing
    // in that state (the path given is then read as missing, whatever is there now).
    using Locate = std::function<std::optional<std::filesystem::path>(const std::filesystem::path& file)>;

    // Reads the folder as one state of it without its ProjectLock: read gets the Locate of that state
    // and reads every file of the folder it needs through it. An edit of another writer that begins,
    // commits or is settled while read runs makes read run again (a few times at most), so that what it
    // gathers comes from one state; read's own failure is passed on once the state stayed the same.
    static void readSettled(const std::filesystem::path& folder, const std::function<void(const Locate& locate)>& read);

private:
    std::filesystem::path folder_;
    bool open_ = false;
};

}  // namespace rirazovar
