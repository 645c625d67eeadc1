/*
 * Parses INI text into one flat list of (section, key, value) entries in file order. Lookups scan
 * that list, comparing section and key without case. load reads a file through PlainFile and turns
 * a missing file into an empty result with error 0, so callers simply see their defaults.
 */
#include "platform/settings/IniFile.h"

#include <sys/stat.h>

#include <QFile>

#include "platform/files/PlainFile.h"

namespace {

QString withoutComment(const QString& line) {
    // The ";" must follow a blank or tab, so "a=b;c" keeps "b;c". A ";" at the very start is left
    // for the whole-line comment check in fromText after trimming. Each double quote flips the
    // quoted state, so a quote cannot be escaped.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(';') && !quoted && i > 0 &&
                 (line.at(i - 1) == QLatin1Char(' ') || line.at(i - 1) == QLatin1Char('\t')))
            return line.left(i);
    }
    return line;
}

}  // namespace

IniFile IniFile::fromText(const QString& text) {
    IniFile ini;
    QString section;
    const auto lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = withoutComment(line).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        // A header sets the section for every following key; keys before any header fall under the
        // empty section name.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without "=" or with an empty key ("=x", eq 0) are dropped. Only the first "="
        // splits, so "a=b=c" gives key "a" and value "b=c".
        if (eq <= 0) continue;
        ini.entries_.append({section, line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return ini;
}

IniFile IniFile::load(const QString& path, int* error) {
    QFile file;
    int failure = 0;
    if (!PlainFile::open(file, path, &failure)) {
        // Missing means the defaults; a link that leads nowhere is a file
        // the user meant to be read.
        struct stat st {};
        // lstat is needed because the open fails with ENOENT both for a missing file and for a
        // link whose target is missing.
        if (failure == ENOENT && ::lstat(QFile::encodeName(path).constData(), &st) == 0 &&
            S_ISLNK(st.st_mode))
            failure = FileError::BrokenLink;
        // ENOTDIR, a path through something that is not a folder, counts as missing too.
        if (error) *error = failure == ENOENT || failure == ENOTDIR ? 0 : failure;
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (error) *error = file.error() == QFileDevice::NoError ? 0 : EIO;
    return file.error() == QFileDevice::NoError ? fromText(QString::fromUtf8(bytes)) : IniFile();
}

// With duplicate keys in one section, the first one in the file wins.
QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    for (const Entry& e : entries_)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 &&
            e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.value;
    return fallback;
}

bool IniFile::contains(const QString& section, const QString& key) const {
    for (const Entry& e : entries_)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 &&
            e.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<std::pair<QString, QString>> IniFile::entries(const QString& section) const {
    QList<std::pair<QString, QString>> out;
    for (const Entry& e : entries_)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0) out.append({e.key, e.value});
    return out;
}
