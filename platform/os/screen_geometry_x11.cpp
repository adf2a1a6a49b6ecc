#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/os/screen_geometry.h"

namespace platform {

namespace {

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
Owned<Reply> Own(Reply* reply) {
    return {reply, &std::free};
}

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

QString AtomName(xcb_connection_t* connection, xcb_atom_t atom) {
    const auto reply =
        Own(xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!reply)
        return {};
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                               xcb_get_atom_name_name_length(reply.get()));
}

// Looks at what Qt asks the X server for on the root window: RandR's screen changes, and the
// root's configure notices, which the server also sends when a monitor is set or deleted.
class ScreenChangeWatch final : public QObject, public QAbstractNativeEventFilter {
  public:
    ScreenChangeWatch(QObject& owner, xcb_window_t root, uint8_t firstRandrEvent,
                      std::function<void()> changed)
        : QObject(&owner),
          root_(root),
          firstRandrEvent_(firstRandrEvent),
          changed_(std::move(changed)) {
        qApp->installNativeEventFilter(this);
    }
    ~ScreenChangeWatch() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & 0x7f;
        const bool rootConfigured =
            type == XCB_CONFIGURE_NOTIFY &&
            reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == root_;
        const bool randr =
            firstRandrEvent_ != 0 && (type == firstRandrEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                                      type == firstRandrEvent_ + XCB_RANDR_NOTIFY);
        if (rootConfigured || randr)
            changed_();
        return false;
    }

  private:
    xcb_window_t root_;
    uint8_t firstRandrEvent_;
    std::function<void()> changed_;
};

}  // namespace

// The RandR monitors, which Qt names its screens after.
std::optional<QList<DeviceScreen>> DeviceScreens() {
    xcb_connection_t* connection = Connection();
    if (!connection)
        return std::nullopt;
    const auto monitors = Own(xcb_randr_get_monitors_reply(
        connection, xcb_randr_get_monitors(connection, Root(connection), 1), nullptr));
    if (!monitors || monitors->nMonitors == 0)
        return std::nullopt;
    QList<DeviceScreen> screens;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& monitor = *it.data;
        screens.append({AtomName(connection, monitor.name),
                        QRect(monitor.x, monitor.y, monitor.width, monitor.height)});
    }
    return screens;
}

void WatchScreenChanges(QObject& owner, std::function<void()> changed) {
    xcb_connection_t* connection = Connection();
    if (!connection)
        return;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    new ScreenChangeWatch(owner, Root(connection), randr && randr->present ? randr->first_event : 0,
                          std::move(changed));
}

std::optional<QPoint> DeviceTopLeft(const QWidget& window) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto reply = Own(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, Root(connection), 0, 0), nullptr));
    if (!reply)
        return std::nullopt;
    return QPoint(reply->dst_x, reply->dst_y);
}

}  // namespace platform
