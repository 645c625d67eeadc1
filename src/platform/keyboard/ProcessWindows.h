#pragma once

#include <QString>
#include <QtGlobal>

// The top-level windows that another program shows, found by its process id
// (_NET_WM_PID on X11).
namespace ProcessWindows {

// Gives every top-level window of process pid the title, where it does not
// carry it already. Answers how many windows of that process there are (0
// while it has opened none), or -1 when there is no display to look at.
int setTitle(qint64 pid, const QString& title);

}  // namespace ProcessWindows
