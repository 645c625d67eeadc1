#pragma once

#include <QString>
#include <optional>

#include "launch/EmulatorRegistry.h"

// The launch of one catalogue entry: the emulator's registry values, the
// batch file C:\AtariRun.bat and its start, minimised without focus and
// without waiting.
namespace Launcher {

struct Started {
    QString name;                                    // Programs.Name
    QString fileName1;                               // Programs.FileName1
    std::optional<EmulatorRegistry::RunFields> run;  // general shape only
};

// Launches the entry with this ProgramCode; nullopt, with nothing written
// or started, when its row is gone. Everything the launch needs is read and
// worked out before the first write, so a row lacking a value (RuntimeError
// 94 and friends), a missing Config row (3021), a batch line holding a line
// break or a value of the row or AtariDir going into a line that holds a
// double quote (52, naming the entry and showing the value) writes nothing.
// A batch file that cannot be written (a full drive: the message names the
// drive and its folder) raises after the registry values are written and
// before any start; the batch file is then left as it was.
std::optional<Started> launch(qint32 programCode, const EmulatorRegistry::PanelState& panel,
                              const QString& winVersion);

// Why "Save settings and run this program" must store nothing for this entry
// with the new Name: a value the launch after it would put into the batch
// lines (FileName1, AtariDir, the new Name) holds a line break or a double
// quote. The message names the entry; empty when the save may go on.
QString saveRefusal(qint32 programCode, const QString& name);

}  // namespace Launcher
