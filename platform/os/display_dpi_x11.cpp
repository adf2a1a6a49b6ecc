#include "platform/os/display_dpi.h"

#include <xcb/xcb.h>
#include <QByteArray>
#include <QList>

#include <cstdlib>
#include <memory>

namespace platform {

// Read as Qt's X platform reads it: the "Xft.dpi" line of the root window's RESOURCE_MANAGER, only
// where Qt is going to run on X.
int DisplayFontDpi() {
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("xcb") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    if (!screen)
        return 0;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection.get(),
            xcb_get_property(connection.get(), 0, screen->root, XCB_ATOM_RESOURCE_MANAGER,
                             XCB_ATOM_STRING, 0, 1 << 16),
            nullptr),
        &std::free);
    if (!reply)
        return 0;
    const QByteArray resources(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               xcb_get_property_value_length(reply.get()));
    for (const QByteArray& line : resources.split('\n')) {
        if (line.startsWith("Xft.dpi:"))
            return int(line.mid(8).trimmed().toDouble());
    }
    return 0;
}

}  // namespace platform
