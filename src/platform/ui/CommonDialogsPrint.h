#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/ui/CommonDialogs.h"

// The platform's print and page-setup dialogs as plain functions over our own
// records, the movable memory in which they hand back the printer settings
// (DEVMODE), and printer device contexts.

// Printer settings, field for field. The names hold the record's 32
// characters, NULs included.
struct DEVMODE {
    QString dmDeviceName;
    std::int16_t dmSpecVersion = 0;
    std::int16_t dmDriverVersion = 0;
    std::int16_t dmSize = 0;
    std::int16_t dmDriverExtra = 0;
    std::int32_t dmFields = 0;
    std::int16_t dmOrientation = 0;
    std::int16_t dmPaperSize = 0;
    std::int16_t dmPaperLength = 0;
    std::int16_t dmPaperWidth = 0;
    std::int16_t dmScale = 0;
    std::int16_t dmCopies = 0;
    std::int16_t dmDefaultSource = 0;
    std::int16_t dmPrintQuality = 0;
    std::int16_t dmColor = 0;
    std::int16_t dmDuplex = 0;
    std::int16_t dmYResolution = 0;
    std::int16_t dmTTOption = 0;
    std::int16_t dmCollate = 0;
    QString dmFormName;
    std::int16_t dmLogPixels = 0;
    std::int32_t dmBitsPerPel = 0;
    std::int32_t dmPelsWidth = 0;
    std::int32_t dmPelsHeight = 0;
    std::int32_t dmDisplayFlags = 0;
    std::int32_t dmDisplayFrequency = 0;

    bool operator==(const DEVMODE&) const = default;
};
// Size of the record's ANSI byte image.
constexpr int DEVMODE_SIZE = 124;
constexpr int CCHDEVICENAME = 32;

constexpr std::int32_t DM_ORIENTATION = 0x1;
constexpr std::int32_t DM_PAPERSIZE = 0x2;
constexpr std::int32_t DM_PAPERLENGTH = 0x4;
constexpr std::int32_t DM_PAPERWIDTH = 0x8;
constexpr std::int32_t DM_COPIES = 0x100;
constexpr std::int32_t DM_PRINTQUALITY = 0x400;
constexpr std::int32_t DM_COLOR = 0x800;
constexpr std::int32_t DM_DUPLEX = 0x1000;
constexpr std::int32_t DM_YRESOLUTION = 0x2000;
constexpr std::int32_t DM_COLLATE = 0x8000;
constexpr std::int16_t DMORIENT_PORTRAIT = 1;
constexpr std::int16_t DMORIENT_LANDSCAPE = 2;
constexpr std::int16_t DMPAPER_LETTER = 1;
constexpr std::int16_t DMPAPER_USER = 256;
constexpr std::int16_t DMCOLLATE_TRUE = 1;

struct PRINTDLG {
    std::int32_t lStructSize = 0;
    std::int32_t hwndOwner = 0;
    std::int32_t hDevMode = 0;  // movable memory holding a DEVMODE
    std::int32_t hDevNames = 0;
    std::int32_t hDC = 0;
    std::int32_t Flags = 0;
    std::uint16_t nFromPage = 0;
    std::uint16_t nToPage = 0;
    std::uint16_t nMinPage = 0;
    std::uint16_t nMaxPage = 0;
    std::uint16_t nCopies = 0;
    std::int32_t hInstance = 0;
    std::int32_t lCustData = 0;
    std::int32_t lpfnPrintHook = 0;
    std::int32_t lpfnSetupHook = 0;
    std::int32_t lpPrintTemplateName = 0;
    std::int32_t lpSetupTemplateName = 0;
    std::int32_t hPrintTemplate = 0;
    std::int32_t hSetupTemplate = 0;
};
constexpr std::int32_t PRINTDLG_SIZE = 66;

constexpr std::int32_t PD_SELECTION = 0x1;
constexpr std::int32_t PD_PAGENUMS = 0x2;
constexpr std::int32_t PD_NOSELECTION = 0x4;
constexpr std::int32_t PD_NOPAGENUMS = 0x8;
constexpr std::int32_t PD_COLLATE = 0x10;
constexpr std::int32_t PD_PRINTTOFILE = 0x20;
constexpr std::int32_t PD_NOWARNING = 0x80;
constexpr std::int32_t PD_RETURNDC = 0x100;
constexpr std::int32_t PD_ENABLEPRINTHOOK = 0x1000;
constexpr std::int32_t PD_ENABLESETUPHOOK = 0x2000;
constexpr std::int32_t PD_ENABLEPRINTTEMPLATE = 0x4000;
constexpr std::int32_t PD_ENABLESETUPTEMPLATE = 0x8000;
constexpr std::int32_t PD_USEDEVMODECOPIESANDCOLLATE = 0x40000;
constexpr std::int32_t PD_DISABLEPRINTTOFILE = 0x80000;
constexpr std::int32_t PD_HIDEPRINTTOFILE = 0x100000;

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const RECT&) const = default;
};

struct PAGESETUPDLG {
    std::int32_t lStructSize = 0;
    std::int32_t hwndOwner = 0;
    std::int32_t hDevMode = 0;
    std::int32_t hDevNames = 0;
    std::int32_t Flags = 0;
    POINT ptPaperSize;  // in the record's unit
    RECT rtMinMargin;   // in the record's unit
    RECT rtMargin;      // in the record's unit
    std::int32_t hInstance = 0;
    std::int32_t lCustData = 0;
    std::int32_t lpfnPageSetupHook = 0;
    std::int32_t lpfnPagePaintHook = 0;
    std::int32_t lpPageSetupTemplateName = 0;
    std::int32_t hPageSetupTemplate = 0;
};
constexpr std::int32_t PAGESETUPDLG_SIZE = 84;

constexpr std::int32_t PSD_MINMARGINS = 0x1;
constexpr std::int32_t PSD_MARGINS = 0x2;
constexpr std::int32_t PSD_INTHOUSANDTHSOFINCHES = 0x4;
constexpr std::int32_t PSD_INHUNDREDTHSOFMILLIMETERS = 0x8;
constexpr std::int32_t PSD_DISABLEMARGINS = 0x10;
constexpr std::int32_t PSD_DISABLEPRINTER = 0x20;
constexpr std::int32_t PSD_DISABLEORIENTATION = 0x100;
constexpr std::int32_t PSD_DISABLEPAPER = 0x200;
constexpr std::int32_t PSD_ENABLEPAGESETUPHOOK = 0x2000;
constexpr std::int32_t PSD_ENABLEPAGESETUPTEMPLATE = 0x8000;
constexpr std::int32_t PSD_ENABLEPAGEPAINTHOOK = 0x40000;

// Modal; nonzero when the user confirmed. Then hDevMode is fresh movable
// memory holding the chosen settings (release it with GlobalFree), nFromPage,
// nToPage and the range and print-to-file bits of Flags are set, and with
// PD_RETURNDC hDC is a device context of the chosen printer (release it with
// DeleteDC). No DEVNAMES is handed back: hDevNames stays as it was.
std::int32_t PrintDlgA(PRINTDLG& pd);

// Modal; nonzero when the user confirmed: rtMargin, ptPaperSize and a fresh
// hDevMode as above. With PSD_MINMARGINS no margin comes back below its
// minimum.
std::int32_t PageSetupDlgA(PAGESETUPDLG& psd);

// Movable memory: a handle, locked for a pointer to its bytes.
std::int32_t GlobalAllocCopy(const QByteArray& bytes);  // a handle holding these bytes
void* GlobalLock(std::int32_t hMem);                    // nullptr for an unknown handle
std::int32_t GlobalUnlock(std::int32_t hMem);           // nonzero while still locked
std::int32_t GlobalFree(std::int32_t hMem);             // 0 when freed, else the handle
void RtlMoveMemory(void* destination, const void* source, std::size_t length);

// Releases a device context; nonzero when it was one.
std::int32_t DeleteDC(std::int32_t hdc);

namespace CommonDialogs {

// The ANSI byte image of a DEVMODE (DEVMODE_SIZE bytes, little-endian) and
// back; bytes past `length` read as zero.
QByteArray devModeBytes(const DEVMODE& dm);
DEVMODE devModeFromBytes(const void* bytes, std::size_t length);

// A name as a fixed 32-character field: cut to leave a terminating NUL,
// then filled up with NULs.
QString fixedName(const QString& name);

// Settings of a printer as the dialogs start them: one portrait copy on
// letter paper, not collated.
DEVMODE defaultDevMode(const QString& printerName);

// A device context of the named printer.
std::int32_t createPrinterDC(const QString& printerName);
bool isPrinterDC(std::int32_t hdc);

struct PrintDialogOutcome {
    enum class Range { All, Pages, Selection };
    DialogResult result = DialogResult::Cancelled;
    std::int32_t error = 0;
    QString printerName;
    DEVMODE settings;
    Range range = Range::All;
    std::uint16_t fromPage = 0;
    std::uint16_t toPage = 0;
    bool printToFile = false;
};

struct PageSetupOutcome {
    DialogResult result = DialogResult::Cancelled;
    std::int32_t error = 0;
    QString printerName;
    DEVMODE settings;
    RECT margins;  // in the record's unit
    POINT paperSize;
};

}  // namespace CommonDialogs
