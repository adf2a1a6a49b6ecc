/* Splits the X screen into RandR monitors, one per WIDTHxHEIGHT+X+Y argument, the first primary
 * and holding the screen's real output, the way a laptop and a projector beside it show up.
 * The server drops monitors made this way when their client disconnects, so this stays connected
 * until it is ended. Prints "ready" once the server has them. */
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc < 2) {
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
    for (int i = 1; i < argc; ++i) {
        unsigned width, height;
        int x, y;
        char name[32];
        if (sscanf(argv[i], "%ux%u+%d+%d", &width, &height, &x, &y) != 4) {
            fprintf(stderr, "not WIDTHxHEIGHT+X+Y: %s\n", argv[i]);
            return 2;
        }
        snprintf(name, sizeof name, "MONITOR-%d", i);
        XRRMonitorInfo* monitor = XRRAllocateMonitor(display, i == 1 ? 1 : 0);
        monitor->name = XInternAtom(display, name, False);
        monitor->primary = i == 1;
        monitor->x = x;
        monitor->y = y;
        monitor->width = (int)width;
        monitor->height = (int)height;
        /* 96 dots per inch: the scale comes from the test's QT_SCREEN_SCALE_FACTORS alone. */
        monitor->mwidth = (int)(width * 254 / 960);
        monitor->mheight = (int)(height * 254 / 960);
        if (i == 1)
            monitor->outputs[0] = resources->outputs[0];
        XRRSetMonitor(display, root, monitor);
        XRRFreeMonitors(monitor);
    }
    XRRFreeScreenResources(resources);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
    pause();
    return 0;
}
