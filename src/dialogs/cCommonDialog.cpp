/*
 * The two file dialogs build an OPENFILENAME from the caller's argument record with fileRecord,
 * run it through callDialog, and copy the answer back with writeConfirmed or, after a cancel or
 * failure, clear it with writeUnconfirmed. The filter goes in with '|' and ':' turned into NULs
 * and comes back as the chosen entry alone, picked out by GetFilterEntry; names go in padded to
 * 260 characters and come back cut at the first NUL by TrimToNull. Both calls reset APIReturn and
 * ExtendedError first.
 */
#include "dialogs/cCommonDialog.h"

#include "dialogs/DialogErrors.h"
#include "platform/RuntimeError.h"
#include "platform/ui/CommonDialogs.h"

namespace {

constexpr QChar Nul(0);
constexpr qsizetype BufferSize = 260;
// Hooks and templates cannot be offered through this class.
constexpr std::int32_t HookAndTemplateCleared = static_cast<std::int32_t>(0xFFFFFF9F);

// "Desc|pattern:Desc2|pattern2" -> NUL-separated list ending in two NULs.
QString convertFilter(const QString& filter) {
    // The walk counts in 16 bits.
    if (filter.size() >= 32767) DialogErrors::raise(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    // A ':' separates just as '|' does: "All (*.*)| *.*" becomes "All (*.*)", NUL, " *.*", then
    // the two closing NULs.
    QString list = filter;
    for (QChar& c : list)
        if (c == QLatin1Char('|') || c == QLatin1Char(':')) c = Nul;
    return list + Nul + Nul;
}

QString buffer(const QString& text) {
    // Exactly 260 characters passes with no padding; 261 raises error 5.
    if (text.size() > BufferSize)
        DialogErrors::raise(ErrorNumber::InvalidProcedureCall,
                            QStringLiteral("Invalid procedure call or argument"));
    return text + QString(BufferSize - text.size(), Nul);
}

}  // namespace

bool cCommonDialog::VBGetOpenFileName(OpenFileNameArgs& a) {
    apiReturn_ = 0;
    extendedError_ = 0;
    // The caller's own flags pass only through the HookAndTemplateCleared mask; the four booleans
    // add their flags on top.
    const std::int32_t flags = (a.FileMustExist ? OFN_FILEMUSTEXIST : 0) |
                               (a.MultiSelect ? OFN_ALLOWMULTISELECT : 0) | (a.ReadOnly ? OFN_READONLY : 0) |
                               (a.HideReadOnly ? OFN_HIDEREADONLY : 0) | (a.flags & HookAndTemplateCleared);
    OPENFILENAME ofn = fileRecord(a.Filename, a.FileTitle, a.Filter, a.FilterIndex, a.InitDir, a.DlgTitle,
                                  a.DefaultExt, a.Owner, flags);
    if (!callDialog(GetOpenFileNameA, ofn)) {
        // A cancelled open dialog reports FilterIndex -1, a cancelled save dialog 0.
        writeUnconfirmed(a, -1);
        return false;
    }
    writeConfirmed(a, ofn);
    // Only ever set: an unticked box leaves the caller's value.
    if (ofn.Flags & OFN_READONLY) a.ReadOnly = true;
    return true;
}

QString cCommonDialog::TrimToNull(const QString& text) const {
    // Without a NUL the whole text is returned.
    const qsizetype nul = text.indexOf(Nul);
    return nul < 0 ? text : text.left(nul);
}

bool cCommonDialog::VBGetSaveFileName(SaveFileNameArgs& a) {
    apiReturn_ = 0;
    extendedError_ = 0;
    // The save dialog never offers the read-only box.
    const std::int32_t flags =
        (a.OverWritePrompt ? OFN_OVERWRITEPROMPT : 0) | (a.flags & HookAndTemplateCleared) | OFN_HIDEREADONLY;
    OPENFILENAME ofn = fileRecord(a.Filename, a.FileTitle, a.Filter, a.FilterIndex, a.InitDir, a.DlgTitle,
                                  a.DefaultExt, a.Owner, flags);
    if (!callDialog(GetSaveFileNameA, ofn)) {
        writeUnconfirmed(a, 0);
        return false;
    }
    writeConfirmed(a, ofn);
    return true;
}

// Entry n (1 = first) of a NUL-separated list as description NUL pattern.
// Numbers outside the list give "": a position whose description is empty is
// the end of the list, as the dialog itself reads it.
QString cCommonDialog::GetFilterEntry(const QString& filterList, std::int32_t entry) const {
    // With "A", NUL, "a", NUL, "B", NUL, "b", NUL, NUL: entry 2 skips to p = 4 and returns "B",
    // NUL, "b"; entry 3 reaches p = 8, where the next NUL is at p itself, and gives "".
    if (filterList.isEmpty() || entry < 1) return {};
    qsizetype p = 0;
    for (;;) {
        const qsizetype separator = filterList.indexOf(Nul, p);
        if (separator < 0 || separator == p) return {};
        const qsizetype q = filterList.indexOf(Nul, separator + 1);
        if (entry == 1) return q < 0 ? filterList.mid(p) : filterList.mid(p, q - p);
        // A pattern running to the end of the text with no NUL after it leaves no further entry.
        if (q < 0) return {};
        --entry;
        p = q + 1;
    }
}

QString cCommonDialog::VBGetFileTitle(QString& sFile) {
    QString title(BufferSize, Nul);
    // A nonzero result from GetFileTitleA means no title was made, so the caller gets "".
    if (GetFileTitleA(sFile, title, BufferSize) != 0) return {};
    return TrimToNull(title);
}

OPENFILENAME cCommonDialog::fileRecord(const QString& Filename, const QString& FileTitle,
                                       const QString& Filter, std::int32_t FilterIndex,
                                       const QString& InitDir, const QString& DlgTitle,
                                       const QString& DefaultExt, std::int32_t Owner,
                                       std::int32_t Flags) const {
    OPENFILENAME ofn;
    ofn.Flags = Flags;
    ofn.lStructSize = OPENFILENAME_SIZE;
    // With Owner -1 the record's hwndOwner is left as constructed.
    if (Owner != -1) ofn.hwndOwner = Owner;
    // Empty texts go to the dialog as "none" so that it uses its own.
    ofn.lpstrInitialDir = InitDir.isEmpty() ? QString() : InitDir;
    ofn.lpstrTitle = DlgTitle.isEmpty() ? QString() : DlgTitle;
    ofn.lpstrDefExt = DefaultExt.isEmpty() ? QString() : DefaultExt;
    ofn.lpstrFilter = convertFilter(Filter);
    ofn.nFilterIndex = FilterIndex;
    ofn.lpstrFile = buffer(Filename);
    // The size given matches the padding buffer added, so the dialog's answer fits the same 260
    // characters.
    ofn.nMaxFile = BufferSize;
    ofn.lpstrFileTitle = buffer(FileTitle);
    ofn.nMaxFileTitle = BufferSize;
    return ofn;
}

template <class Args>
void cCommonDialog::writeConfirmed(Args& a, const OPENFILENAME& ofn) const {
    a.Filename = TrimToNull(ofn.lpstrFile);
    a.FileTitle = TrimToNull(ofn.lpstrFileTitle);
    // flags come back as the dialog left them, read-only or other bits included.
    a.flags = ofn.Flags;
    a.FilterIndex = ofn.nFilterIndex;
    // Filter is replaced by the single chosen entry, not the whole list that went in.
    a.Filter = GetFilterEntry(ofn.lpstrFilter, ofn.nFilterIndex);
}

template <class Args>
void cCommonDialog::writeUnconfirmed(Args& a, std::int32_t filterIndex) const {
    a.Filename.clear();
    a.FileTitle.clear();
    // After a cancel or failure the caller's flags, names and filter are all emptied.
    a.flags = 0;
    a.FilterIndex = filterIndex;
    a.Filter.clear();
}
