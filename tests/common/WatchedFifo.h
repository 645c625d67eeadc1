#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A FIFO at a name, as another program may leave one. Opening it to read
// waits for a writer: should the code under test do so, a writer comes
// after a few seconds and goes at once, so that the test ends and fails on
// waitedOn() instead of hanging.
class WatchedFifo {
public:
    explicit WatchedFifo(const QString& hostPath, std::chrono::seconds patience = std::chrono::seconds(10))
        : path_(QFile::encodeName(hostPath)) {
        made_ = ::mkfifo(path_.constData(), 0644) == 0;
        if (made_) watch_ = std::thread([this, patience] { watch(patience); });
    }
    ~WatchedFifo() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        if (watch_.joinable()) watch_.join();
    }
    WatchedFifo(const WatchedFifo&) = delete;
    WatchedFifo& operator=(const WatchedFifo&) = delete;

    bool made() const { return made_; }
    // True when a reader was found waiting on it.
    bool waitedOn() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return waitedOn_;
    }

private:
    void watch(std::chrono::seconds patience) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (ended_.wait_for(lock, patience, [this] { return done_; })) return;
        // Without a reader a writer's open fails at once (ENXIO); with one, it
        // lets the reader go on, to the end of the stream.
        const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            waitedOn_ = true;
            ::close(fd);
        }
    }

    QByteArray path_;
    bool made_ = false;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool waitedOn_ = false;
    std::thread watch_;
};
