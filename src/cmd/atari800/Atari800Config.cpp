/*
 * Finds, reads and extends atari800's configuration file for one run: userConfigPath picks the
 * file atari800 would read, knownRoms scans that text for OS ROM settings naming an existing file,
 * and runConfig appends the run's own lines to the same text.
 */
#include "cmd/atari800/Atari800Config.h"

#include <QFileInfo>

namespace Atari800Config {

QString userConfigPath(const QString& program) {
    const QString name = QStringLiteral(".atari800.cfg");
    QStringList candidates;
    const QFileInfo programInfo(program);
    // Only an absolute program path can point at a portable file; a bare name goes straight on to
    // $HOME.
    if (programInfo.isAbsolute() && QFileInfo(programInfo.absolutePath()).isWritable())
        candidates << programInfo.absolutePath() + QLatin1Char('/') + name;
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty()) candidates << home + QLatin1Char('/') + name;
    candidates << QStringLiteral("/etc/atari800.cfg");
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile()) return candidate;
    return QString();
}

QSet<QString> knownRoms(const QByteArray& configText, const std::function<bool(const QString&)>& exists) {
    static const QStringList settings{QStringLiteral("ROM_OS_A_NTSC"), QStringLiteral("ROM_OS_A_PAL"),
                                      QStringLiteral("ROM_OS_B_NTSC")};
    QSet<QString> known;
    for (const QByteArray& raw : configText.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Lines count in order, so the last one wins: ROM_OS_A_PAL=/r/a.rom followed by
        // ROM_OS_A_PAL= leaves it out. Lines with no '=' or starting with one are ignored.
        if (settings.contains(key) && !value.isEmpty() && exists(value))
            known.insert(key);
        else if (settings.contains(key))
            known.remove(key);  // a later line overrides
    }
    return known;
}

QByteArray runConfig(const QByteArray& userConfig, const QStringList& lines) {
    QByteArray text = userConfig;
    if (text.isEmpty()) text = "Atari 800 Emulator configuration for one run of orvalle-atari800\n";
    if (!text.endsWith('\n')) text += '\n';
    for (const QString& line : lines) text += line.toUtf8() + '\n';
    return text;
}

}  // namespace Atari800Config
