#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Catalogue;

// The rebuild of the catalogue from the maintenance grid, without widgets:
// the window hands in its grid, the rebuild reads the ticks, names and
// folders from it at the moment it needs them (they may change while it
// yields) and colours the rows as it goes.

// What the rebuild reads from the grid and shows on it.
class RebuildGrid {
public:
    virtual ~RebuildGrid() = default;
    // Rows 0 to rowCount() - 2 are the categories, the last row the folder of
    // the resident cartridges.
    virtual int rowCount() const = 0;
    virtual bool isTicked(int row) const = 0;
    virtual QString tabName(int row) const = 0;
    virtual QString tabSource(int row) const = 0;
    virtual bool rebuildEverything() const = 0;
    // Background of the row's two boxes, a colour value in the platform's
    // form (0x00BBGGRR, or 0x800000nn for system colour nn).
    virtual void setRowColour(int row, quint32 colour) = 0;
    // Lets pending window events run.
    virtual void yield() = 0;
};

namespace RowColour {
constexpr quint32 Ticked = 0xC0FFC0;              // light green: will be rebuilt
constexpr quint32 NotTicked = 0xE0E0E0;           // light grey
constexpr quint32 Scanning = 0xC0C0FF;            // light red: being rebuilt now
constexpr quint32 WindowBackground = 0x80000005;  // system colour 5
}  // namespace RowColour

// TabNumber of the rows of the category 'Everything'.
constexpr int EverythingTabNumber = 99;

// A step of the rebuild that did not finish.
struct RebuildFailure {
    static constexpr int CatalogueRow = -1;  // the catalogue could not be opened
    int row = CatalogueRow;                  // grid row, or EverythingTabNumber
    QString category;                        // the row's name as the grid showed it, or "Everything"
    QString error;
    bool rowsKept = false;  // the step was undone: its rows are as they were
};

// The two folder scanners, adding rows through the open catalogue and
// returning the folders they passed over ("path\: why"), and the test of a
// folder before its rows are deleted (none: every folder is taken). The
// catalogue's own unless a test puts others in.
struct RebuildScanners {
    using Scan = std::function<QStringList(Catalogue& rs, int tabNumber, const QString& category,
                                           const QString& path)>;
    Scan programs;
    Scan cartridges;
    // Raises when the scanners could not list the folder path itself.
    std::function<void(const QString& path)> checkFolder;
    static RebuildScanners standard();
};

// Renews the ticked cartridge row, then each ticked category row, then, when
// asked, the 'Everything' rows from the Atari folder. Each step is one
// transaction: a step that fails anywhere (its folder or any folder below it
// cannot be listed, the catalogue refuses a row) keeps its rows as they were
// before, and the rebuild goes on with the next step; the failures come back
// in the order they happened. A subfolder that a scan passed over (a link
// stood at its name by the time it was entered) comes back as a failure of
// its step whose rows were renewed without it.
QList<RebuildFailure> RebuildSelected(RebuildGrid& grid, const QString& atariFolder,
                                      const RebuildScanners& scanners = RebuildScanners::standard());

// The message that stands in for "Operation Complete!" after failures.
QString RebuildFailureMessage(const QList<RebuildFailure>& failures);
