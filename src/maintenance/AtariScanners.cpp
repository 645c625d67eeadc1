#include "maintenance/AtariScanners.h"

#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "maintenance/FolderWalk.h"
#include "maintenance/ParallelCrcReader.h"
#include "store/Catalogue.h"
#include "store/CatalogueExtensions.h"
#include "support/FILES.h"

namespace AtariModules {
namespace {

// One commit per row would cost more than reading a typical file; a few
// hundred rows per commit make the database's share of a scan negligible.
constexpr int kRowsPerCommit = 500;

const QString kCartridgeExtensions = QStringLiteral(".rom,.bin");

struct TypeEnding {
    const char* ending;
    int type;
};

// First match wins. Every ending is the whole of the name's last four
// characters, ".st" of its last three.
constexpr TypeEnding kTypeEndings[] = {
    {".xex", 0}, {".bin", 0}, {".cas", 0}, {".bas", 0}, {".rom", 0}, {".lst", 0}, {".atr", 1},
    {".dcm", 1}, {".xfd", 1}, {".xfz", 1}, {".atz", 1}, {".pro", 1}, {".msa", 3}, {".st", 3},
    {".a26", 4}, {".a52", 5}, {".a78", 6}, {".jag", 7}, {".lnx", 8},
};

int typeCode(const QString& lowerName) {
    for (const TypeEnding& t : kTypeEndings)
        if (lowerName.endsWith(QLatin1String(t.ending))) return t.type;
    return -1;
}

// The catalogue database and its lock file may lie in a scanned tree.
bool isDatabaseFile(const QString& lowerName) {
    return lowerName == QStringLiteral("atari.mdb") || lowerName == QStringLiteral("atari.ldb");
}

// Folders kept out of the catalogue with their whole subtree: staging folders
// ("__" anywhere in the path) and an empty folder text.
bool isLeftOut(const QString& sPath) {
    return sPath.contains(QStringLiteral("__")) ||
           std::all_of(sPath.begin(), sPath.end(), [](QChar c) { return c == QLatin1Char(' '); });
}

// Rows go in batches of one transaction each. When the caller has a
// transaction of its own open, the rows simply join it.
class RowBatch {
public:
    explicit RowBatch(Catalogue& db) : db_(db), own_(sqlite3_get_autocommit(db.connection().handle()) != 0) {}

    void beforeAdd() {
        if (own_ && !transaction_) transaction_ = db_.transaction();
    }
    void added() {
        if (transaction_ && ++pending_ >= kRowsPerCommit) commit();
    }
    void commit() {
        pending_ = 0;
        if (auto transaction = std::move(transaction_)) transaction->commit();
    }
    // The rows added before a failure stay; a failing commit must not hide
    // the error that ended the walk.
    void commitAfterFailure() noexcept {
        try {
            commit();
        } catch (...) {
        }
    }

private:
    Catalogue& db_;
    bool own_;
    std::unique_ptr<sqlite::Transaction> transaction_;
    int pending_ = 0;
};

// The Programs rows of a walk, in the walk's order. Each file is queued for
// its CRC as the walk finds it, and its row is written once the CRC is known;
// the reading runs that far ahead of the rows on worker threads.
class OrderedProgramRows {
public:
    OrderedProgramRows(Catalogue& rs, RowBatch& batch, qint16 iTabNumber, const QString& sCategory)
        : rs_(rs), batch_(batch), tabNumber_(iTabNumber), category_(sCategory) {}

    void add(const QString& sPath, const std::shared_ptr<const HeldFolder>& folder, const QString& name) {
        files_.push_back({sPath, name});
        crcs_.add(sPath + name, folder, name);
        while (files_.size() > kFilesAhead) writeNext();
    }
    void writeAll() {
        while (!files_.empty()) writeNext();
    }
    // The files a walk found before it failed are catalogued as if each row
    // had been written at once; after a row that failed no other is written.
    void writeAfterWalkFailure() {
        if (!writeFailed_) writeAll();
    }

private:
    // Enough files queued that the workers keep reading while the row of a
    // large file waits for its CRC; a queued file costs only its name.
    static constexpr std::size_t kFilesAhead = 256;

    struct File {
        QString sPath;
        QString name;
    };

    void writeNext() {
        try {
            const qint32 crc = crcs_.takeNext();
            const File file = std::move(files_.front());
            files_.pop_front();
            batch_.beforeAdd();
            rs_.addProgram(ProgramRow(tabNumber_, category_, file.sPath, file.name, crc));
            batch_.added();
        } catch (...) {
            writeFailed_ = true;
            throw;
        }
    }

    Catalogue& rs_;
    RowBatch& batch_;
    qint16 tabNumber_;
    const QString& category_;
    std::deque<File> files_;
    ParallelCrcReader crcs_;
    bool writeFailed_ = false;
};

// Walks the tree, committing the rows in batches; after a failure the rows
// added so far are committed and the error goes on to the caller. Rows still
// waiting for their CRC when the walk fails are written first, as they would
// have been before it.
void runInBatches(FolderWalk& walk, RowBatch& batch, const QString& sPath,
                  OrderedProgramRows* pending = nullptr) {
    try {
        walk.run(sPath);
        if (pending) pending->writeAll();
        batch.commit();
    } catch (...) {
        try {
            if (pending) pending->writeAfterWalkFailure();
        } catch (...) {
            batch.commitAfterFailure();
            throw;
        }
        batch.commitAfterFailure();
        throw;
    }
}

}  // namespace

NewProgram ProgramRow(qint16 iTabNumber, const QString& sCategory, const QString& sPath,
                      const QString& fileName, qint32 crc) {
    const QString lower = fileName.toLower();
    const qsizetype size = fileName.size();
    NewProgram row;  // FileName2..4 " ", Rating 0, MachineType 1, Basic the table's default
    row.type = typeCode(lower);
    row.tabNumber = iTabNumber;
    row.category = sCategory;
    row.crc = QString::number(crc);
    // Only a three-letter extension is taken off; "x.st" and short names stay whole.
    row.name = size >= 4 && fileName.at(size - 4) == QLatin1Char('.') ? fileName.left(size - 4) : fileName;
    // The path as it is on disk, so that the row can still find its file.
    row.fileName1 = sPath + fileName;
    row.basic = lower.contains(QStringLiteral("basic")) || lower.contains(QStringLiteral(" bas")) ||
                lower.contains(QStringLiteral("-bas"));
    return row;
}

QString CartridgeName(const QString& fileName) {
    return fileName.size() >= 4 ? fileName.left(fileName.size() - 4) : fileName;
}

QString ScanPrograms(Catalogue& rs, qint16 iTabNumber, const QString& sCategory, const QString& sPath,
                     const QString& sSpec, const QString& sFilter, int /*iExtra*/, QStringList* passedOver) {
    if (isLeftOut(sPath)) return {};
    RowBatch batch(rs);
    // A file that cannot be opened or read is still catalogued, with CRC 0.
    OrderedProgramRows rows(rs, batch, iTabNumber, sCategory);
    FolderWalk walk(
        sSpec, sFilter,
        [&](const QString& folder, const std::shared_ptr<const HeldFolder>& held, const QString& name) {
            if (isDatabaseFile(name.toLower()) || !IsCatalogueExtension(GetFileExtension(name))) return;
            rows.add(folder, held, name);
        },
        isLeftOut);
    runInBatches(walk, batch, sPath, &rows);
    if (passedOver) *passedOver += walk.passedOver();
    return {};
}

QString ScanCartridges(Catalogue& rs, qint16 /*iTabNumber*/, const QString& /*sCategory*/,
                       const QString& sPath, const QString& sSpec, const QString& sFilter, int /*iExtra*/,
                       QStringList* passedOver) {
    if (isLeftOut(sPath)) return {};
    RowBatch batch(rs);
    FolderWalk walk(
        sSpec, sFilter,
        [&](const QString& folder, const auto&, const QString& name) {
            if (isDatabaseFile(name.toLower()) ||
                !kCartridgeExtensions.contains(GetFileExtension(name).toLower()))
                return;
            batch.beforeAdd();
            rs.addCartridge(CartridgeName(name), folder + name);
            batch.added();
        },
        isLeftOut);
    runInBatches(walk, batch, sPath);
    if (passedOver) *passedOver += walk.passedOver();
    return {};
}

void CheckScanFolder(const QString& sPath) {
    if (!isLeftOut(sPath)) FolderWalk::checkListable(sPath);
}

}  // namespace AtariModules
