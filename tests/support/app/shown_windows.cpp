#include "tests/support/app/shown_windows.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace rirazovar::testing {

namespace {

struct Free {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using Owned = std::unique_ptr<Reply, Free>;

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

std::string property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name)
{
    const Owned<xcb_get_property_reply_t> value(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!value)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(value.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(value.get())));
}

// The title in UTF-8 as desktops read it, else the old one.
std::string title(xcb_connection_t* connection, xcb_window_t window)
{
    constexpr std::string_view netName = "_NET_WM_NAME";
    const Owned<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(netName.size()), netName.data()), nullptr));
    if (atom && atom->atom != XCB_ATOM_NONE)
        if (std::string utf8 = property(connection, window, atom->atom); !utf8.empty())
            return utf8;
    return property(connection, window, XCB_ATOM_WM_NAME);
}

}  // namespace

std::vector<ShownWindow> shownWindows()
{
    std::vector<ShownWindow> shown;
    if (std::getenv("DISPLAY") == nullptr)
        return shown;
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(connection.get()) != 0)
        return shown;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int skip = 0; skip < screenNumber && screens.rem > 0; ++skip)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return shown;
    const Owned<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection.get(), xcb_query_tree(connection.get(), screens.data->root), nullptr));
    if (!tree)
        return shown;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int index = 0; index < xcb_query_tree_children_length(tree.get()); ++index) {
        const xcb_window_t window = children[index];
        const Owned<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection.get(), xcb_get_window_attributes(connection.get(), window), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const Owned<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection.get(), xcb_get_geometry(connection.get(), window), nullptr));
        ShownWindow entry;
        entry.id = window;
        if (geometry) {
            entry.x = geometry->x;
            entry.y = geometry->y;
            entry.width = geometry->width;
            entry.height = geometry->height;
        }
        entry.title = title(connection.get(), window);
        shown.push_back(std::move(entry));
    }
    return shown;
}

std::string describe(const ShownWindow& window)
{
    char text[96];
    std::snprintf(text, sizeof text, "0x%x %d×%d%+d%+d", window.id, window.width, window.height, window.x, window.y);
    return std::string(text) + " “" + window.title + "”";
}

}  // namespace rirazovar::testing
