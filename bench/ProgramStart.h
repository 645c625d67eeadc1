#pragma once

#include <QByteArray>
#include <QString>

typedef struct _XDisplay Display;

// Starts the real program as a process on an X server and times it: to its
// main window mapped, and to its list drawn (the list's background shows at
// a point of the list, left of every line's text).
class ProgramStart {
public:
    ProgramStart(const QByteArray& display, const QByteArray& configDir, const char* executable);
    ~ProgramStart();

    struct Times {
        double mapped = -1;  // milliseconds from the start; -1: not within 10 s
        double drawn = -1;
    };
    // Starts it in hostFolder, waits for its window, then ends it.
    Times run(const QString& hostFolder);

    // Drops a file (and its -wal and -shm) from the OS cache.
    static void dropFromOsCache(const QString& hostPath);

private:
    Display* dpy_ = nullptr;
    QByteArray display_, configDir_;
    const char* executable_;
};
