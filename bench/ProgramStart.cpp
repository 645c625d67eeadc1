/*
 * Starts the program under test with fork and execle on a given X display and watches that
 * display: a MapNotify for a window named "Orvalle" gives the first time, and a single pixel of
 * that window, sampled until it shows the list's background, gives the second. The constructor
 * opens the connection and subscribes to the root window's events before any run, so each run only
 * has to drain old events. Whenever the fork succeeded, run kills and reaps the child before
 * returning; dropFromOsCache is used between runs to make the next start cold.
 */
#include "ProgramStart.h"

#include <QElapsedTimer>
#include <QFile>

// After Qt: Xlib's macros (Bool, Status, None) clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

extern char** environ;

namespace {

// A point of the list a few pixels in from its left edge, and its background.
constexpr int ListPixelX = 142, ListPixelY = 400;  // within the 800x600 screen
constexpr unsigned long ListBackground = 0xE0E0E0;

// Installed for the whole process; returning 0 lets Xlib carry on, so a request on a window that
// is already gone just fails instead of ending the benchmark.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }  // a window that went away meanwhile

}  // namespace

ProgramStart::ProgramStart(const QByteArray& display, const QByteArray& configDir, const char* executable)
    : display_(display), configDir_(configDir), executable_(executable) {
    XSetErrorHandler(ignoreXErrors);
    dpy_ = XOpenDisplay(display.constData());
    // SubstructureNotify on the root reports the mapping of every top-level window, which is how
    // run finds the program's window without knowing its id.
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
}

ProgramStart::~ProgramStart() { XCloseDisplay(dpy_); }

// Each of the file and its -wal and -shm companions in turn; a missing one is skipped. fdatasync
// comes first because the kernel drops only clean pages, and length 0 means up to the end of the
// file.
void ProgramStart::dropFromOsCache(const QString& hostPath) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const int fd = open(QFile::encodeName(hostPath + suffix).constData(), O_RDONLY);
        if (fd < 0) continue;
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

ProgramStart::Times ProgramStart::run(const QString& hostFolder) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("DISPLAY=" + display_.toStdString());
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("ORVALLE_CONFIG_DIR=" + configDir_.toStdString());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray folder = QFile::encodeName(hostFolder);

    // True discards every queued event, so a MapNotify left over from an earlier run's window
    // cannot be taken for this one.
    XSync(dpy_, True);  // forget the events of earlier runs
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (chdir(folder.constData()) == 0)
            execle(executable_, executable_, static_cast<char*>(nullptr), envp.data());
        _exit(127);
    }
    Times t;
    Window window = 0;
    while (pid > 0 && clock.elapsed() < 10000 && t.drawn < 0) {
        if (!window) {
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            // XPending is checked first because events Xlib has already read from the socket would
            // not wake poll; poll waits up to 50 ms, so the 10 s deadline is still rechecked.
            if (!XPending(dpy_) && poll(&p, 1, 50) <= 0) continue;
            XEvent event;
            XNextEvent(dpy_, &event);
            if (event.type != MapNotify) continue;
            char* name = nullptr;
            if (XFetchName(dpy_, event.xmap.window, &name) && name && QByteArray(name) == "Orvalle") {
                window = event.xmap.window;
                t.mapped = clock.nsecsElapsed() / 1e6;
            }
            if (name) XFree(name);
            continue;
        }
        // Yields null while the window cannot be read yet; the loop then simply samples again.
        if (XImage* image = XGetImage(dpy_, window, ListPixelX, ListPixelY, 1, 1, AllPlanes, ZPixmap)) {
            const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
            XDestroyImage(image);
            if (pixel == ListBackground) t.drawn = clock.nsecsElapsed() / 1e6;
        }
        if (t.drawn < 0) usleep(200);
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return t;
}
