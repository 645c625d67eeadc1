/*
 * Installs a do-nothing handler for the signal, handing back the previous action when asked.
 */
#include "platform/processes/QuietSignal.h"

namespace QuietSignal {

void take(int signal, struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    // Interrupted calls restart where the system allows.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, previous);
}

}  // namespace QuietSignal
