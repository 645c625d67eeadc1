#pragma once

#include <QString>
#include <optional>

#include "launch/EmulatorRegistry.h"
#include "platform/RuntimeError.h"

// The launch of one catalogue entry: the emulator's registry values, the
// batch file C:\AtariRun.bat and its start, minimised without focus and
// without waiting.
namespace Launcher {

// The entry cannot be started for a reason of the user's files, said in a
// plain message and not as a run-time error: the file to open is not there
// or is no file (a folder, a FIFO ...), or run5200.bin cannot be made.
// Nothing was started, and no registry value or batch line was written.
class NotStarted : public RuntimeError {
public:
    explicit NotStarted(const QString& description) : RuntimeError(ErrorNumber::FileNotFound, description) {}
};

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
// double quote (52, naming the entry and showing the value) writes nothing,
// and so does a file to open that is not there or is no plain file
// (NotStarted): the listing, the 5200 cartridge to copy, or the file a
// general launch opens; when that is the Name-based path, the message says
// so. A 5200 launch first puts the cartridge's copy run5200.bin in place
// (CartridgeCopy); when it cannot, NotStarted says why, before any registry
// value is written.
// A registry value that cannot be saved (the message names the registry file
// and why) raises before the batch file is written; a batch file that cannot
// be written (a full drive: the message names the batch file, the drive and
// its folder) raises after the registry values are written and before any
// start, and is left as it was; an interpreter that did not read the batch
// file (BatchNotRun's message) raises too. Each ends "The emulator was not
// started." The registry writes, the batch file and its start are one step
// for the settings folder (StartLock): a launch in another copy of the
// program comes before or after it, with its own values.
std::optional<Started> launch(qint32 programCode, const EmulatorRegistry::PanelState& panel,
                              const QString& winVersion);

// Why "Save settings and run this program" must store nothing for this entry
// with the new Name: a value the launch after it would put into the batch
// lines (FileName1, AtariDir, the new Name) holds a line break or a double
// quote. The message names the entry; empty when the save may go on.
QString saveRefusal(qint32 programCode, const QString& name);

}  // namespace Launcher
