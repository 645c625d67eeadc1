#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

#include "platform/ui/CommonDialogsPrint.h"

struct OPENFILENAME;
class PrinterObject;
class StdFont;

// The common-dialog wrapper: one dialog member per call; the answers come back
// through the same argument records (every field is both input and output)
// and through the member's result.
class cCommonDialog {
public:
    static inline const QString DefaultFilter = QStringLiteral("All (*.*)| *.*");

    // Arguments of VBGetOpenFileName with their defaults.
    struct OpenFileNameArgs {
        QString Filename;
        QString FileTitle;
        bool FileMustExist = true;
        bool MultiSelect = false;
        bool ReadOnly = false;
        bool HideReadOnly = false;
        QString Filter = DefaultFilter;
        std::int32_t FilterIndex = 1;
        QString InitDir;
        QString DlgTitle;
        QString DefaultExt;
        std::int32_t Owner = -1;  // -1: no owner
        std::int32_t flags = 0;
    };

    // Arguments of VBGetSaveFileName with their defaults.
    struct SaveFileNameArgs {
        QString Filename;
        QString FileTitle;
        bool OverWritePrompt = true;
        QString Filter = DefaultFilter;
        std::int32_t FilterIndex = 1;
        QString InitDir;
        QString DlgTitle;
        QString DefaultExt;
        std::int32_t Owner = -1;
        std::int32_t flags = 0;
    };

    // Arguments of VBChooseColor with their defaults (Color is required).
    struct ChooseColorArgs {
        std::int32_t Color = 0;  // &H00BBGGRR
        bool AnyColor = true;
        bool FullOpen = false;
        bool DisableFullOpen = false;
        std::int32_t Owner = -1;
        std::int32_t flags = 0;
    };

    // Arguments of VBChooseFont with their defaults (CurFont is required).
    struct ChooseFontArgs {
        StdFont* CurFont = nullptr;
        std::int32_t PrinterDC = -1;  // -1: none given
        std::int32_t Owner = -1;
        std::int32_t Color = 0;
        std::int32_t MinSize = 0;
        std::int32_t MaxSize = 0;
        std::int32_t flags = 0;
    };

    // Arguments of VBPrintDlg with their defaults (hdc is required).
    struct PrintDlgArgs {
        std::int32_t hdc = 0;
        std::int32_t PrintRange = 0;  // 0 all, 1 FromPage to ToPage, 2 selection
        bool DisablePageNumbers = false;
        std::int32_t FromPage = 1;
        std::int32_t ToPage = -1;
        bool DisableSelection = false;
        std::int16_t Copies = 0;
        bool ShowPrintToFile = false;
        bool DisablePrintToFile = true;
        bool PrintToFile = false;
        bool Collate = false;
        bool PreventWarning = false;
        std::int32_t Owner = 0;
        PrinterObject* Printer = nullptr;
        std::int32_t flags = 0;
    };

    // Arguments of VBPageSetupDlg with their defaults. Margins are whole
    // inches with Units 0, whole millimetres otherwise.
    struct PageSetupDlgArgs {
        std::int32_t Owner = 0;
        bool DisableMargins = false;
        bool DisableOrientation = false;
        bool DisablePaper = false;
        bool DisablePrinter = false;
        std::int32_t LeftMargin = 0;
        std::int32_t MinLeftMargin = 0;
        std::int32_t RightMargin = 0;
        std::int32_t MinRightMargin = 0;
        std::int32_t TopMargin = 0;
        std::int32_t MinTopMargin = 0;
        std::int32_t BottomMargin = 0;
        std::int32_t MinBottomMargin = 0;
        std::int32_t PaperSize = 1;
        std::int32_t Orientation = 1;
        std::int32_t PrintQuality = -1;
        std::int32_t Units = 0;
        PrinterObject* Printer = nullptr;
        std::int32_t flags = 0;
    };

    // Result of the last dialog function called through this instance.
    std::int32_t APIReturn() const { return apiReturn_; }
    // Extended error of the last dialog that failed; 0 after a cancel.
    std::int32_t ExtendedError() const { return extendedError_; }

    // True when the user confirmed a file. Raise RuntimeError 5 (Filename or
    // FileTitle over 260 characters) or 6 (Filter of 32,767 characters or
    // more) before any dialog is shown, with the arguments untouched.
    bool VBGetOpenFileName(OpenFileNameArgs& args);
    bool VBGetSaveFileName(SaveFileNameArgs& args);

    // The file's title (name without folder); "" when the path names no file.
    QString VBGetFileTitle(QString& sFile);

    // True when the user confirmed a colour; Color is -1 otherwise. Leaves
    // ExtendedError as the dialog member before it left it when confirmed.
    bool VBChooseColor(ChooseColorArgs& args);
    // The custom colour i (0 to 15) the colour dialog shows; -1 for any other
    // i. Setting one outside 0 to 15 changes nothing.
    std::int32_t CustomColor(std::int16_t i);
    void setCustomColor(std::int16_t i, std::int32_t iValue);

    // True when the user confirmed a font, which is then set on CurFont.
    // PrinterDC and flags keep what the member made of them whatever the
    // outcome. Raises 91 without a font, 484 when the current printer is
    // wanted and there is none, 6 for a size the records cannot hold.
    bool VBChooseFont(ChooseFontArgs& args);

    // True when the user confirmed printing; nothing changes otherwise.
    // Raises 6 for a FromPage or ToPage outside 16 bits.
    bool VBPrintDlg(PrintDlgArgs& args);
    // True when the user confirmed the page setup; nothing changes otherwise.
    // Raises 6 for a margin too large for the dialog's unit.
    bool VBPageSetupDlg(PageSetupDlgArgs& args);

private:
    friend struct cCommonDialogAccess;  // tests of the private members

    void LoadSystemCustomColors();
    DEVMODE GetDevMode() const;
    [[noreturn]] void RaiseDialogError(std::int32_t code) const;
    void StringToBytes(QByteArray& bytes, QString& text) const;
    QString BytesToString(const QByteArray& bytes) const;
    std::int32_t MakeObjectError(std::int32_t number) const;
    bool IsArrayUndimensioned(const QByteArray& bytes) const;

    QString TrimToNull(const QString& text) const;
    QString GetFilterEntry(const QString& filterList, std::int32_t entry) const;

    OPENFILENAME fileRecord(const QString& Filename, const QString& FileTitle, const QString& Filter,
                            std::int32_t FilterIndex, const QString& InitDir, const QString& DlgTitle,
                            const QString& DefaultExt, std::int32_t Owner, std::int32_t Flags) const;
    template <class Args>
    void writeConfirmed(Args& a, const OPENFILENAME& ofn) const;
    template <class Args>
    void writeUnconfirmed(Args& a, std::int32_t filterIndex) const;
    // Calls the dialog function: APIReturn is its result; on a zero result
    // ExtendedError takes the platform's code.
    template <class Record>
    bool callDialog(std::int32_t (*dialogFunction)(Record&), Record& record);

    std::array<std::int32_t, 16> CustomColors{};
    bool CustomColorsLoaded = false;
    std::int32_t apiReturn_ = 0;
    std::int32_t extendedError_ = 0;
    DEVMODE LastDevMode;
};

template <class Record>
bool cCommonDialog::callDialog(std::int32_t (*dialogFunction)(Record&), Record& record) {
    apiReturn_ = dialogFunction(record);
    if (apiReturn_ != 0) return true;
    extendedError_ = CommDlgExtendedError();
    return false;
}
