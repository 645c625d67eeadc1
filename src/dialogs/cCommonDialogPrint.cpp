/*
 * Runs the platform's print and page setup dialogs for caller argument records and raises this
 * class's runtime errors. Each dialog method resets apiReturn_ and extendedError_ and builds flags
 * from the record's booleans plus its own flags, with hooks and templates masked out. It then
 * calls callDialog and copies results back only on success. takeDevMode reads the returned device
 * settings out of the dialog's movable memory and frees it, and updatePrinter pushes them onto the
 * caller's PrinterObject. Only the print dialog also keeps them for GetDevMode.
 */
#include <array>
#include <optional>

#include "dialogs/DialogErrors.h"
#include "dialogs/PrinterObject.h"
#include "dialogs/cCommonDialog.h"
#include "platform/RuntimeError.h"
#include "platform/ui/CommonDialogsPrint.h"

namespace {

// Hooks and templates cannot be offered through this class.
constexpr std::int32_t PrintHooksAndTemplatesCleared = static_cast<std::int32_t>(0xFFFF0FFF);
constexpr std::int32_t PageSetupHooksAndTemplateCleared = static_cast<std::int32_t>(0xFFFB5FFF);
// The part of the settings the dialogs hand back that this class reads.
constexpr std::size_t DevModeBytesRead = 122;

// The settings in the dialog's movable memory, which is released afterwards:
// nothing else holds its handle. None when the handle holds no memory.
std::optional<DEVMODE> takeDevMode(std::int32_t hDevMode) {
    const void* memory = GlobalLock(hDevMode);
    // If the lock fails, no settings are returned and the handle is not freed.
    if (!memory) return std::nullopt;
    std::array<std::uint8_t, DEVMODE_SIZE> image{};
    // Only the first DevModeBytesRead bytes are copied, so every field past them reads as zero
    // from the zeroed image.
    RtlMoveMemory(image.data(), memory, DevModeBytesRead);
    GlobalUnlock(hDevMode);
    // The handle is freed here and must not be used after this call.
    GlobalFree(hDevMode);
    return CommonDialogs::devModeFromBytes(image.data(), image.size());
}

// Each property on its own: one the object refuses is skipped.
void updatePrinter(PrinterObject* printer, const DEVMODE& dm) {
    if (!printer) return;
    const std::pair<const char*, std::int16_t> properties[] = {{"Copies", dm.dmCopies},
                                                               {"Orientation", dm.dmOrientation},
                                                               {"PaperSize", dm.dmPaperSize},
                                                               {"PrintQuality", dm.dmPrintQuality}};
    for (const auto& [name, value] : properties) {
        try {
            printer->setProperty(QString::fromLatin1(name), value);
        } catch (const std::exception&) {
        }
    }
}

std::int32_t inRecordUnit(std::int32_t margin, std::int32_t factor) {
    // Caller margins are whole inches or millimetres, and multiplying gives the record's unit: 2
    // inches with factor 1000 is 2000, and 25 mm with factor 100 is 2500.
    return DialogErrors::toInt32(static_cast<double>(margin) * factor);
}

std::int32_t inCallerUnit(std::int32_t value, std::int32_t factor) {
    // The division goes through toInt32, so a value that is not a whole multiple, such as 2540
    // hundredths of a millimetre giving 25.4, becomes a whole number.
    return DialogErrors::toInt32(static_cast<double>(value) / factor);
}

}  // namespace

bool cCommonDialog::VBPrintDlg(PrintDlgArgs& a) {
    apiReturn_ = 0;
    extendedError_ = 0;
    PRINTDLG pd;
    std::int32_t flags =
        (a.DisablePageNumbers ? PD_NOPAGENUMS : 0) | (a.DisablePrintToFile ? PD_DISABLEPRINTTOFILE : 0) |
        (a.DisableSelection ? PD_NOSELECTION : 0) | (a.PrintToFile ? PD_PRINTTOFILE : 0) |
        (a.ShowPrintToFile ? 0 : PD_HIDEPRINTTOFILE) | (a.PreventWarning ? PD_NOWARNING : 0) |
        (a.Collate ? PD_COLLATE : 0) | PD_USEDEVMODECOPIESANDCOLLATE | PD_RETURNDC | a.flags;
    // PrintRange 1 asks for page numbers and 2 for the selection. Any other value adds neither
    // flag, and the same numbering is read back after the dialog.
    if (a.PrintRange == 1)
        flags |= PD_PAGENUMS;
    else if (a.PrintRange == 2)
        flags |= PD_SELECTION;
    pd.Flags = flags & PrintHooksAndTemplatesCleared;
    pd.lStructSize = PRINTDLG_SIZE;
    pd.hwndOwner = a.Owner;
    // Page numbers pass through toInt16 before going into the unsigned fields, and the dialog
    // allows 1 to 0xFFFF.
    pd.nFromPage = static_cast<std::uint16_t>(DialogErrors::toInt16(a.FromPage));
    pd.nToPage = static_cast<std::uint16_t>(DialogErrors::toInt16(a.ToPage));
    pd.nMinPage = 1;
    pd.nMaxPage = 0xFFFF;
    if (!callDialog(PrintDlgA, pd)) return false;

    a.hdc = pd.hDC;
    a.PrintRange = (pd.Flags & PD_PAGENUMS) ? 1 : (pd.Flags & PD_SELECTION) ? 2 : 0;
    a.FromPage = static_cast<std::int16_t>(pd.nFromPage);
    a.ToPage = static_cast<std::int16_t>(pd.nToPage);
    a.PrintToFile = pd.Flags & PD_PRINTTOFILE;
    // LastDevMode changes only when settings came back, so otherwise GetDevMode still returns the
    // earlier ones.
    if (const std::optional<DEVMODE> settings = takeDevMode(pd.hDevMode)) {
        LastDevMode = *settings;
        a.Copies = LastDevMode.dmCopies;
        a.Collate = LastDevMode.dmCollate == DMCOLLATE_TRUE;
        updatePrinter(a.Printer, LastDevMode);
    }
    return true;
}

DEVMODE cCommonDialog::GetDevMode() const { return LastDevMode; }

bool cCommonDialog::VBPageSetupDlg(PageSetupDlgArgs& a) {
    apiReturn_ = 0;
    extendedError_ = 0;
    PAGESETUPDLG psd;
    psd.Flags = (a.DisableMargins ? PSD_DISABLEMARGINS : 0) |
                (a.DisableOrientation ? PSD_DISABLEORIENTATION : 0) |
                (a.DisablePaper ? PSD_DISABLEPAPER : 0) | (a.DisablePrinter ? PSD_DISABLEPRINTER : 0) |
                PSD_MARGINS | PSD_MINMARGINS | (a.flags & PageSetupHooksAndTemplateCleared);
    // Units 0 means thousandths of an inch, and any other value means hundredths of a millimetre.
    const bool inches = a.Units == 0;
    psd.Flags |= inches ? PSD_INTHOUSANDTHSOFINCHES : PSD_INHUNDREDTHSOFMILLIMETERS;
    const std::int32_t factor = inches ? 1000 : 100;
    psd.lStructSize = PAGESETUPDLG_SIZE;
    psd.hwndOwner = a.Owner;
    psd.rtMargin = {inRecordUnit(a.LeftMargin, factor), inRecordUnit(a.TopMargin, factor),
                    inRecordUnit(a.RightMargin, factor), inRecordUnit(a.BottomMargin, factor)};
    psd.rtMinMargin = {inRecordUnit(a.MinLeftMargin, factor), inRecordUnit(a.MinTopMargin, factor),
                       inRecordUnit(a.MinRightMargin, factor), inRecordUnit(a.MinBottomMargin, factor)};
    // APIReturn and ExtendedError report the outcome as for the print
    // dialog, so that a caller can tell a failure from a cancel.
    if (!callDialog(PageSetupDlgA, psd)) return false;

    a.TopMargin = inCallerUnit(psd.rtMargin.top, factor);
    a.LeftMargin = inCallerUnit(psd.rtMargin.left, factor);
    a.BottomMargin = inCallerUnit(psd.rtMargin.bottom, factor);
    a.RightMargin = inCallerUnit(psd.rtMargin.right, factor);
    a.MinTopMargin = inCallerUnit(psd.rtMinMargin.top, factor);
    a.MinLeftMargin = inCallerUnit(psd.rtMinMargin.left, factor);
    a.MinBottomMargin = inCallerUnit(psd.rtMinMargin.bottom, factor);
    a.MinRightMargin = inCallerUnit(psd.rtMinMargin.right, factor);
    // Page setup settings reach the caller and its printer, but LastDevMode is left as it was.
    if (const std::optional<DEVMODE> settings = takeDevMode(psd.hDevMode)) {
        a.PaperSize = settings->dmPaperSize;
        a.Orientation = settings->dmOrientation;
        a.PrintQuality = settings->dmPrintQuality;
        updatePrinter(a.Printer, *settings);
    }
    return true;
}

void cCommonDialog::RaiseDialogError(std::int32_t code) const {
    // Numbers above 1000 are raised as object errors under the CommonDialog source, with an empty
    // description.
    if (code > 1000)
        throw RuntimeError(MakeObjectError(code), QString(),
                           DialogErrors::executableName() + QStringLiteral(".CommonDialog"));
    // The platform's own text for its error numbers; raising number 0 or less
    // is itself an invalid call.
    QString description;
    switch (code) {
        case ErrorNumber::InvalidProcedureCall:
            description = QStringLiteral("Invalid procedure call or argument");
            break;
        case ErrorNumber::Overflow:
            description = QStringLiteral("Overflow");
            break;
        case 7:
            description = QStringLiteral("Out of memory");
            break;
        default:
            description = QStringLiteral("Application-defined or object-defined error");
    }
    // This check runs after the switch, so for 0 or less its number and text replace the default
    // the switch chose.
    if (code < 1) {
        code = ErrorNumber::InvalidProcedureCall;
        description = QStringLiteral("Invalid procedure call or argument");
    }
    throw RuntimeError(code, description, DialogErrors::executableName() + QStringLiteral(".VBError"));
}

std::int32_t cCommonDialog::MakeObjectError(std::int32_t number) const {
    // The number keeps its low bits and gains fixed high bits: 1001 becomes 0x800403E9.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(number) | 0x80040000u);
}
