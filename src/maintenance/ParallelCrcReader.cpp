#include "maintenance/ParallelCrcReader.h"

#include <sched.h>

#include <algorithm>

#include "maintenance/cBinaryFileStream.h"
#include "maintenance/cCRC32.h"
#include "platform/RuntimeError.h"
#include "platform/files/HeldFolder.h"

namespace {

// An idle worker is woken once this many files wait, not for every file: the
// walk finds small files faster than a wake-up costs, and a woken worker
// takes every file waiting before it sleeps again.
constexpr std::size_t kWakeAfter = 16;

}  // namespace

ParallelCrcReader::ParallelCrcReader(int workers) : workerCount_(std::max(1, workers)) {}

ParallelCrcReader::~ParallelCrcReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        todo_.clear();
    }
    queued_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

int ParallelCrcReader::defaultWorkerCount() {
    // The cores this process may run on (a container or taskset may allow
    // fewer than the machine has).
    cpu_set_t allowed;
    const int cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                          ? CPU_COUNT(&allowed)
                          : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 2, 4);
}

void ParallelCrcReader::add(const QString& sFile, std::shared_ptr<const HeldFolder> folder,
                            const QString& name) {
    if (workers_.empty()) start();
    bool wake;
    {
        std::lock_guard lock(mutex_);
        Job& job = jobs_.emplace_back();
        job.sFile = sFile;
        job.folder = std::move(folder);
        job.name = name;
        todo_.push_back(&job);
        wake = idleWorkers_ > 0 && todo_.size() >= kWakeAfter;
    }
    if (wake) queued_.notify_one();
}

std::int32_t ParallelCrcReader::takeNext() {
    std::unique_lock lock(mutex_);
    if (!jobs_.front().done) {
        // Files below the wake-up count are still waiting for a worker.
        if (idleWorkers_ > 0 && !todo_.empty()) queued_.notify_all();
        finished_.wait(lock, [this] { return jobs_.front().done; });
    }
    const Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    if (job.failure) std::rethrow_exception(job.failure);
    return job.crc;
}

void ParallelCrcReader::start() {
    workers_.reserve(static_cast<std::size_t>(workerCount_));
    for (int i = 0; i < workerCount_; ++i) workers_.emplace_back([this] { work(); });
}

void ParallelCrcReader::work() {
    // One stream and one calculator per worker, reused for every file it reads.
    cBinaryFileStream stream;
    cCRC32 crc32;
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idleWorkers_;
        queued_.wait(lock, [this] { return stopping_ || !todo_.empty(); });
        --idleWorkers_;
        if (stopping_) return;
        Job* job = todo_.front();
        todo_.pop_front();
        lock.unlock();

        std::int32_t crc = 0;
        std::exception_ptr failure;
        try {
            stream.fileAt(job->sFile, *job->folder, job->name);
            crc = crc32.GetFileCrc32(stream);
        } catch (const RuntimeError&) {
            crc = 0;  // an unreadable file is catalogued with CRC 0
        } catch (...) {
            failure = std::current_exception();
        }
        stream.Dispose();

        lock.lock();
        job->crc = crc;
        job->failure = failure;
        job->done = true;
        finished_.notify_all();
    }
}
