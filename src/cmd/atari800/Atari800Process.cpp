/*
 * Starts atari800 with our output and input forwarded, then runs the Qt event loop until the child
 * finishes, so a timer can keep retitling its windows in the meantime. The child's finished signal
 * ends the loop; the outcome is read only after waitForFinished.
 */
#include "cmd/atari800/Atari800Process.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include "cmd/ChildSignals.h"
#include "platform/keyboard/ProcessWindows.h"

namespace Atari800Process {
namespace {

// Looked at often until atari800 has opened its window, then now and then.
constexpr int LookingInterval = 50, WatchingInterval = 500;

}  // namespace

Outcome run(const QStringList& argv, const QString& windowTitle) {
    Outcome outcome;
    QProcess child;
    child.setProgram(argv.first());
    child.setArguments(argv.mid(1));
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setInputChannelMode(QProcess::ForwardedInputChannel);

    ChildSignals::catchEndings();
    if (!ChildSignals::start(child)) {
        outcome.error = child.errorString();
        return outcome;
    }
    outcome.started = true;

    QTimer titles;
    // setTitle's answer steers the timer: negative stops it, positive slows it to the watching
    // interval, and zero keeps it looking fast.
    QObject::connect(&titles, &QTimer::timeout, [&] {
        const int windows = ProcessWindows::setTitle(child.processId(), windowTitle);
        if (windows < 0)
            titles.stop();  // no display
        else if (windows > 0)
            titles.setInterval(WatchingInterval);
    });
    titles.start(LookingInterval);
    QObject::connect(&child, &QProcess::finished, QCoreApplication::instance(), [] {
        ChildSignals::ended();
        QCoreApplication::quit();
    });
    // exec is entered only while the child runs, because quit comes only from its finished signal.
    if (child.state() != QProcess::NotRunning) QCoreApplication::exec();
    titles.stop();
    // Waits with no limit, so the exit status and code are final even when the loop was never
    // entered.
    child.waitForFinished(-1);
    ChildSignals::ended();
    outcome.crashed = child.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = child.exitCode();
    return outcome;
}

}  // namespace Atari800Process
