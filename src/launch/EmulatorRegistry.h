#pragma once

#include "store/Records.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// The emulator's settings under HKEY_CURRENT_USER\Software\Atari800WinPLus:
// which values the cartridge choice and a launch write, in which order. The
// lists are computed whole before anything is written, so a row that cannot
// be converted writes nothing at all.
namespace EmulatorRegistry {

inline const QString KeyPath = QStringLiteral("Software\\Atari800WinPLus");

struct Write {
    QString name;
    QVariant value;  // qint32 numbers (REG_DWORD) or QString texts (REG_SZ)
    bool operator==(const Write&) const = default;
};
using Writes = QList<Write>;

// Chosen from the last four characters of FileName1, lower-cased.
enum class LaunchShape { BasicListing, Cartridge5200, General };
LaunchShape launchShape(const QString& fileName1);

// What a launch reads from the settings panel: the selected indexes
// (ListIndex, -1 when none) of cmbArtifact, cmbStretch and cmbResCart.
struct PanelState {
    int artifactIndex = -1;
    int stretchIndex = -1;
    int resCartIndex = -1;
};

// The window's Run fields as a general launch sets them.
struct RunFields {
    bool RunBasic = false;
    qint16 RunMachineType = 0;
    qint16 RunVideo = 0;
    qint16 RunMemory = 0;
    qint16 RunArtifact = 0;
    qint16 RunStretch = 0;
};

struct Launch {
    LaunchShape shape = LaunchShape::General;
    Writes writes;                 // in the order they are to be written
    std::optional<RunFields> run;  // general shape only
};

// The writes of a launch of this Programs row. Raises RuntimeError 94
// "Invalid use of Null" for a missing FileName1 (any shape) or Basic,
// MachineType, Video or Memory (general shape), 13 "Type mismatch" for a
// value that is no number and 6 "Overflow" for one beyond 16 bits. A missing
// drive file counts as empty ("Off"); a MachineType outside 0 to 2 writes no
// memory value.
Launch launchWrites(const ProgramRecord& row, const PanelState& panel);

// fileRomCartridge and fileRomCurrent = the cartridge's path, sysCartType = 0.
Writes cartridgeChoiceWrites(const QString& cartPath);

// Writes each value with SetRegValue under HKEY_CURRENT_USER\KeyPath, in
// order, holding the StartLock. A value that cannot be saved (RegResult)
// raises RuntimeError 75 naming the value, the registry file and the reason;
// the values after it are not written.
void apply(const Writes& writes);

}  // namespace EmulatorRegistry
