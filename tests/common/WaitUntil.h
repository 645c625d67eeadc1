#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

// Runs this process's events until done() holds or timeoutMs have passed;
// returns done(). For widget tests that wait on their own windows.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QApplication::processEvents();
        QThread::msleep(2);
    }
    return done();
}
