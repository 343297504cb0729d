#include "tests/support/app/display_pointer.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>

namespace rirazovar::testing {

struct DisplayPointer::Connection {
    xcb_connection_t* server = nullptr;
    xcb_window_t root = XCB_NONE;

    ~Connection()
    {
        if (server != nullptr)
            xcb_disconnect(server);
    }

    // One event of the pointer, taken by the server before this returns (a round trip after it).
    void send(std::uint8_t type, std::uint8_t detail, QPoint at = {}) const
    {
        xcb_test_fake_input(server, type, detail, XCB_CURRENT_TIME, root, static_cast<std::int16_t>(at.x()),
                            static_cast<std::int16_t>(at.y()), XCB_NONE);
        std::free(xcb_get_input_focus_reply(server, xcb_get_input_focus(server), nullptr));
    }
};

DisplayPointer::DisplayPointer()
{
    if (std::getenv("DISPLAY") == nullptr)
        return;
    auto connection = std::make_unique<Connection>();
    int screenNumber = 0;
    connection->server = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection->server) != 0)
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection->server));
    for (int skip = 0; skip < screenNumber && screens.rem > 0; ++skip)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return;
    connection->root = screens.data->root;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection->server, &xcb_test_id);
    if (extension == nullptr || extension->present == 0)
        return;
    connection_ = std::move(connection);
}

DisplayPointer::~DisplayPointer() = default;

bool DisplayPointer::usable() const { return connection_ != nullptr; }

void DisplayPointer::moveTo(QPoint global) { connection_->send(XCB_MOTION_NOTIFY, 0, global); }

void DisplayPointer::press() { connection_->send(XCB_BUTTON_PRESS, 1); }

void DisplayPointer::release() { connection_->send(XCB_BUTTON_RELEASE, 1); }

}  // namespace rirazovar::testing
