/*
 * Reads a category's listing from the catalogue and filters it by name in memory. The catalogue
 * connection and the listing are cached across calls and replaced only when the path, the file,
 * the data version or the category changes. Filtering scans the folded names once per keystroke
 * and returns the matching row numbers.
 */
#include "browser/ProgramListSource.h"

#include "store/Catalogue.h"
#include "store/NoCaseText.h"

ListLines::ListLines(std::shared_ptr<const ListedPrograms> listing, int count, QVector<qint32> kept)
    : listing_(std::move(listing)), count_(count), kept_(std::move(kept)) {}

// Defined here, where Catalogue is a complete type, as std::unique_ptr<Catalogue> needs for its
// destructor.
ProgramListSource::ProgramListSource() = default;
ProgramListSource::~ProgramListSource() = default;

ListLines ProgramListSource::lines(const QString& windowsPath, const QString& category, const QString& filter,
                                   int cap) {
    // The connection is reopened when none exists, when the path differs, or when the file at the
    // path is no longer the one opened; the listing is dropped with it.
    if (!db_ || path_ != windowsPath || !db_->stillAtItsPath()) {
        db_.reset();
        listing_.reset();
        db_ = std::make_unique<Catalogue>(windowsPath);
        // 268435456 bytes is 256 MiB of the file mapped into memory.
        db_->connection().exec("PRAGMA mmap_size = 268435456");  // it only reads
        path_ = windowsPath;
    }
    // Taken before the rows: a commit in between shows as a change next time.
    const qint64 version = db_->dataVersion();
    if (!listing_ || version != version_ || category != category_) {
        listing_.reset();
        // The folded names belong to the old listing and are rebuilt on the next filtered call.
        folded_.clear();
        listing_ = std::make_shared<const ListedPrograms>(db_->listedPrograms(category));
        category_ = category;
        version_ = version;
    }

    const auto& rows = listing_->rows;
    const QString part = NoCaseText::fold(filter);
    // An empty filter needs no row numbers: with 50000 rows and a cap of 32767 the result is the
    // first 32767 rows.
    if (part.isEmpty()) return ListLines(listing_, int(qMin<qsizetype>(rows.size(), cap)));
    // Folding keeps every name's place in the text.
    if (folded_.isNull()) folded_ = NoCaseText::fold(listing_->names);
    const QStringView folded(folded_);
    QVector<qint32> kept;
    // The scan stops as soon as cap rows have been kept, so later matches are never looked at.
    for (qsizetype i = 0; i < rows.size() && kept.size() < cap; ++i)
        if (folded.sliced(rows[i].start, rows[i].length).contains(part)) kept.append(qint32(i));
    const int count = int(kept.size());
    return ListLines(listing_, count, std::move(kept));
}
