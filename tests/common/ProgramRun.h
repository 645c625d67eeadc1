#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "common/TempMachine.h"

// Running one of our command-line programs to its end, and reading what it
// logged.
namespace ProgramRun {

// The program's exit code, or -1 when it did not end normally within a minute.
inline int exitCodeOf(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory = QString(),
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The lines of orvalle-cmd.log in a settings folder, without time and
// process id.
inline QStringList cmdLog(const QString& configDir) {
    QStringList lines;
    const QString text =
        QString::fromUtf8(TempMachine::readFile(configDir + QStringLiteral("/orvalle-cmd.log")));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.append(line.section(QLatin1Char(' '), 2));
    return lines;
}

}  // namespace ProgramRun
