#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/settings/Registry.h"

// atari800's command line for the emulator settings under
// Software\Atari800WinPLus: the options that carry each value and the files
// in the order atari800 takes them. A value that is absent or not understood
// leaves atari800's own default; what atari800 cannot take is noted for the
// log. Pure: what it needs from the machine comes in Host.
namespace Atari800Options {

struct Host {
    // The host path of a Windows path, links resolved; empty when no drive
    // holds it.
    std::function<QString(const QString& windowsPath)> hostPath;
    // A file's size in bytes; -1 when it cannot be read.
    std::function<qint64(const QString& hostPath)> fileSize;
    // The OS ROMs atari800's configuration names a file for: "ROM_OS_A_NTSC",
    // "ROM_OS_A_PAL", "ROM_OS_B_NTSC".
    QSet<QString> roms;
};

struct Request {
    QHash<QString, Registry::Value> values;  // by lower-case name
    QStringList files;                       // the files given, host paths as the drives give them
    bool windowed = false;
};

struct Command {
    QStringList options;  // before the files
    QStringList files;
    QStringList configLines;  // for a configuration file of this run; empty when none is needed
    QStringList notes;        // for the log
};

Command forRequest(const Request& request, const Host& host);

// A BASIC listing (.bas, .lst in any case) starts with BASIC on and takes no
// registry value, as the platform's command-line emulator does.
bool isBasicListing(const QString& file);

}  // namespace Atari800Options
