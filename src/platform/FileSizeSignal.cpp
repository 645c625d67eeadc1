/*
 * Routes SIGXFSZ through QuietSignal::take, so oversized writes fail instead.
 */
#include "platform/FileSizeSignal.h"

#include "platform/QuietSignal.h"

namespace FileSizeSignal {

void takeOver() { QuietSignal::take(SIGXFSZ); }

}  // namespace FileSizeSignal
