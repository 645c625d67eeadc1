#pragma once

// A write past the file-size limit (ulimit -f) ends a process by SIGXFSZ,
// unless the process takes the signal: then the write fails with EFBIG,
// which our writers treat as a full drive, so that it is said and the part
// file removed. Each of our programs calls this first. The signal is
// caught by a handler that does nothing, not ignored: a caught signal goes
// back to its default in every program we start, an ignored one would not.
namespace FileSizeSignal {

void takeOver();

}  // namespace FileSizeSignal
