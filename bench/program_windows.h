#pragma once

#include <sys/types.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <deque>
#include <map>
#include <optional>
#include <string>

// What the probe sees of one program on the X display ($DISPLAY): its top-level windows as the
// window manager maps them, and the first drawing into each after that. Times are milliseconds
// of the monotonic clock, stamped when the probe reads the event, so the probe must be waiting
// in one of the Wait calls while the program works.
class ProgramWindows {
  public:
    struct Window {
        xcb_window_t id = XCB_NONE;
        int x = 0, y = 0, width = 0, height = 0;  // client area on the screen
        double mappedAt = 0;
        std::optional<double> paintedAt;
    };

    ProgramWindows();  // throws std::runtime_error without a display or the Damage extension
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // Forgets the windows seen so far; what is mapped from now on by pid is the program's.
    void Follow(pid_t pid);

    // The next top-level window of the program to be mapped, or nothing by the deadline.
    std::optional<Window> WaitForNewWindow(double deadline);
    // When the program first drew into the mapped window, or nothing by the deadline.
    std::optional<double> WaitForPaint(xcb_window_t window, double deadline);
    // True once the window is unmapped (closed, or minimised by the window manager).
    bool WaitForUnmap(xcb_window_t window, double deadline);
    // Handles what arrives until the deadline.
    void Idle(double deadline);

    // Asks every window of the program to close, as the window manager's close would.
    void CloseAll();
    void MovePointer(int x, int y);
    // Where the window is on the screen now: Wine, for one, maps a window before it moves it
    // into place.
    void Locate(Window& window);
    // The window's area as it is on the screen now, as a binary PPM.
    bool SaveArea(const Window& window, const std::string& path);

    const std::string& displayName() const { return displayName_; }

  private:
    struct Tracked {
        xcb_damage_damage_t damage = XCB_NONE;
        bool ours = false;
        bool mapped = false;
        Window window;
    };

    // Reads one batch of events, waiting for it until the deadline; false on timeout.
    bool Pump(double deadline);
    void Handle(const xcb_generic_event_t& event, double now);
    void Track(xcb_window_t window);
    void OnMapped(xcb_window_t window, double now);
    std::optional<pid_t> PidOf(xcb_window_t window);
    xcb_atom_t Atom(const char* name);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    uint8_t damageEvent_ = 0;
    std::string displayName_;
    pid_t pid_ = 0;
    std::map<xcb_window_t, Tracked> tracked_;
    std::deque<xcb_window_t> newlyMapped_;
};

// Milliseconds of the monotonic clock.
double NowMs();
