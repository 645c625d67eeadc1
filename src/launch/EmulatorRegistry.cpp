/*
 * Turns a catalogue entry and the panel's choices into the emulator's registry values, then writes
 * them. launchShape picks a path from the extension of FileName1. launchWrites builds an ordered
 * list of name and value pairs for that shape, converting the row's fields with rules that raise
 * on Null, on text that is no number, or on overflow. apply writes that list under KeyPath while
 * holding StartLock and stops at the first write that fails.
 */
#include "launch/EmulatorRegistry.h"

#include <cmath>

#include "platform/RuntimeError.h"
#include "platform/processes/StartLock.h"
#include "platform/settings/Registry.h"
#include "support/basRegistry.h"

namespace EmulatorRegistry {
namespace {

constexpr int InvalidUseOfNull = 94;
constexpr int TypeMismatch = 13;

const QString Off = QStringLiteral("Off");

void requireValue(const QVariant& value) {
    // Null fields raise 94 before any conversion, so a missing value is never read as 0.
    if (value.isNull()) throw RuntimeError(InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
}

double numberOf(const QVariant& value) {
    requireValue(value);
    bool ok = false;
    // Text is trimmed and then parsed, and other types convert directly; either failure raises 13.
    const double number =
        value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    if (!ok) throw RuntimeError(TypeMismatch, QStringLiteral("Type mismatch"));
    return number;
}

qint16 toInt16(const QVariant& value) {
    // Halves round to even: 2.5 gives 2, and 32767.5 gives 32768, which raises Overflow.
    const double rounded = std::nearbyint(numberOf(value));
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return static_cast<qint16>(rounded);
}

bool toBool(const QVariant& value) {
    requireValue(value);
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    // "True" or "False" in any case counts directly. Other text must be a number, with nonzero
    // meaning true, so "yes" raises 13.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
        if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return false;
    }
    return numberOf(value) != 0;
}

// Only machine types 0 to 2 have a RAM size value; every other type answers empty.
QString memoryValueName(qint16 machineType) {
    switch (machineType) {
        case 0:
            return QStringLiteral("sysRAMSizeOSA");
        case 1:
            return QStringLiteral("sysRAMSizeOSB");
        case 2:
            return QStringLiteral("sysRAMSizeXLXE");
        default:
            return QString();
    }
}

// Writes the same path to both ROM file values and sets the cart type to 0.
void addCartridgeValues(Writes& writes, const QString& path) {
    writes.append({QStringLiteral("fileRomCartridge"), path});
    writes.append({QStringLiteral("fileRomCurrent"), path});
    writes.append({QStringLiteral("sysCartType"), 0});
}

}  // namespace

LaunchShape launchShape(const QString& fileName1) {
    // Only the last four characters count, in any case: "GAME.BAS" is a listing and "game.bas2" is
    // general.
    const QString ending = fileName1.right(4).toLower();
    if (ending == QLatin1String(".bas") || ending == QLatin1String(".lst")) return LaunchShape::BasicListing;
    if (ending == QLatin1String(".a52")) return LaunchShape::Cartridge5200;
    return LaunchShape::General;
}

Launch launchWrites(const ProgramRecord& row, const PanelState& panel) {
    // FileName1 must not be Null, even for shapes that write nothing.
    requireValue(row.fileName1);
    Launch launch;
    launch.shape = launchShape(row.fileName1.toString());
    Writes& w = launch.writes;
    // A BASIC listing returns with an empty write list and no run fields.
    if (launch.shape == LaunchShape::BasicListing) return launch;
    if (launch.shape == LaunchShape::Cartridge5200) {
        // A 5200 cartridge gets fixed values only; run stays unset and the row's other fields are
        // not read.
        w.append({QStringLiteral("sysDisableBasic"), 1});
        w.append({QStringLiteral("sysMachineType"), 3});
        w.append({QStringLiteral("sysCartType"), 7});
        return launch;
    }

    RunFields run;
    run.RunBasic = toBool(row.basic);
    // A true RunBasic writes 0 to sysDisableBasic and a false one writes 1.
    w.append({QStringLiteral("sysDisableBasic"), run.RunBasic ? 0 : 1});
    run.RunMachineType = toInt16(row.machineType);
    w.append({QStringLiteral("sysMachineType"), int(run.RunMachineType)});

    // A Type above 1 takes drives 1 to 4 from Filename1 to Filename4, writing an empty one as Off,
    // and leaves drives 5 to 8 unwritten. Otherwise all eight drives are set Off.
    if (!row.type.isNull() && numberOf(row.type) > 1) {
        for (int n = 1; n <= 4; ++n) {
            // Compared before any trimming: a field of blanks reaches the registry as "".
            const QString file = row.field(QStringLiteral("Filename%1").arg(n)).toString();
            w.append({QStringLiteral("pathDiskDrive%1").arg(n), file.isEmpty() ? Off : file});
        }
    } else {
        for (int n = 1; n <= 8; ++n) w.append({QStringLiteral("pathDiskDrive%1").arg(n), Off});
    }

    run.RunVideo = toInt16(row.video);
    w.append({QStringLiteral("sysTVMode"), int(run.RunVideo)});
    run.RunMemory = toInt16(row.memory);
    // Another machine type has no memory value; writing it would land in the
    // key's unnamed value, so it is left out.
    if (const QString name = memoryValueName(run.RunMachineType); !name.isEmpty())
        w.append({name, int(run.RunMemory)});
    // The artifact and stretch modes come from the panel's indexes, not from the row.
    run.RunArtifact = static_cast<qint16>(panel.artifactIndex);
    w.append({QStringLiteral("screenArtifactMode"), int(run.RunArtifact)});
    run.RunStretch = static_cast<qint16>(panel.stretchIndex);
    w.append({QStringLiteral("screenStretchMode"), int(run.RunStretch)});
    // With no cartridge chosen on the panel (index 0 or less), the cartridge values are cleared;
    // with one, they are not written here.
    if (panel.resCartIndex <= 0) addCartridgeValues(w, QString());
    // The tape file is cleared on every general launch.
    w.append({QStringLiteral("fileTape"), QString()});
    launch.run = run;
    return launch;
}

Writes cartridgeChoiceWrites(const QString& cartPath) {
    Writes writes;
    addCartridgeValues(writes, cartPath);
    return writes;
}

void apply(const Writes& writes) {
    // One copy's values only: another copy of the program on this settings
    // folder writes its own before or after, not in between.
    StartLock lock;
    // Writes go in list order; values written before a failure stay written.
    for (const Write& write : writes) {
        SetRegValue(HKEY_CURRENT_USER, KeyPath, write.name, write.value);
        // RegResult is read straight after each SetRegValue, before the next write can change it.
        if (RegResult == ERROR_SUCCESS) continue;
        const QString reason = Registry::lastFailure();
        // Without a failure text from Registry, the numeric result is reported as "error N".
        throw RuntimeError(
            ErrorNumber::PathFileAccessError,
            QStringLiteral("The emulator setting %1 cannot be saved in the registry file %2 (%3).")
                .arg(write.name, Registry::filePath(HKEY_CURRENT_USER),
                     reason.isEmpty() ? QStringLiteral("error %1").arg(RegResult) : reason));
    }
}

}  // namespace EmulatorRegistry
