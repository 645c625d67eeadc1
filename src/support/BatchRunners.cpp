#include "support/BatchRunners.h"

#include <QFile>
#include <QHash>
#include <functional>
#include <optional>

#include "platform/RuntimeError.h"
#include "platform/files/FileSystem.h"
#include "platform/processes/Shell.h"
#include "platform/processes/StartLock.h"
#include "platform/ui/Ui.h"
#include "support/BatchFile.h"
#include "support/FILES.h"
#include "support/StringFuncs.h"

namespace {

// The interpreters we started, by the host path of their batch file. While
// one runs, its batch file counts as in use, as on the platform, where the
// interpreter holds it open: deleting or rewriting it earlier could take the
// file away before the interpreter has read it.
QHash<QString, qint64>& startedBatches() {
    static QHash<QString, qint64> batches;
    return batches;
}

QString hostKey(const QString& path) {
    try {
        return FileSystem::hostPath(path);
    } catch (const RuntimeError&) {
        return path;
    }
}

bool batchInUse(const QString& path) {
    QHash<QString, qint64>& started = startedBatches();
    const auto it = started.find(hostKey(path));
    if (it == started.end()) return false;
    if (ShellCommand::isRunning(it.value())) return true;
    started.erase(it);
    return false;
}

void forgetBatch(const QString& path) { startedBatches().remove(hostKey(path)); }

// Between starts only: another copy's batch file of this name, written and
// not yet started, stays. One that is gone already is as good as removed.
void removeBatchFile(const QString& path) {
    StartLock lock;
    try {
        FileSystem::Kill(path);
    } catch (const RuntimeError& e) {
        if (e.number() != ErrorNumber::FileNotFound) throw;
    }
}

void raiseIfInUse(const QString& path) {
    if (batchInUse(path))
        throw RuntimeError(ErrorNumber::PermissionDenied, QStringLiteral("Permission denied"));
}

void runBatch(const QString& path, const QStringList& lines, const BatchValues& values, int windowStyle) {
    startedBatches().insert(hostKey(path), RunBatchFile(path, lines, values, windowStyle));
}

// Performs a step until it succeeds, waiting a second after each failure;
// gives up after BatchRunnerTries tries and hands back the last failure. An
// interpreter that did not run its batch file is not tried again: one that
// does not read within its wait would hold the window for each try.
std::optional<RuntimeError> retryEverySecond(const std::function<void()>& step) {
    for (int tries = 1;; ++tries) {
        try {
            step();
            return std::nullopt;
        } catch (const BatchNotRun&) {
            throw;
        } catch (const RuntimeError& e) {
            if (tries >= BatchRunnerTries) return e;
        }
        Pause(1);
    }
}

void raiseIfGivenUp(const std::optional<RuntimeError>& failure, const QString& sCommand) {
    if (failure)
        throw RuntimeError(failure->number(),
                           QStringLiteral("Could not run \"%1\": %2").arg(sCommand, failure->description()));
}

// Each text line carries a line end of its own before the writer's, so it is
// followed by an empty line.
QStringList linesWithBlankAfterEach(const QStringList& texts) {
    QStringList lines;
    for (const QString& text : texts) lines << text << QString();
    return lines;
}

}  // namespace

QStringList RunDosBatchLines(const QString& sCommand) {
    return linesWithBlankAfterEach({sCommand, QString(), QStringLiteral("cls"), QStringLiteral("exit")});
}

QStringList DeleteBatchLines(const QString& sFile) {
    return linesWithBlankAfterEach(
        {QStringLiteral("del \"") + sFile + QLatin1Char('"'), QString(), QStringLiteral("exit"), QString()});
}

void RunDos(const QString& sCommand, const BatchValues& values) {
    const QStringList lines = RunDosBatchLines(sCommand);
    // Refused at once: no retry makes such a command line fit.
    RefuseLineBreaks(RunDosBatch, lines);
    RefuseBatchValues(RunDosBatch, values);
    // A call made while another one waits leaves the other's batch file
    // alone until its interpreter is done with it.
    raiseIfGivenUp(retryEverySecond([&] {
                       raiseIfInUse(RunDosBatch);
                       runBatch(RunDosBatch, lines, values, WindowStyle::Hide);
                   }),
                   sCommand);
    Ui::doEvents();
    Pause(1);
    // A batch file that is gone already (a call made meanwhile removed it) is
    // as good as deleted. One that stays in use is left behind: the command
    // has been started and the next call overwrites the file.
    retryEverySecond([] {
        raiseIfInUse(RunDosBatch);
        removeBatchFile(RunDosBatch);
    });
    forgetBatch(RunDosBatch);
}

void DeleteFileViaBatch(const QString& sFile) {
    const QStringList lines = DeleteBatchLines(sFile);
    RefuseLineBreaks(DeleteBatch, lines);
    // A double quote would end the quotes around the path early and name
    // another file.
    const BatchValues values{{QStringLiteral("The file to delete"), sFile}};
    RefuseBatchValues(DeleteBatch, values);
    // An earlier call's interpreter gets to read its file first (as in RunDos).
    for (int tries = 0; tries < 10 * BatchRunnerTries && batchInUse(DeleteBatch); ++tries) Pause(0.1f);
    Ui::doEvents();
    runBatch(DeleteBatch, lines, values, WindowStyle::MinimizedFocus);
    Pause(0.1f);
    Ui::doEvents();
    DeleteMatchingFiles(DeleteBatch);
    forgetBatch(DeleteBatch);
}

DeleteRetry DeleteRetryFor(int errorNumber, int failuresInARow) {
    if (failuresInARow >= BatchRunnerTries) return DeleteRetry::Report;
    switch (errorNumber) {
        case ErrorNumber::FileNotFound:
        case ErrorNumber::PermissionDenied:
            return DeleteRetry::WaitAndRetry;
        case ErrorNumber::PathFileAccessError:
            return DeleteRetry::ClearAttributesAndRetry;
        default:
            return DeleteRetry::Report;
    }
}

void DeleteMatchingFiles(const QString& sPattern) {
    const QString folder = GetFolderPath(sPattern);
    QString current;
    int failures = 0;
    // Performs a step, again after each failure the error number allows;
    // false when the procedure is to end.
    const auto perform = [&](const std::function<void()>& step) {
        for (;;) {
            try {
                step();
                failures = 0;
                return true;
            } catch (const RuntimeError& e) {
                const DeleteRetry retry = DeleteRetryFor(e.number(), ++failures);
                if (retry == DeleteRetry::WaitAndRetry) {
                    Pause(5);
                    continue;
                }
                if (retry == DeleteRetry::ClearAttributesAndRetry && !current.isEmpty()) {
                    FileSystem::SetAttr(folder + current, FileSystem::Normal);
                    continue;
                }
                Ui::msgBox(QStringLiteral("Please report Error: [") + e.description() + QLatin1Char(']'),
                           Ui::OkCancel + Ui::Critical, QStringLiteral("Warning"));
                return false;
            }
        }
    };

    QStringList names;
    if (!perform([&] { names = FileSystem::Dir(sPattern, FileSystem::Normal); })) return;
    for (const QString& name : names) {
        current = name;
        if (!perform([&] {
                raiseIfInUse(folder + name);
                StartLock lock;  // between starts only, as in removeBatchFile
                FileSystem::Kill(folder + name);
            }))
            return;
    }
}
