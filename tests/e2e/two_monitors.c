/* Splits the X screen into RandR monitors, one per WIDTHxHEIGHT+X+Y argument, the first primary
 * and holding the screen's real output, the way a laptop and a projector beside it show up.
 * The server drops monitors made this way when their client disconnects, so this stays connected
 * until its input ends. Each line read then sets the monitors anew, by the same places: "-" for a
 * monitor unplugged, WIDTHxHEIGHT+X+Y for one moved or plugged in again; the first one left is the
 * primary. Prints "ready" once the server has them, at the start and after each line. */
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <stdio.h>
#include <string.h>

enum { kMonitors = 8 };

static int Place(Display* display, Window root, RROutput output, int index, const char* geometry,
                 int primary) {
    unsigned width, height;
    int x, y;
    char name[32];
    if (sscanf(geometry, "%ux%u+%d+%d", &width, &height, &x, &y) != 4) {
        fprintf(stderr, "not WIDTHxHEIGHT+X+Y: %s\n", geometry);
        return 0;
    }
    snprintf(name, sizeof name, "MONITOR-%d", index + 1);
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, primary ? 1 : 0);
    monitor->name = XInternAtom(display, name, False);
    monitor->primary = primary;
    monitor->x = x;
    monitor->y = y;
    monitor->width = (int)width;
    monitor->height = (int)height;
    /* 96 dots per inch: the scale comes from the test's QT_SCREEN_SCALE_FACTORS alone. */
    monitor->mwidth = (int)(width * 254 / 960);
    monitor->mheight = (int)(height * 254 / 960);
    if (primary)
        monitor->outputs[0] = output;
    XRRSetMonitor(display, root, monitor);
    XRRFreeMonitors(monitor);
    return 1;
}

/* Whether each monitor is set now. */
static int placed[kMonitors];

/* The server refuses to set a monitor over one of the same name: every monitor set goes first,
 * which also frees the output for the new primary. The server is held meanwhile, as xrandr holds
 * it, so that clients see the new monitors at once and never a screen with none. */
static int Apply(Display* display, Window root, RROutput output, char* geometries[], int count) {
    char name[32];
    XGrabServer(display);
    for (int i = 0; i < kMonitors; ++i) {
        if (!placed[i])
            continue;
        snprintf(name, sizeof name, "MONITOR-%d", i + 1);
        XRRDeleteMonitor(display, root, XInternAtom(display, name, False));
        placed[i] = 0;
    }
    int primary = 1;
    for (int i = 0; i < count; ++i) {
        if (strcmp(geometries[i], "-") == 0)
            continue;
        if (!Place(display, root, output, i, geometries[i], primary))
            return 0;
        placed[i] = 1;
        primary = 0;
    }
    XUngrabServer(display);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
    return 1;
}

int main(int argc, char* argv[]) {
    if (argc < 2 || argc - 1 > kMonitors) {
        fprintf(stderr, "usage: %s WIDTHxHEIGHT+X+Y...\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    if (!resources || resources->noutput < 1) {
        fprintf(stderr, "the screen has no output\n");
        return 1;
    }
    const RROutput output = resources->outputs[0];
    XRRFreeScreenResources(resources);
    if (!Apply(display, root, output, argv + 1, argc - 1))
        return 2;
    char line[512];
    while (fgets(line, sizeof line, stdin)) {
        char* geometries[kMonitors];
        int count = 0;
        for (char* word = strtok(line, " \t\n"); word && count < kMonitors;
             word = strtok(NULL, " \t\n"))
            geometries[count++] = word;
        if (count && !Apply(display, root, output, geometries, count))
            return 2;
    }
    return 0;
}
