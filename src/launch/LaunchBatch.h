#pragma once

#include <QString>
#include <QStringList>

#include "launch/EmulatorRegistry.h"
#include "support/BatchFile.h"

// The batch file that starts the emulator for a launch, as text lines. The
// lines are written one by one, each ended by CR LF.
namespace LaunchBatch {

// Written under this name and started under BatchPath (one file: the drive
// map compares names without regard to case).
inline const QString WritePath = QStringLiteral("C:\\AtariRun.Bat");
inline const QString BatchPath = QStringLiteral("C:\\AtariRun.bat");

// The Atari folder d: Config.AtariDir with "\" appended when it does not end
// in one.
QString atariFolder(const QString& atariDir);

// The file a general launch opens: FileName1, or, when the entry's Name
// occurs nowhere in FileName1 (case counts), the folder of FileName1
// followed by Name, "." and the extension of FileName1.
QString launchFile(const QString& fileName1, const QString& name);

// The lines of C:\AtariRun.bat for a launch of this shape. winVersion "98"
// puts "start " before the program that is opened by its name. The target
// of the 5200 cartridge's copy is quoted when it holds a blank.
QStringList lines(EmulatorRegistry::LaunchShape shape, const QString& atariFolder, const QString& fileName1,
                  const QString& name, const QString& winVersion);

// The values from outside that lines() puts into the lines of this shape,
// named by their fields: FileName1 always, AtariDir for a listing and a 5200
// cartridge, Name when a general launch opens the Name-based path.
BatchValues values(EmulatorRegistry::LaunchShape shape, const QString& atariFolder, const QString& fileName1,
                   const QString& name);

}  // namespace LaunchBatch
