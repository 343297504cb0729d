#pragma once
// The windows an X server shows: the mapped children of its root window, that is the top-level windows
// of every program on the display (or their frames, under a window manager). For the tests that run on
// an X server in memory and must see what a user's screen would show.
#include <cstdint>
#include <string>
#include <vector>

namespace rirazovar::testing {

struct ShownWindow {
    std::uint32_t id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string title;
};

// The windows shown on the display of DISPLAY now, bottom first; none without a display.
[[nodiscard]] std::vector<ShownWindow> shownWindows();
// "0x2000a 1920×1080+0+0 “Rirazovar”", for a test's message.
[[nodiscard]] std::string describe(const ShownWindow& window);

}  // namespace rirazovar::testing
