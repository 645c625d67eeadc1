#include "launch/Launcher.h"

#include "launch/LaunchBatch.h"
#include "platform/LineBreaks.h"
#include "platform/RuntimeError.h"
#include "platform/Shell.h"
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

void writeBatch(const QStringList& lines) {
    try {
        WriteBatchFile(LaunchBatch::WritePath, lines);
    } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(),
                           QStringLiteral("%1 cannot be written (%2). The emulator was not started.")
                               .arg(LaunchBatch::BatchPath, e.description()));
    }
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
    try {
        RefuseLineBreaks(LaunchBatch::BatchPath, lines);
    } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(), QStringLiteral("The entry \"%1\" cannot be started. %2")
                                           .arg(LineBreaks::shown(started.name), e.description()));
    }

    // The emulator reads its settings when it starts: all of them go first.
    EmulatorRegistry::apply(launch.writes);
    writeBatch(lines);
    Shell(LaunchBatch::BatchPath, WindowStyle::MinimizedNoFocus);
    return started;
}

}  // namespace Launcher
