#pragma once
// Every rename(2) of the composition test program, the engine's own and the C++ library's, passes
// through this program's definition of rename (in edit_interruption_test.cpp), which forwards it
// unchanged unless a test asks otherwise: to stop the process at a rename, as a crash or a kill would,
// or to fail a rename, as a full disk would. Nothing of this is in the product.
#include <filesystem>

namespace rirazovar::testing {

// The renames since the last call of countRenames(), stopAtRename() or failRenames().
[[nodiscard]] int renamesCounted();
// Counts the renames from now on and forwards them.
void countRenames();
// The nth rename from now on (1 for the next) ends the process with SIGKILL before it happens.
void stopAtRename(int nth);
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
