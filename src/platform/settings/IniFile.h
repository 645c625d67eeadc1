#pragma once

#include <QList>
#include <QString>
#include <utility>

// A small reader of INI text: [Section] headers and key=value lines. Section
// and key names compare without regard to case; the order of keys is kept.
// A line whose first character is ";" or "#" is a comment, and so is the
// rest of a line from a ";" that follows a blank or tab, outside double
// quotes: ".atr=atari800 %1   ; the emulator" gives "atari800 %1".
class IniFile {
public:
    static IniFile fromText(const QString& text);
    // The file at path; a missing one reads as empty. *error is 0, or why
    // a file that stands there was not read (a folder, a FIFO, a link that
    // leads nowhere, no permission: FileError::text says it).
    static IniFile load(const QString& path, int* error = nullptr);

    QString value(const QString& section, const QString& key, const QString& fallback = QString()) const;
    bool contains(const QString& section, const QString& key) const;
    QList<std::pair<QString, QString>> entries(const QString& section) const;

private:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    QList<Entry> entries_;
};
