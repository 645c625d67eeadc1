#pragma once

#include <QChar>
#include <memory>
#include <optional>

#include "store/Records.h"
#include "store/SharedState.h"
#include "store/Sqlite.h"

// One connection to the catalogue, opened per operation and closed when it
// goes out of scope. The program never creates a catalogue: opening a file
// that is not one raises RuntimeError naming the file, and nothing is written
// to it. Every value is a bound parameter.
class Catalogue {
public:
    static constexpr int NotACatalogueError = 3343;

    // Opens the catalogue at a Windows path (default: DatabasePath).
    explicit Catalogue(const QString& windowsPath = DatabasePath);
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    sqlite::Connection& connection() { return db_; }

    // A connection kept between operations reads again when either changes:
    // the number changes when another connection has committed to the file,
    // and the file at the path may have been deleted or replaced.
    qint64 dataVersion();
    bool stillAtItsPath() const;
    // A transaction on this connection; rows written inside it are kept on
    // commit() and dropped otherwise.
    std::unique_ptr<sqlite::Transaction> transaction();

    // Config: the first row, when there is one.
    std::optional<ConfigRecord> config();
    void addConfig(const QString& windowsVersion, const QString& atariDir);
    // Replaces the first character of every Programs.FileName1 (and of
    // FileName2 to FileName4 that are not blank), Cartridges.CartPath and
    // Config.AtariDir by the letter, in that order. Run it inside a
    // transaction so the paths move all together.
    void moveToDrive(QChar letter);

    // Tabs, in TabCode order.
    QList<TabRecord> tabs();
    void updateTab(int tabCode, const QString& name, const QString& source);

    // Cartridges, in CartCode order.
    QList<CartridgeRecord> cartridges();
    std::optional<CartridgeRecord> cartridgeByCode(qint64 cartCode);
    void deleteCartridges();
    void addCartridge(const QString& cartName, const QString& cartPath);

    // Programs.
    qint64 countCategory(const QString& category);
    // The rows of a category (compared without regard to case) whose
    // FileName1 has a catalogued extension, ordered by Name without regard to
    // case, then by ProgramCode: what the program list shows before its filter.
    ListedPrograms listedPrograms(const QString& category);
    std::optional<ProgramRecord> programByCode(qint64 programCode);
    // Writes the named columns of the row record.programCode.
    void updateProgram(const ProgramRecord& record, const QStringList& columns);
    void setCategory(qint64 programCode, const QString& category);
    void deleteProgram(qint64 programCode);
    void deleteProgramsOfTab(int tabNumber);
    qint64 addProgram(const NewProgram& row);
    QList<ProgramRecord> programsOfTabWithCrc(int tabNumber, const QString& crc);

    // DiskFiles, the duplicate finder's scratch table.
    void deleteDiskFiles();
    void addDiskFile(const QString& fileName, const QString& crc);
    QStringList distinctDiskFileCrcs();
    QStringList diskFilesWithCrc(const QString& crc);  // longest name first, then as added

private:
    static QByteArray fileIdentity(const QString& hostPath);

    sqlite::Connection db_;
    QByteArray identity_;
    std::unique_ptr<sqlite::Statement> addProgram_;
};
