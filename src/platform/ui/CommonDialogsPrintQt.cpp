/*
 * Runs the print and page-setup choices through Qt's QPrintDialog and QPageSetupDialog on a
 * high-resolution QPrinter and turns the result into the outcome records. Both dialogs start the
 * printer with startPrinter and map the caller's flags onto dialog options or disabled group
 * boxes. After a confirm they read the printer back through settingsOf, which fills a DEVMODE from
 * defaultDevMode plus the page layout, copies, collation, resolution, colour and duplex. Page
 * setup converts margins and paper size between Qt units and thousandths of an inch or hundredths
 * of a millimetre with scaled.
 */
#include <QGroupBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

#include "platform/ui/CommonDialogsQt.h"

namespace CommonDialogs {
namespace {

// Every call starts from the default printer; with none, from a PDF file.
void startPrinter(QPrinter& printer) {
    // An empty name means no printer is known, so output goes to a PDF file, which printerNameOf
    // then reports as "PDF".
    const QString name = qtDefaultPrinterName();
    if (name.isEmpty())
        printer.setOutputFormat(QPrinter::PdfFormat);
    else
        printer.setPrinterName(name);
}

QString printerNameOf(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat ? QStringLiteral("PDF") : printer.printerName();
}

DEVMODE settingsOf(const QPrinter& printer) {
    DEVMODE dm = defaultDevMode(printerNameOf(printer));
    const QPageLayout layout = printer.pageLayout();
    dm.dmOrientation =
        layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    const int windowsId = layout.pageSize().windowsId();
    // A page size whose platform number is 1 to 255 keeps that number; 0, or anything from
    // DMPAPER_USER up, is stored as a user size.
    if (windowsId > 0 && windowsId < DMPAPER_USER) {
        dm.dmPaperSize = static_cast<std::int16_t>(windowsId);
    } else {
        // A size the platform has no number for goes in tenths of a millimetre.
        const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
        dm.dmPaperSize = DMPAPER_USER;
        // For example, a height of 297.0 mm is stored as 2970.
        dm.dmPaperLength = static_cast<std::int16_t>(std::lround(mm.height() * 10));
        dm.dmPaperWidth = static_cast<std::int16_t>(std::lround(mm.width() * 10));
        dm.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    }
    dm.dmFormName = fixedName(layout.pageSize().name());
    // Clamped to 1..32767 so that the int16 cast cannot wrap.
    dm.dmCopies = static_cast<std::int16_t>(qBound(1, printer.copyCount(), 32767));
    dm.dmCollate = printer.collateCopies() ? DMCOLLATE_TRUE : 0;
    dm.dmPrintQuality = static_cast<std::int16_t>(qBound(1, printer.resolution(), 32767));
    dm.dmYResolution = dm.dmPrintQuality;
    // Maps colour to 2 and monochrome to 1; duplex long side to 2, short side to 3 and anything
    // else to 1.
    dm.dmColor = printer.colorMode() == QPrinter::Color ? 2 : 1;
    dm.dmDuplex = printer.duplex() == QPrinter::DuplexLongSide    ? 2
                  : printer.duplex() == QPrinter::DuplexShortSide ? 3
                                                                  : 1;
    dm.dmFields |= DM_COLOR | DM_DUPLEX | DM_YRESOLUTION;
    return dm;
}

std::int32_t scaled(double value, double factor) {
    // Rounds half away from zero; for example, 0.25 inch with factor 1000 gives 250.
    return static_cast<std::int32_t>(std::lround(value * factor));
}

}  // namespace

QString qtDefaultPrinterName() {
    const QString name = QPrinterInfo::defaultPrinterName();
    // Falls back to the first available printer, and value(0) gives an empty name when there is
    // none.
    return name.isEmpty() ? QPrinterInfo::availablePrinterNames().value(0) : name;
}

PrintDialogOutcome showQtPrintDialog(const PRINTDLG& pd) {
    QPrinter printer(QPrinter::HighResolution);
    startPrinter(printer);
    printer.setCollateCopies(pd.Flags & PD_COLLATE);
    QPrintDialog dialog(&printer, ownerWidget(pd.hwndOwner));
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize;
    // Either flag removes the print-to-file option; hidden and disabled are treated the same.
    if (!(pd.Flags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE)))
        options |= QAbstractPrintDialog::PrintToFile;
    if (!(pd.Flags & PD_NOSELECTION)) options |= QAbstractPrintDialog::PrintSelection;
    if (!(pd.Flags & PD_NOPAGENUMS)) options |= QAbstractPrintDialog::PrintPageRange;
    dialog.setOptions(options);
    // Qt wants an ordered range inside the limits.
    const int minPage = pd.nMinPage;
    // Clamps so that min <= from <= to <= max. For example, min 1 with max 0 gives max 1, and from
    // 5 to 3 with max 10 gives 5 to 5.
    const int maxPage = qMax<int>(pd.nMinPage, pd.nMaxPage);
    const int fromPage = qBound(minPage, int(pd.nFromPage), maxPage);
    dialog.setMinMax(minPage, maxPage);
    dialog.setFromTo(fromPage, qBound(fromPage, int(pd.nToPage), maxPage));
    dialog.setPrintRange((pd.Flags & PD_PAGENUMS)    ? QAbstractPrintDialog::PageRange
                         : (pd.Flags & PD_SELECTION) ? QAbstractPrintDialog::Selection
                                                     : QAbstractPrintDialog::AllPages);

    PrintDialogOutcome outcome;
    if (dialog.exec() != QDialog::Accepted) return outcome;
    outcome.result = DialogResult::Confirmed;
    outcome.printerName = printerNameOf(printer);
    outcome.settings = settingsOf(printer);
    // Any PDF output counts as print to file, including the PDF fallback when no printer exists.
    outcome.printToFile = printer.outputFormat() == QPrinter::PdfFormat;
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        outcome.range = PrintDialogOutcome::Range::Pages;
        outcome.fromPage = static_cast<std::uint16_t>(printer.fromPage());
        outcome.toPage = static_cast<std::uint16_t>(printer.toPage());
    } else if (dialog.printRange() == QAbstractPrintDialog::Selection) {
        outcome.range = PrintDialogOutcome::Range::Selection;
    }
    return outcome;
}

PageSetupOutcome showQtPageSetupDialog(const PAGESETUPDLG& psd) {
    QPrinter printer(QPrinter::HighResolution);
    startPrinter(printer);
    const bool inches = psd.Flags & PSD_INTHOUSANDTHSOFINCHES;
    const QPageLayout::Unit unit = inches ? QPageLayout::Inch : QPageLayout::Millimeter;
    const double factor = inches ? 1000.0 : 100.0;
    // Full-page mode takes any margin from 0 up; the minimums are ours to keep.
    printer.setFullPage(true);
    if (psd.Flags & PSD_MARGINS) {
        const RECT& m = psd.rtMargin;
        // The caller's margins are in the record's unit; dividing by factor gives inches or
        // millimetres, so 1000 thousandths is 1 inch.
        printer.setPageMargins(
            QMarginsF(m.left / factor, m.top / factor, m.right / factor, m.bottom / factor), unit);
    }
    // Kept so the parts the caller disabled can be restored after the dialog.
    const QPageLayout start = printer.pageLayout();

    QPageSetupDialog dialog(&printer, ownerWidget(psd.hwndOwner));
    dialog.setWindowTitle(QStringLiteral("Page Setup"));
    // Qt offers no switches for its parts; its group boxes go by these names.
    const std::pair<std::int32_t, const char*> parts[] = {{PSD_DISABLEMARGINS, "groupBox"},
                                                          {PSD_DISABLEORIENTATION, "groupBox_3"},
                                                          {PSD_DISABLEPAPER, "groupBox_2"}};
    for (const auto& [flag, name] : parts)
        if (auto* part = dialog.findChild<QGroupBox*>(QLatin1String(name)); part && (psd.Flags & flag))
            part->setEnabled(false);
    // A cancel returns a default outcome, whose result is Cancelled.
    if (dialog.exec() != QDialog::Accepted) return {};

    // What the caller switched off stays as it started, whatever the dialog allowed.
    QPageLayout layout = printer.pageLayout();
    if (psd.Flags & PSD_DISABLEORIENTATION) layout.setOrientation(start.orientation());
    if (psd.Flags & PSD_DISABLEPAPER) layout.setPageSize(start.pageSize());
    printer.setPageLayout(layout);
    // Margins are read in the same unit they were given in, so scaled turns them back into the
    // record's numbers.
    const QMarginsF margins = (psd.Flags & PSD_DISABLEMARGINS) ? start.margins(unit) : layout.margins(unit);

    PageSetupOutcome outcome;
    outcome.result = DialogResult::Confirmed;
    outcome.printerName = printerNameOf(printer);
    outcome.settings = settingsOf(printer);
    outcome.margins = {scaled(margins.left(), factor), scaled(margins.top(), factor),
                       scaled(margins.right(), factor), scaled(margins.bottom(), factor)};
    // fullRect is the whole sheet, margins included, so paperSize is the paper's full width and
    // height.
    const QRectF paper = layout.fullRect(unit);
    outcome.paperSize = {scaled(paper.width(), factor), scaled(paper.height(), factor)};
    return outcome;
}

}  // namespace CommonDialogs
