#pragma once

// A write past the file-size limit (ulimit -f) ends a process by SIGXFSZ,
// unless the process takes the signal: then the write fails with EFBIG,
// which our writers treat as a full drive, so that it is said and the part
// file removed. Each of our programs calls this first; the signal is taken
// quietly (QuietSignal), so the programs we start get its default back.
namespace FileSizeSignal {

void takeOver();

}  // namespace FileSizeSignal
