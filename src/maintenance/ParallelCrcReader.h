#pragma once

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class HeldFolder;

// Reads files for their CRC-32 on a few worker threads, several files at
// once, and hands the CRCs back in the order the files were queued. Each
// worker reads through a cBinaryFileStream and a cCRC32 of its own, so a CRC
// is exactly what the two give on one thread: 0 when the file cannot be
// opened or read. No file is held in memory; each worker reuses one buffer.
//
// One thread queues and takes; the workers start with the first file queued
// and stop when the reader is destroyed (files not yet read are dropped).
class ParallelCrcReader {
public:
    explicit ParallelCrcReader(int workers = defaultWorkerCount());
    ~ParallelCrcReader();
    ParallelCrcReader(const ParallelCrcReader&) = delete;
    ParallelCrcReader& operator=(const ParallelCrcReader&) = delete;

    // A few more workers than cores would only contend for them; a couple
    // even on one core keep a read going while the other hashes.
    static int defaultWorkerCount();

    // Queues a file by its Windows path (the stream's path) and its name in
    // the folder that holds it, which stays held until the file is read.
    void add(const QString& sFile, std::shared_ptr<const HeldFolder> folder, const QString& name);
    // Files queued and not yet taken.
    std::size_t pending() const { return jobs_.size(); }
    // Waits for the earliest queued file not yet taken and returns its CRC.
    // A failure other than the stream's own errors (out of memory) is raised
    // here, where one thread would have met it. Only while pending() > 0.
    std::int32_t takeNext();

private:
    struct Job {
        QString sFile;
        std::shared_ptr<const HeldFolder> folder;
        QString name;
        std::int32_t crc = 0;
        std::exception_ptr failure;
        bool done = false;
    };

    void start();
    void work();

    const int workerCount_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable finished_;
    std::deque<Job> jobs_;   // every file not yet taken, in order; elements never move
    std::deque<Job*> todo_;  // the ones no worker has started
    int idleWorkers_ = 0;    // waiting for files
    bool stopping_ = false;
};
