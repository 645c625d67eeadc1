#pragma once

#include <QString>
#include <QStringList>

// Runs atari800 as a child and waits for it: its output goes where ours
// goes, the signals that would end us (TERM, INT, HUP) go on to it, followed
// by KILL when it is still there two seconds later, and it ends with us, also
// when we are killed outright. While it runs, its windows get the given title, taken up again
// whenever atari800 sets its own.
namespace Atari800Process {

struct Outcome {
    bool started = false;
    QString error;  // why it could not be started
    bool crashed = false;
    int exitCode = 0;
};

Outcome run(const QStringList& argv, const QString& windowTitle);

}  // namespace Atari800Process
