#include "maintenance/Rebuild.h"

#include <memory>

#include "maintenance/AtariScanners.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"

namespace {

// Runs one step; a failure is noted against the category and the rebuild
// goes on. A step that writes runs inside renew's transaction, so nothing
// it wrote stays when it fails.
template <class Step>
bool attempt(QList<RebuildFailure>& failures, int row, const QString& category, Step step) {
    try {
        step();
        return true;
    } catch (const Ui::ProgramEnded&) {
        throw;
    } catch (const RuntimeError& e) {
        failures.append({row, category, e.description()});
    } catch (const std::exception& e) {
        failures.append({row, category, QString::fromUtf8(e.what())});
    }
    return false;
}

// Deletes a set of rows and scans their folder again as one transaction: a
// typo in a folder box, or a subfolder deep in the tree that cannot be
// listed, must not cost the rows and the settings saved in them. The folder
// itself is tried first, so that a typo is found before the rows are locked.
template <class Renew>
void renew(QList<RebuildFailure>& failures, const RebuildScanners& scanners, Catalogue& db, int row,
           const QString& category, const QString& folder, Renew step) {
    QStringList passedOver;
    const bool renewed =
        (!scanners.checkFolder || attempt(failures, row, category, [&] { scanners.checkFolder(folder); })) &&
        attempt(failures, row, category, [&] {
            const auto transaction = db.transaction();
            passedOver = step();
            transaction->commit();
        });
    if (!renewed) failures.last().rowsKept = true;
    for (const QString& line : passedOver) failures.append({row, category, line});
}

}  // namespace

RebuildScanners RebuildScanners::standard() {
    // Every file of the tree ("*.*"), no name filter.
    RebuildScanners s;
    s.programs = [](Catalogue& rs, int tabNumber, const QString& category, const QString& path) {
        QStringList passedOver;
        AtariModules::ScanPrograms(rs, qint16(tabNumber), category, path, QStringLiteral("*.*"), QString(), 0,
                                   &passedOver);
        return passedOver;
    };
    s.cartridges = [](Catalogue& rs, int tabNumber, const QString& category, const QString& path) {
        QStringList passedOver;
        AtariModules::ScanCartridges(rs, qint16(tabNumber), category, path, QStringLiteral("*.*"), QString(),
                                     0, &passedOver);
        return passedOver;
    };
    s.checkFolder = AtariModules::CheckScanFolder;
    return s;
}

QList<RebuildFailure> RebuildSelected(RebuildGrid& grid, const QString& atariFolder,
                                      const RebuildScanners& scanners) {
    QList<RebuildFailure> failures;
    std::unique_ptr<Catalogue> db;
    attempt(failures, RebuildFailure::CatalogueRow, QString(), [&db] { db = std::make_unique<Catalogue>(); });
    if (!db) return failures;

    // The cartridge row: the whole Cartridges table is renewed.
    const int cartridgeRow = grid.rowCount() - 1;
    if (grid.isTicked(cartridgeRow)) {
        const QString name = grid.tabName(cartridgeRow);
        const QString folder = grid.tabSource(cartridgeRow);
        renew(failures, scanners, *db, cartridgeRow, name, folder, [&] {
            db->deleteCartridges();
            return scanners.cartridges(*db, cartridgeRow, name, folder);
        });
    }

    for (int i = 0; i < cartridgeRow; ++i)
        grid.setRowColour(i, grid.isTicked(i) ? RowColour::Ticked : RowColour::NotTicked);
    grid.yield();

    // The ticks, names and folders are read as the grid shows them at each
    // step: the yields let the user change them in between.
    for (int i = 0; i < cartridgeRow; ++i) {
        if (!grid.isTicked(i)) continue;
        grid.setRowColour(i, RowColour::Scanning);
        grid.yield();
        const QString name = grid.tabName(i);
        const QString folder = grid.tabSource(i);
        renew(failures, scanners, *db, i, name, folder, [&] {
            // By TabNumber, not by Category: favourites scanned for this row go too.
            db->deleteProgramsOfTab(i);
            return scanners.programs(*db, i, name, folder);
        });
        grid.setRowColour(i, RowColour::WindowBackground);
        grid.yield();
    }

    for (int i = 0; i < cartridgeRow; ++i) grid.setRowColour(i, RowColour::WindowBackground);
    grid.yield();

    if (grid.rebuildEverything()) {
        QString folder = atariFolder;
        // A blank folder stays blank, so that it scans nothing rather than the
        // root of the drive.
        if (!folder.trimmed().isEmpty() && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('\\');
        const QString everything = QStringLiteral("Everything");
        renew(failures, scanners, *db, EverythingTabNumber, everything, folder, [&] {
            db->deleteProgramsOfTab(EverythingTabNumber);
            return scanners.programs(*db, EverythingTabNumber, everything, folder);
        });
    }
    return failures;
}

QString RebuildFailureMessage(const QList<RebuildFailure>& failures) {
    QStringList lines;
    lines << QStringLiteral("The rebuild did not complete:") << QString();
    for (const RebuildFailure& f : failures) {
        const QString kept = f.rowsKept ? QStringLiteral(" (its entries are kept as they were)") : QString();
        if (f.row == RebuildFailure::CatalogueRow)
            lines << f.error;
        else if (f.category.isEmpty())
            lines << QStringLiteral("Row %1 (no name): %2%3").arg(f.row).arg(f.error, kept);
        else
            lines << QStringLiteral("\"%1\": %2%3").arg(f.category, f.error, kept);
    }
    return lines.join(QLatin1Char('\n'));
}
