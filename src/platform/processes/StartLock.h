#pragma once

#include <QString>

// One start at a time for the settings folder. A launch writes the
// emulator's registry values, writes C:\AtariRun.bat and starts it; a tool
// writes C:\runme.bat and starts it. Two copies of the program on one
// settings folder doing this at once would mix their registry values and
// rewrite each other's batch files before the interpreter has read them.
// So these steps, up to the interpreter's word, hold this lock: an flock on
// start.lock in the settings folder.
//
// Taken again while this process holds it, it only counts (a launch holds it
// across its registry writes and the Shell inside, which takes it too). The
// file is opened close-on-exec, so no program started meanwhile keeps it.
// While another copy holds it, the constructor waits, letting the window
// repaint, for at most maxWaitMilliseconds (30 seconds; tests shorten it): a
// start takes seconds, so a lock held far longer is reported rather than
// waited for.
class StartLock {
public:
    static int maxWaitMilliseconds();
    static void setMaxWaitMilliseconds(int milliseconds);

    // RuntimeError 70 when another copy holds the lock beyond the bound, or
    // when the lock file cannot be opened or made; the message names it.
    StartLock();
    ~StartLock();
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

    // The host path of the lock file in the settings folder.
    static QString filePath();
};
