#pragma once

#include "store/Records.h"

#include <QString>
#include <QVector>
#include <memory>

class Catalogue;

// The lines of the program list: rows of a category's listing, in order. A
// copy shares the listing; making one costs nothing per row that is shown in
// full, and an index per row that a filter kept.
class ListLines {
public:
    ListLines() = default;
    ListLines(std::shared_ptr<const ListedPrograms> listing, int count, QVector<qint32> kept = {});

    int size() const { return count_; }
    QString text(int line) const { return name(line).toString(); }
    QStringView name(int line) const { return listing_->name(row(line)); }
    qint32 itemData(int line) const { return listing_->rows[row(line)].programCode; }

private:
    qsizetype row(int line) const { return kept_.isEmpty() ? line : kept_[line]; }
    std::shared_ptr<const ListedPrograms> listing_;
    int count_ = 0;
    QVector<qint32> kept_;  // the listing's rows that a filter kept; empty: the first count_ rows
};

// The active category's listing is read from the catalogue once, through a
// connection kept between refills, and each filter keystroke filters it in
// memory. It is read again when the category differs from the last refill's,
// or when the catalogue may have changed since: another connection has
// committed to it, or the file at its path was deleted or replaced.
class ProgramListSource {
public:
    ProgramListSource();
    ~ProgramListSource();

    // The category's rows whose first file has a catalogued extension and
    // whose name contains the filter without regard to case (no character
    // has a special meaning; an empty filter keeps every row), in name order,
    // at most cap of them. Raises RuntimeError when the catalogue cannot be
    // read.
    ListLines lines(const QString& windowsPath, const QString& category, const QString& filter, int cap);

private:
    std::unique_ptr<Catalogue> db_;
    QString path_;
    QString category_;
    qint64 version_ = -1;
    std::shared_ptr<const ListedPrograms> listing_;
    QString folded_;  // the listing's names folded for the filter, at its first use
};
