#pragma once
// Every rename(2) of a program built with rename_interruption.cpp (the composition tests, the
// interrupted edit program of the session's tests), the engine's own and the C++ library's, passes
// through that file's definition of rename, which forwards it unchanged unless a test asks otherwise:
// to end the process at a rename, as a crash or a kill would, to hold it there, as a writer busy in
// the middle of an edit, or to fail a rename, as a full disk would. Nothing of this is in the product.
#include <filesystem>

namespace rirazovar::testing {

// The renames since the last call of countRenames(), stopAtRename() or failRenames().
[[nodiscard]] int renamesCounted();
// Counts the renames from now on and forwards them.
void countRenames();
// The nth rename from now on (1 for the next) ends the process with SIGKILL before it happens.
void stopAtRename(int nth);
// The nth rename from now on stops the process with SIGSTOP before it happens: the edit holds what it
// holds (the project's lock, a journal) until the process is continued or killed.
void pauseAtRename(int nth);
// The nth rename from now on fails with the error, and only that one.
void failRename(int nth, int error);

// While it lives, every rename onto the target fails with the error.
class RenameOntoFails {
public:
    RenameOntoFails(const std::filesystem::path& target, int error);
    ~RenameOntoFails();
    RenameOntoFails(const RenameOntoFails&) = delete;
    RenameOntoFails& operator=(const RenameOntoFails&) = delete;
};

}  // namespace rirazovar::testing
