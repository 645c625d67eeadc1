/*
 * Parses INI text into a flat list of section, key and value entries in file order. Lookups scan
 * that list, comparing section and key without regard to case. Duplicate keys are all kept; value
 * and contains see the first, and entries returns them all.
 */
#include "platform/IniFile.h"

#include <QFile>

IniFile IniFile::fromText(const QString& text) {
    IniFile ini;
    // Entries before the first header belong to the empty section.
    QString section;
    const auto lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        // Blank lines and, after trimming, lines starting with ';' or '#' are skipped.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops lines with no '=' or with '=' first. For example, "a=b=c" gives key "a" and value
        // "b=c".
        if (eq <= 0)
            continue;
        ini.entries_.append({section, line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return ini;
}

IniFile IniFile::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromText(QString::fromUtf8(file.readAll()));
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    for (const Entry& e : entries_)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.value;
    return fallback;
}

bool IniFile::contains(const QString& section, const QString& key) const {
    for (const Entry& e : entries_)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<std::pair<QString, QString>> IniFile::entries(const QString& section) const {
    QList<std::pair<QString, QString>> out;
    for (const Entry& e : entries_)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0)
            out.append({e.key, e.value});
    return out;
}
