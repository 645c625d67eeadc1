#pragma once

#include <QString>
#include <cstdint>

struct OPENFILENAME;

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

private:
    QString TrimToNull(const QString& text) const;
    QString GetFilterEntry(const QString& filterList, std::int32_t entry) const;

    OPENFILENAME fileRecord(const QString& Filename, const QString& FileTitle, const QString& Filter,
                            std::int32_t FilterIndex, const QString& InitDir, const QString& DlgTitle,
                            const QString& DefaultExt, std::int32_t Owner, std::int32_t Flags) const;
    template <class Args>
    void writeConfirmed(Args& a, const OPENFILENAME& ofn) const;
    template <class Args>
    void writeUnconfirmed(Args& a, std::int32_t filterIndex) const;
    bool callDialog(std::int32_t (*dialogFunction)(OPENFILENAME&), OPENFILENAME& ofn);

    std::int32_t apiReturn_ = 0;
    std::int32_t extendedError_ = 0;
};
