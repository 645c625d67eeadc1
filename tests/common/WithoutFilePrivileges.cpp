/*
 * Gives up the capabilities that let root pass over file modes on a short-lived thread, runs the
 * caller's work there and reports whether giving them up worked.
 */
#include "common/WithoutFilePrivileges.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

bool runWithoutFilePrivileges(const std::function<void()>& work) {
    bool dropped = false;
    // Capabilities belong to a thread: this one gives them up for good and ends.
    std::thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (syscall(SYS_capget, &header, data) != 0) return;
        // Clearing the permitted and inheritable sets as well as the effective one stops this
        // thread from taking the capabilities back.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
            data[CAP_TO_INDEX(cap)].permitted &= ~CAP_TO_MASK(cap);
            data[CAP_TO_INDEX(cap)].inheritable &= ~CAP_TO_MASK(cap);
        }
        if (syscall(SYS_capset, &header, data) != 0) return;
        dropped = true;
        work();
    }).join();
    // Because of the join, dropped can be read here; it stays false if either syscall failed, and
    // then work never ran.
    return dropped;
}
