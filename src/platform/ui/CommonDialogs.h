#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class QWidget;
struct CHOOSECOLOR;
struct CHOOSEFONT;
struct PRINTDLG;
struct PAGESETUPDLG;

// The platform's open/save/file-title dialogs as plain functions over our own
// record. Text buffers are QStrings that hold NUL characters the way the
// platform's character buffers do; a null QString stands for a null pointer.
// Paths going in and coming out are Windows paths; the backend that shows the
// dialog meets the host through the drive map.

// The open/save record, field for field.
struct OPENFILENAME {
    std::int32_t lStructSize = 0;
    std::int32_t hwndOwner = 0;
    std::int32_t hInstance = 0;
    QString lpstrFilter;  // description NUL pattern NUL ... NUL NUL
    QString lpstrCustomFilter;
    std::int32_t nMaxCustFilter = 0;
    std::int32_t nFilterIndex = 0;  // 1 = first entry
    QString lpstrFile;              // buffer of nMaxFile characters
    std::int32_t nMaxFile = 0;
    QString lpstrFileTitle;  // buffer of nMaxFileTitle characters
    std::int32_t nMaxFileTitle = 0;
    QString lpstrInitialDir;
    QString lpstrTitle;
    std::int32_t Flags = 0;
    std::uint16_t nFileOffset = 0;
    std::uint16_t nFileExtension = 0;
    QString lpstrDefExt;
    std::int32_t lCustData = 0;
    std::intptr_t lpfnHook = 0;
    QString lpTemplateName;
};

// The size the platform expects in lStructSize for this (short) record.
constexpr std::int32_t OPENFILENAME_SIZE = 76;

constexpr std::int32_t OFN_READONLY = 0x1;
constexpr std::int32_t OFN_OVERWRITEPROMPT = 0x2;
constexpr std::int32_t OFN_HIDEREADONLY = 0x4;
constexpr std::int32_t OFN_ENABLEHOOK = 0x20;
constexpr std::int32_t OFN_ENABLETEMPLATE = 0x40;
constexpr std::int32_t OFN_ALLOWMULTISELECT = 0x200;
constexpr std::int32_t OFN_FILEMUSTEXIST = 0x1000;

// Extended error codes (what CommDlgExtendedError reports after a failure).
constexpr std::int32_t CDERR_STRUCTSIZE = 0x0001;
constexpr std::int32_t CDERR_NOTEMPLATE = 0x0003;
constexpr std::int32_t CDERR_NOHOOK = 0x000B;
constexpr std::int32_t FNERR_INVALIDFILENAME = 0x3002;
constexpr std::int32_t FNERR_BUFFERTOOSMALL = 0x3003;

// Modal; nonzero when the user confirmed a file (lpstrFile, lpstrFileTitle,
// nFilterIndex, Flags, nFileOffset, nFileExtension filled), zero on cancel or
// failure. Several files chosen with OFN_ALLOWMULTISELECT come back as
// folder NUL name NUL name ... NUL NUL.
std::int32_t GetOpenFileNameA(OPENFILENAME& ofn);
std::int32_t GetSaveFileNameA(OPENFILENAME& ofn);

// 0 after a confirmed or cancelled dialog, else the failed dialog's code.
std::int32_t CommDlgExtendedError();

// Writes the name part of a path (NUL-terminated) into the buffer of cchSize
// characters. 0 on success, the size needed when the buffer is too small, a
// negative value when the path names no file.
std::int16_t GetFileTitleA(const QString& lpszFile, QString& lpszTitle, std::uint16_t cchSize);

namespace CommonDialogs {

enum class FileDialogKind { Open, Save };

struct FilterEntry {
    QString description;
    QString pattern;  // "*.atr;*.xfd" as the caller wrote it
};

// The entries of a NUL-separated filter list, up to the first empty description.
QList<FilterEntry> filterEntries(const QString& lpstrFilter);

// The entry the dialog starts on (1 = first; 0 when the list is empty).
std::int32_t initialFilterIndex(const OPENFILENAME& ofn);

// Text of a buffer up to its first NUL character.
QString beforeNul(const QString& buffer);

// How a dialog ended.
enum class DialogResult { Confirmed, Cancelled, Failed };

struct FileDialogOutcome {
    using Result = DialogResult;
    Result result = Result::Cancelled;
    std::int32_t error = 0;        // extended error code when Failed
    QStringList files;             // Windows paths when Confirmed
    std::int32_t filterIndex = 0;  // entry left selected, 1 = first
    bool readOnly = false;         // the read-only box as the user left it
};

// What the other dialogs answer (CommonDialogsColourFont.h, CommonDialogsPrint.h).
struct ColorDialogOutcome;
struct FontDialogOutcome;
struct PrintDialogOutcome;
struct PageSetupOutcome;

// What shows the dialogs: Qt's dialogs in the program, a script in tests.
// The records handed in have passed the dialog function's own checks.
class Backend {
public:
    virtual ~Backend() = default;
    virtual FileDialogOutcome showFileDialog(FileDialogKind kind, const OPENFILENAME& ofn) = 0;
    virtual ColorDialogOutcome showColorDialog(const CHOOSECOLOR& cc) = 0;
    virtual FontDialogOutcome showFontDialog(const CHOOSEFONT& cf) = 0;
    virtual PrintDialogOutcome showPrintDialog(const PRINTDLG& pd) = 0;
    virtual PageSetupOutcome showPageSetupDialog(const PAGESETUPDLG& psd) = 0;
    // The name of the printer the dialogs start from; empty when there is none.
    virtual QString defaultPrinterName() = 0;
};

// Installs a backend (nullptr: the Qt one) and returns the one it replaces.
Backend* setBackend(Backend* backend);
Backend& backend();

// The handle to pass as hwndOwner for a window of ours.
std::int32_t windowHandle(QWidget* window);

// What CommDlgExtendedError reports next; set by every dialog function.
void setExtendedError(std::int32_t code);

}  // namespace CommonDialogs
