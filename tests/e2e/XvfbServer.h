#pragma once

#include <sys/types.h>

#include <QByteArray>

// A private X server for one test program: Xvfb on a display number it picks
// itself (-displayfd), ended with the object or when the test program dies.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    static bool available();  // Xvfb is on the PATH

    // Starts the server and waits (at most timeoutMs) until it accepts clients.
    bool start(int timeoutMs = 15000);

    QByteArray display() const { return display_; }  // ":N"

private:
    pid_t pid_ = -1;
    QByteArray display_;
};
