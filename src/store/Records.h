#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVector>

// One Programs row. Nullable columns are QVariants: a null QVariant is a
// database Null. Integers read back as qint64.
struct ProgramRecord {
    qint32 programCode = 0;
    QVariant name, category, fileName1, fileName2, fileName3, fileName4;
    QVariant machineType, basic, description, video, memory, artifact, stretch;
    QVariant type, tabNumber, crc, rating;

    // The columns by name, without regard to case ("Filename1", "category"):
    // the fixed list of known columns, never SQL text. Unknown names raise
    // RuntimeError 3265 "Item not found in this collection.".
    static const QStringList& columnNames();  // canonical spelling, table order
    static QString canonicalColumn(const QString& name);  // empty when unknown
    QVariant field(const QString& name) const;
    void setField(const QString& name, const QVariant& value);
};

// The fields a scanner sets on a new row.
struct NewProgram {
    int type = 0;
    int tabNumber = 0;
    QString category;
    QString crc;
    QString name;
    QString fileName1;
    QString fileName2 = QStringLiteral(" ");
    QString fileName3 = QStringLiteral(" ");
    QString fileName4 = QStringLiteral(" ");
    int rating = 0;
    int machineType = 1;
    bool basic = false;
};

// The rows of one category that the program list shows, in list order. The
// names stand one after another in one text, which tens of thousands of rows
// fill far faster than a text each.
struct ListedPrograms {
    struct Row {
        qint32 programCode = 0;
        qint32 start = 0;  // of the name in names
        qint32 length = 0;
    };
    QString names;
    QVector<Row> rows;

    QStringView name(qsizetype row) const {
        return QStringView(names).sliced(rows[row].start, rows[row].length);
    }
};

struct TabRecord {
    int tabCode = 0;
    QVariant tabName;    // may be Null
    QVariant tabSource;  // may be Null
};

struct CartridgeRecord {
    qint32 cartCode = 0;
    QString cartName;
    QVariant cartPath;
};

struct ConfigRecord {
    QVariant windowsVersion;
    QVariant atariDir;
};

struct DiskFileRecord {
    QString fileName;
    QString crc;
};
