/*
 * Shows Windows-style common dialogs through Qt. The file dialog reads an OPENFILENAME request and
 * turns its filter list into Qt name filters, its flags into a file mode and options, and its file
 * buffer or initial folder into a starting place. It then maps the chosen host paths back to drive
 * paths through Drives and reports which filter entry was chosen. Colour, font, print and
 * page-setup requests go to their own Qt functions, and window handles map to and from widgets by
 * native id.
 */
#include "platform/ui/CommonDialogsQt.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QWidget>

#include "platform/files/Drives.h"
#include "platform/ui/CommonDialogs.h"

namespace CommonDialogs {
namespace {

// A Windows pattern as a Qt name-filter pattern. Qt already matches without
// regard to case; Windows' "*.*" takes names without a dot too, and brackets
// are plain characters there.
QString hostPattern(const QString& windowsPattern) {
    // Example: "*.*" becomes "*", so a name with no dot, such as README, still shows.
    if (windowsPattern == QStringLiteral("*.*")) return QStringLiteral("*");
    QString out;
    for (const QChar c : windowsPattern) {
        // Each bracket is wrapped in a set of its own so it is matched literally: "disk[1].atr"
        // becomes "disk[[]1[]].atr".
        if (c == QLatin1Char('[') || c == QLatin1Char(']'))
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

// "Disks (*.atr)" + "*.atr;*.xfd" -> "Disks (*.atr) (*.atr *.xfd)"; the
// details in the last parentheses are hidden from the user.
QString nameFilter(const FilterEntry& entry) {
    QStringList patterns;
    for (const QString& part : entry.pattern.split(QLatin1Char(';'))) {
        const QString trimmed = part.trimmed();
        // Blank parts, as in "*.atr;;*.xfd" or after a trailing ";", are dropped; an entry left
        // with no pattern matches every name.
        if (!trimmed.isEmpty()) patterns.append(hostPattern(trimmed));
    }
    if (patterns.isEmpty()) patterns.append(QStringLiteral("*"));
    return entry.description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// Where the dialog starts: a path in the file buffer wins over the initial folder.
void setStart(QFileDialog& dialog, const OPENFILENAME& ofn) {
    const QString start = beforeNul(ofn.lpstrFile);
    // A separator or drive colon marks a path; a bare name such as "GAME.ATR" is instead offered
    // as the file to select in the initial folder.
    const bool isPath = start.contains(QLatin1Char('\\')) || start.contains(QLatin1Char('/')) ||
                        start.contains(QLatin1Char(':'));
    if (isPath) {
        const QString host = Drives::toHost(start);
        // A path that no drive maps to leaves the dialog where Qt puts it, and the initial folder
        // is not tried either.
        if (host.isEmpty()) return;
        const QFileInfo info(host);
        if (info.isDir()) {
            dialog.setDirectory(host);
        } else {
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
        return;
    }
    if (!ofn.lpstrInitialDir.isEmpty()) {
        const QString host = Drives::toHost(ofn.lpstrInitialDir);
        if (!host.isEmpty()) dialog.setDirectory(host);
    }
    if (!start.isEmpty()) dialog.selectFile(start);
}

// The entry (1 = first) the dialog reports as selected; with the details
// hidden Qt reports the text it shows rather than the full filter.
std::int32_t selectedEntry(const QFileDialog& dialog, const QList<FilterEntry>& entries,
                           const QStringList& filters) {
    const QString selected = dialog.selectedNameFilter();
    // Entries and filters are built in step, so index i names the same entry in both; no match
    // falls back to the first entry.
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (selected == filters.at(i) || selected == entries.at(i).description.trimmed())
            return static_cast<std::int32_t>(i + 1);
    return 1;
}

class QtBackend final : public Backend {
public:
    FileDialogOutcome showFileDialog(FileDialogKind kind, const OPENFILENAME& ofn) override {
        const bool save = kind == FileDialogKind::Save;
        QFileDialog dialog(ownerWidget(ofn.hwndOwner));
        // Qt's own dialog everywhere: the same filters, read-only box and
        // behaviour on every desktop.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setWindowTitle(!ofn.lpstrTitle.isEmpty() ? ofn.lpstrTitle
                              : save                    ? QStringLiteral("Save As")
                                                        : QStringLiteral("Open"));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Multi-select wins over must-exist; a save dialog takes any name, and an open dialog with
        // neither flag accepts a typed name that does not exist.
        if (save)
            dialog.setFileMode(QFileDialog::AnyFile);
        else if (ofn.Flags & OFN_ALLOWMULTISELECT)
            dialog.setFileMode(QFileDialog::ExistingFiles);
        else if (ofn.Flags & OFN_FILEMUSTEXIST)
            dialog.setFileMode(QFileDialog::ExistingFile);
        else
            dialog.setFileMode(QFileDialog::AnyFile);
        if (save && !(ofn.Flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);

        const QList<FilterEntry> entries = filterEntries(ofn.lpstrFilter);
        QStringList filters;
        for (const FilterEntry& entry : entries) filters.append(nameFilter(entry));
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // The request's 1-based initial index picks the filter shown first.
            dialog.selectNameFilter(filters.at(initialFilterIndex(ofn) - 1));
        }
        setStart(dialog, ofn);
        if (!ofn.lpstrDefExt.isEmpty()) dialog.setDefaultSuffix(ofn.lpstrDefExt);

        QCheckBox* readOnlyBox = nullptr;
        if (!save && !(ofn.Flags & OFN_HIDEREADONLY)) {
            // Qt's own dialog lays itself out in a grid; the box goes in a new last row across
            // every column, and with any other layout no box is shown.
            if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
                readOnlyBox = new QCheckBox(QStringLiteral("Open as &read-only"), &dialog);
                readOnlyBox->setChecked(ofn.Flags & OFN_READONLY);
                grid->addWidget(readOnlyBox, grid->rowCount(), 0, 1, grid->columnCount());
            }
        }

        FileDialogOutcome outcome;
        // A cancelled or closed dialog returns the outcome as default-constructed, with no files.
        if (dialog.exec() != QDialog::Accepted) return outcome;
        for (const QString& host : dialog.selectedFiles())
            outcome.files.append(Drives::toWindows(host));  // empty when no drive covers it
        outcome.result = FileDialogOutcome::Result::Confirmed;
        // Without filters, the request's own index is echoed back unchanged.
        outcome.filterIndex = filters.isEmpty() ? ofn.nFilterIndex : selectedEntry(dialog, entries, filters);
        // When no box was shown, the read-only answer is the one the request came in with.
        outcome.readOnly = readOnlyBox ? readOnlyBox->isChecked() : (ofn.Flags & OFN_READONLY) != 0;
        return outcome;
    }

    ColorDialogOutcome showColorDialog(const CHOOSECOLOR& cc) override { return showQtColorDialog(cc); }
    FontDialogOutcome showFontDialog(const CHOOSEFONT& cf) override { return showQtFontDialog(cf); }
    PrintDialogOutcome showPrintDialog(const PRINTDLG& pd) override { return showQtPrintDialog(pd); }
    PageSetupOutcome showPageSetupDialog(const PAGESETUPDLG& psd) override {
        return showQtPageSetupDialog(psd);
    }
    QString defaultPrinterName() override { return qtDefaultPrinterName(); }
};

}  // namespace

Backend& qtBackend() {
    // Built on first use and kept for the rest of the process.
    static QtBackend backend;
    return backend;
}

QWidget* ownerWidget(std::int32_t hwndOwner) {
    // The handle goes through uint32 first, so a negative int32 widens without sign extension: -1
    // becomes 0xFFFFFFFF rather than a value with every bit set.
    return hwndOwner ? QWidget::find(static_cast<WId>(static_cast<std::uint32_t>(hwndOwner))) : nullptr;
}

std::int32_t windowHandle(QWidget* window) {
    // The id of the widget's top-level window, cut to 32 bits; 0 for no widget.
    return window ? static_cast<std::int32_t>(window->window()->winId()) : 0;
}

}  // namespace CommonDialogs
