// One edit of a project, run as the studio runs it and interrupted at a rename, for the tests that
// open a project such an edit left (the session's): the test process itself never renders.
//
//     interrupted_edit_program <project> <action> <payload JSON> <rename> <kill|hold>
//
// Rename 0 runs the edit whole and prints the number of renames it made. Otherwise the process is
// killed (kill) or stopped (hold) at that rename, before it happens. The run id is "edit-run" and the
// clock stands still, as in the composition tests. Exit status 2 with the reason on standard error
// when the edit fails.
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "tests/support/assets.h"
#include "tests/support/interruption/rename_interruption.h"

int main(int argc, char** argv)
{
    using namespace rirazovar;
    if (argc != 6) {
        std::cerr << "usage: interrupted_edit_program <project> <action> <payload JSON> <rename> <kill|hold>\n";
        return 64;
    }
    try {
        StudioActions actions(ProjectStore(argv[1]), testing::assetsFolder(),
                              testing::assetsFolder() / "color" / "ISOcoated_v2_eci.icc");
        actions.newRunID = [] { return std::string("edit-run"); };
        actions.now = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1748779200)); };
        const JSON payload = JSON::parse(std::string_view(argv[3]));
        const int nth = std::stoi(argv[4]);
        const std::string how = argv[5];
        if (nth == 0)
            testing::countRenames();
        else if (how == "hold")
            testing::pauseAtRename(nth);
        else
            testing::stopAtRename(nth);
        actions.run(argv[2], payload);
        if (nth == 0)
            std::cout << testing::renamesCounted() << '\n';
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 2;
    }
}
