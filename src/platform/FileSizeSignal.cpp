#include "platform/FileSizeSignal.h"

#include <csignal>

namespace FileSizeSignal {

void takeOver() {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace FileSizeSignal
