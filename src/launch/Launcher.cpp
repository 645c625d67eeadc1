#include "launch/Launcher.h"

#include <functional>

#include "launch/CartridgeCopy.h"
#include "launch/LaunchBatch.h"
#include "platform/LineBreaks.h"
#include "platform/RuntimeError.h"
#include "platform/files/Drives.h"
#include "platform/processes/Shell.h"
#include "platform/processes/StartLock.h"
#include "rules/MissingFile.h"
#include "store/Catalogue.h"
#include "support/BatchFile.h"

namespace Launcher {
namespace {

constexpr int NoCurrentRecord = 3021;
constexpr int InvalidUseOfNull = 94;

QString requiredText(const QVariant& value) {
    if (value.isNull()) throw RuntimeError(InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    return value.toString();
}

QString cannotBeStarted(const QString& name) {
    return QStringLiteral("The entry \"%1\" cannot be started.").arg(LineBreaks::shown(name));
}

// The batch lines' own check, with the entry named in front of its message.
void refuseForEntry(const QString& name, const std::function<void()>& check) {
    try {
        check();
    } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(), cannotBeStarted(name) + QLatin1Char(' ') + e.description());
    }
}

// Said after the first paragraph, which tells what went wrong.
QString notStarted(const QString& failure) {
    const QString sentence = QStringLiteral(" The emulator was not started.");
    const qsizetype end = failure.indexOf(QStringLiteral("\n\n"));
    return end < 0 ? failure + sentence : failure.left(end) + sentence + failure.mid(end);
}

// The file the batch file hands to the emulator.
QString openedFile(EmulatorRegistry::LaunchShape shape, const QString& fileName1, const QString& name) {
    return shape == EmulatorRegistry::LaunchShape::General ? LaunchBatch::launchFile(fileName1, name)
                                                           : fileName1;
}

// Why the file the launch opens cannot be opened; empty when it can. A path
// made from the Name is one the user may never have had: that is said
// rather than that the file may have moved.
QString openingProblem(const QString& opened, bool fromName, const QString& fileName1, const QString& name) {
    if (!fromName) return MissingFile::message(opened);
    const QString problem = MissingFile::problem(opened);
    if (problem.isEmpty()) return {};
    const QString fileName1Missing = MissingFile::problem(fileName1);
    return QStringLiteral(
               "%1\n\nThat path is made from the entry's Name \"%2\": its file name %3 holds another "
               "name. %4")
        .arg(problem, LineBreaks::shown(name), fileName1,
             fileName1Missing.isEmpty()
                 ? QStringLiteral("Check the Name and try again.")
                 : QStringLiteral(
                       "That file cannot be found either: it may have been moved, renamed or deleted."));
}

}  // namespace

std::optional<Started> launch(qint32 programCode, const EmulatorRegistry::PanelState& panel,
                              const QString& winVersion) {
    QString atariFolder;
    std::optional<ProgramRecord> row;
    {
        Catalogue catalogue;
        const std::optional<ConfigRecord> config = catalogue.config();
        if (!config) throw RuntimeError(NoCurrentRecord, QStringLiteral("No current record."));
        atariFolder = LaunchBatch::atariFolder(requiredText(config->atariDir));
        row = catalogue.programByCode(programCode);
    }
    if (!row) return std::nullopt;

    const EmulatorRegistry::Launch launch = EmulatorRegistry::launchWrites(*row, panel);
    Started started{requiredText(row->name), requiredText(row->fileName1), launch.run};
    const QStringList lines =
        LaunchBatch::lines(launch.shape, atariFolder, started.fileName1, started.name, winVersion);
    const BatchValues values =
        LaunchBatch::values(launch.shape, atariFolder, started.fileName1, started.name);
    refuseForEntry(started.name, [&] {
        RefuseLineBreaks(LaunchBatch::BatchPath, lines);
        RefuseBatchValues(LaunchBatch::BatchPath, values);
    });
    const QString named = openedFile(launch.shape, started.fileName1, started.name);
    const QString opened = ShellCommand::absoluteWindowsPath(named, Drives::currentDirectory());
    const bool fromName = named != started.fileName1;
    if (const QString problem = openingProblem(opened, fromName, started.fileName1, started.name);
        !problem.isEmpty())
        throw NotStarted(problem);

    // The emulator reads its settings when it starts: all of them go first.
    // A copy of the program launching another entry at the same moment
    // writes its values and starts its emulator before or after this one.
    StartLock lock;
    if (launch.shape == EmulatorRegistry::LaunchShape::Cartridge5200)
        if (const QString refusal = CartridgeCopy::place(atariFolder, opened); !refusal.isEmpty())
            throw NotStarted(refusal);
    try {
        EmulatorRegistry::apply(launch.writes);
        RunBatchFile(LaunchBatch::WritePath, lines, values, WindowStyle::MinimizedNoFocus,
                     LaunchBatch::BatchPath);
    } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(), notStarted(e.description()));
    }
    return started;
}

QString saveRefusal(qint32 programCode, const QString& name) {
    Catalogue catalogue;
    const std::optional<ProgramRecord> row = catalogue.programByCode(programCode);
    if (!row || row->fileName1.isNull()) return {};
    const std::optional<ConfigRecord> config = catalogue.config();
    // Without an Atari folder the launch fails on its own, as it says.
    const QString atariFolder = config && !config->atariDir.isNull()
                                    ? LaunchBatch::atariFolder(config->atariDir.toString())
                                    : QString();
    const QString fileName1 = row->fileName1.toString();
    const QString problem = LineValue::problem(
        LaunchBatch::values(EmulatorRegistry::launchShape(fileName1), atariFolder, fileName1, name));
    if (problem.isEmpty()) return {};
    return QStringLiteral("%1 Nothing was saved and nothing was started. %2")
        .arg(cannotBeStarted(row->name.toString()), problem);
}

}  // namespace Launcher
