/* A finger on a touch panel, through the socket of Xorg's inputtest input driver (a device of
 * DeviceType "Touch"): usage touch_panel SOCKET WIDTH HEIGHT, with the screen's size in pixels.
 * Reads lines "begin|update|end ID X Y" from standard input, X and Y in screen pixels, sends each
 * touch and answers "ok" once the server has taken it. The driver takes one client: this stays
 * connected until its input ends. */
#include <X11/extensions/XI2.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xorg/xf86-input-inputtest-protocol.h>

static int Send(int fd, const void* data, size_t length) {
    const char* at = data;
    while (length > 0) {
        ssize_t sent = write(fd, at, length);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return -1;
        at += sent;
        length -= (size_t)sent;
    }
    return 0;
}

static int Receive(int fd, void* data, size_t length) {
    char* at = data;
    while (length > 0) {
        ssize_t got = read(fd, at, length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return -1;
        at += got;
        length -= (size_t)got;
    }
    return 0;
}

/* The driver's valuators span 0..65535 over the screen; Qt reads the fraction too, so the point
 * aimed at lies a little inside the pixel. */
static double Valuator(int pixel, int pixels) {
    return (pixel + 0.2) * 65536.0 / pixels;
}

int main(int argc, char* argv[]) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s SOCKET WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const int width = atoi(argv[2]), height = atoi(argv[3]);
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    if (strlen(argv[1]) >= sizeof address.sun_path) {
        fprintf(stderr, "socket path too long\n");
        return 2;
    }
    strcpy(address.sun_path, argv[1]);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, (struct sockaddr*)&address, sizeof address) != 0) {
        perror("connect");
        return 1;
    }
    xf86ITEventClientVersion version = {
        .header = {sizeof version, XF86IT_EVENT_CLIENT_VERSION},
        .major = XF86IT_PROTOCOL_VERSION_MAJOR,
        .minor = XF86IT_PROTOCOL_VERSION_MINOR,
    };
    xf86ITResponseServerVersion server;
    if (Send(fd, &version, sizeof version) != 0 || Receive(fd, &server, sizeof server) != 0 ||
        server.header.type != XF86IT_RESPONSE_SERVER_VERSION) {
        fprintf(stderr, "the driver did not answer\n");
        return 1;
    }

    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        char kind[16];
        unsigned id;
        int x, y;
        if (sscanf(line, "%15s %u %d %d", kind, &id, &x, &y) != 4) {
            fprintf(stderr, "not KIND ID X Y: %s", line);
            return 2;
        }
        xf86ITEventTouch touch;
        memset(&touch, 0, sizeof touch);
        touch.header.length = sizeof touch;
        touch.header.type = XF86IT_EVENT_TOUCH;
        touch.touchid = id;
        if (strcmp(kind, "begin") == 0)
            touch.touch_type = XI_TouchBegin;
        else if (strcmp(kind, "update") == 0)
            touch.touch_type = XI_TouchUpdate;
        else if (strcmp(kind, "end") == 0)
            touch.touch_type = XI_TouchEnd;
        else {
            fprintf(stderr, "not begin, update or end: %s\n", kind);
            return 2;
        }
        touch.valuators.mask[0] = 0x3; /* axes 0 and 1: the position */
        touch.valuators.valuators[0] = Valuator(x, width);
        touch.valuators.valuators[1] = Valuator(y, height);
        xf86ITEventWaitForSync sync = {.header = {sizeof sync, XF86IT_EVENT_WAIT_FOR_SYNC}};
        xf86ITResponseSyncFinished done;
        if (Send(fd, &touch, sizeof touch) != 0 || Send(fd, &sync, sizeof sync) != 0 ||
            Receive(fd, &done, sizeof done) != 0 ||
            done.header.type != XF86IT_RESPONSE_SYNC_FINISHED) {
            fprintf(stderr, "the driver went away\n");
            return 1;
        }
        printf("ok\n");
        fflush(stdout);
    }
    return 0;
}
