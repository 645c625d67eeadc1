#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// atari800's own configuration file, as far as a run needs it: where atari800
// finds it, which OS ROMs it names, and a copy with lines of the run added.
namespace Atari800Config {

// The file atari800 reads when it is given none: .atari800.cfg next to its
// program when that folder is writable ("portable"), else in $HOME, else
// /etc/atari800.cfg; the first of these that exists. Empty when none does.
QString userConfigPath(const QString& program);

// The OS ROM settings (ROM_OS_A_NTSC, ROM_OS_A_PAL, ROM_OS_B_NTSC) whose
// file exists.
QSet<QString> knownRoms(const QByteArray& configText, const std::function<bool(const QString&)>& exists);

// A configuration for one run: the user's (atari800 skips its first line as a
// header; a header of our own when there is none) with lines added after it,
// which atari800 reads last and so takes.
QByteArray runConfig(const QByteArray& userConfig, const QStringList& lines);

}  // namespace Atari800Config
