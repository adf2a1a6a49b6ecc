/*
 * Watches the X server through XCB for top-level windows belonging to one followed process,
 * stamping when each is mapped and first painted. The constructor subscribes to new children of
 * the root. Track then subscribes each new top-level to its own structure events and gives it a
 * Damage object. Pump reads event batches and Handle keeps tracked_ current; OnMapped claims
 * windows whose _NET_WM_PID matches pid_ and queues them for WaitForNewWindow. Follow must come
 * before the waits, and every deadline is a NowMs value.
 */
#include "program_windows.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace {

// XCB replies are allocated with malloc and must be released with free; ReplyPtr does that when it
// leaves scope.
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

}  // namespace

// Milliseconds on the monotonic clock, e.g. 2 s and 500000000 ns give 2500.0; every deadline in
// this file is compared against it.
double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

ProgramWindows::ProgramWindows() {
    int screenNumber = 0;
    // A null display name means DISPLAY; screenNumber receives its default screen, which the loop
    // below walks to.
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_))
        throw std::runtime_error("cannot open the X display");
    if (const char* name = std::getenv("DISPLAY"))
        displayName_ = name;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    root_ = screens.data->root;

    // Damage notify events are numbered from this extension's first event code, which Handle adds
    // to XCB_DAMAGE_NOTIFY.
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (!damage || !damage->present)
        throw std::runtime_error("the X server has no Damage extension");
    damageEvent_ = damage->first_event;
    // The version handshake comes before any other Damage request; its reply is only awaited and
    // freed.
    Owned(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1),
                                         nullptr));

    // Substructure events on the root report each new child of the root, which is where Track
    // starts watching a window.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

ProgramWindows::~ProgramWindows() {
    xcb_disconnect(connection_);
}

// Forgets the queue and every claim, so windows of an earlier process never count; a window
// already on screen is claimed only if it is mapped again.
void ProgramWindows::Follow(pid_t pid) {
    pid_ = pid;
    newlyMapped_.clear();
    for (auto& [id, tracked] : tracked_)
        tracked.ours = false;
}

std::optional<ProgramWindows::Window> ProgramWindows::WaitForNewWindow(double deadline) {
    while (newlyMapped_.empty()) {
        if (!Pump(deadline))
            return std::nullopt;
    }
    const xcb_window_t id = newlyMapped_.front();
    newlyMapped_.pop_front();
    return tracked_.at(id).window;
}

// Gives nullopt if the window has gone from tracked_ or the deadline passes before its first
// paint.
std::optional<double> ProgramWindows::WaitForPaint(xcb_window_t window, double deadline) {
    for (;;) {
        const auto found = tracked_.find(window);
        if (found == tracked_.end())
            return std::nullopt;
        if (found->second.window.paintedAt)
            return found->second.window.paintedAt;
        if (!Pump(deadline))
            return std::nullopt;
    }
}

// True also for a window that was never tracked or has been destroyed.
bool ProgramWindows::WaitForUnmap(xcb_window_t window, double deadline) {
    for (;;) {
        const auto found = tracked_.find(window);
        if (found == tracked_.end() || !found->second.mapped)
            return true;
        if (!Pump(deadline))
            return false;
    }
}

// Pump returns false only at the deadline or on a failed poll, so this handles every event until
// then.
void ProgramWindows::Idle(double deadline) {
    while (Pump(deadline)) {
    }
}

// Asks each window of the followed program to close through WM_PROTOCOLS and WM_DELETE_WINDOW, as
// a window manager's close button does; it does not wait for them to go.
void ProgramWindows::CloseAll() {
    const xcb_atom_t protocols = Atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = Atom("WM_DELETE_WINDOW");
    for (const auto& [id, tracked] : tracked_) {
        if (!tracked.ours)
            continue;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = protocols;
        message.data.data32[0] = deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, id, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
    }
    xcb_flush(connection_);
}

// Moves the pointer to root coordinates; the GetInputFocus round trip returns only after the
// server has handled the warp.
void ProgramWindows::MovePointer(int x, int y) {
    xcb_warp_pointer(connection_, XCB_NONE, root_, 0, 0, 0, 0, static_cast<int16_t>(x),
                     static_cast<int16_t>(y));
    Owned(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

// Copies that screen area from the root, so whatever lies over the window is captured too, and
// writes it as a binary PPM. A reply shorter than 4 bytes per pixel fails, e.g. a 100x50 area
// needs 20000 bytes.
bool ProgramWindows::SaveArea(const Window& window, const std::string& path) {
    const auto image = Owned(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<int16_t>(window.x),
                      static_cast<int16_t>(window.y), static_cast<uint16_t>(window.width),
                      static_cast<uint16_t>(window.height), ~0u),
        nullptr));
    const size_t pixels = static_cast<size_t>(window.width) * static_cast<size_t>(window.height);
    if (!image || static_cast<size_t>(xcb_get_image_data_length(image.get())) < pixels * 4)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", window.width, window.height);
    // 24-bit TrueColor in 32-bit little-endian pixels: blue, green, red, pad.
    const uint8_t* data = xcb_get_image_data(image.get());
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t rgb[3] = {data[i * 4 + 2], data[i * 4 + 1], data[i * 4]};
        std::fwrite(rgb, 1, 3, file);
    }
    return std::fclose(file) == 0;
}

bool ProgramWindows::Pump(double deadline) {
    xcb_flush(connection_);
    xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_);
    if (!event) {
        const double left = deadline - NowMs();
        if (left <= 0)
            return false;
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        if (poll(&descriptor, 1, static_cast<int>(left) + 1) <= 0)
            return false;
        event = xcb_poll_for_event(connection_);
        if (xcb_connection_has_error(connection_))
            throw std::runtime_error("lost the X display");
    }
    // One time for the whole batch: the moment the probe learnt of it.
    const double now = NowMs();
    while (event) {
        Handle(*event, now);
        std::free(event);
        event = xcb_poll_for_event(connection_);
    }
    return true;
}

void ProgramWindows::Handle(const xcb_generic_event_t& event, double now) {
    // Clearing the top bit treats events that came through SendEvent like those the server
    // generated.
    const uint8_t type = event.response_type & 0x7f;
    if (type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
        const auto& damage = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
        // Subtracting the whole region lets the next drawing report again; at the non-empty level
        // a notify comes only when the region turns non-empty.
        xcb_damage_subtract(connection_, damage.damage, XCB_NONE, XCB_NONE);
        const auto found = tracked_.find(damage.drawable);
        // Only the first paint after mapping is kept, and only for a window of the followed
        // program.
        if (found != tracked_.end() && found->second.ours && found->second.mapped &&
            !found->second.window.paintedAt)
            found->second.window.paintedAt = now;
        return;
    }
    switch (type) {
        case XCB_CREATE_NOTIFY: {
            const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
            // Wine creates its top-level windows override-redirect and clears that before it
            // maps them, so what counts is the state at mapping.
            if (created.parent == root_)
                Track(created.window);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto& mapped = reinterpret_cast<const xcb_map_notify_event_t&>(event);
            // The same MapNotify also arrives on the root; requiring event == window handles it
            // once, from the window's own subscription, and override-redirect windows are ignored.
            if (mapped.event == mapped.window && !mapped.override_redirect)
                OnMapped(mapped.window, now);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto& unmapped = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
            const auto found = tracked_.find(unmapped.window);
            if (unmapped.event == unmapped.window && found != tracked_.end())
                found->second.mapped = false;
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
            // As with mapping, only the window's own copy of the event counts.
            if (destroyed.event == destroyed.window)
                tracked_.erase(destroyed.window);
            break;
        }
        default:
            break;
    }
}

// Every new top-level window is watched from its creation, before it can be mapped, so that
// the first drawing into it cannot slip by. Qt's windows have no background: the server draws
// nothing into them when they are mapped, and their first damage is the program's own paint.
void ProgramWindows::Track(xcb_window_t window) {
    // Structure events on the window give its own map, unmap and destroy notifies.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    Tracked tracked;
    tracked.damage = xcb_generate_id(connection_);
    tracked.window.id = window;
    xcb_damage_create(connection_, tracked.damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    // A second creation with the same id replaces the old entry.
    tracked_[window] = tracked;
}

void ProgramWindows::OnMapped(xcb_window_t window, double now) {
    const auto found = tracked_.find(window);
    if (found == tracked_.end())
        return;
    Tracked& tracked = found->second;
    tracked.mapped = true;
    // A window claimed earlier keeps its first mappedAt when mapped again; a window without a
    // readable pid never matches.
    if (tracked.ours || PidOf(window) != pid_)
        return;
    tracked.ours = true;
    tracked.window.mappedAt = now;
    // Translating to root coordinates gives the on-screen position even when a window manager has
    // reparented the window into a frame.
    Locate(tracked.window);
    newlyMapped_.push_back(window);
}

void ProgramWindows::Locate(Window& window) {
    const auto geometry = Owned(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window.id), nullptr));
    const auto origin = Owned(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window.id, root_, 0, 0), nullptr));
    // If either reply fails, the window's position and size stay unchanged.
    if (geometry && origin) {
        window.x = origin->dst_x;
        window.y = origin->dst_y;
        window.width = geometry->width;
        window.height = geometry->height;
    }
}

std::optional<pid_t> ProgramWindows::PidOf(xcb_window_t window) {
    const auto reply = Owned(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    // _NET_WM_PID is one 32-bit CARDINAL, so fewer than 4 bytes means no pid.
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return static_cast<pid_t>(*static_cast<const uint32_t*>(xcb_get_property_value(reply.get())));
}

xcb_atom_t ProgramWindows::Atom(const char* name) {
    const auto reply = Owned(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::char_traits<char>::length(name)),
                        name),
        nullptr));
    // The atom is created if the server lacks it; XCB_NONE is returned only when no reply arrives.
    return reply ? reply->atom : XCB_NONE;
}
