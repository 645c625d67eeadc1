/*
 * Takes SIGXFSZ quietly, so oversized writes fail instead of ending us.
 */
#include "platform/processes/FileSizeSignal.h"

#include "platform/processes/QuietSignal.h"

namespace FileSizeSignal {

void takeOver() { QuietSignal::take(SIGXFSZ); }

}  // namespace FileSizeSignal
