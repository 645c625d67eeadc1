/*
 * Implements the open, save and file-title functions over the OPENFILENAME record, plus helpers
 * the other dialog files share. runFileDialog checks the record and hands it to the backend, which
 * is the Qt one unless setBackend installed another. It then writes the chosen paths back as the
 * platform's NUL-separated buffer with its offsets. A failure sets lastExtendedError, which
 * CommDlgExtendedError reports, and returns 0; a cancel returns 0 and leaves the code at 0.
 */
#include "platform/ui/CommonDialogs.h"

#include "platform/files/Drives.h"

namespace CommonDialogs {
Backend& qtBackend();  // CommonDialogsQt.cpp
}

namespace {

constexpr QChar Nul(0);

CommonDialogs::Backend* installed = nullptr;
std::int32_t lastExtendedError = 0;

// Name part of a Windows path: after the last "\", "/" or drive colon.
qsizetype nameStart(const QString& path) {
    // For "C:\D\a.atr" the last separator is at 4, so the name starts at 5; a path ending in a
    // separator gives its own length.
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':')) start = i + 1;
    }
    return start;
}

// Text written into a buffer of `size` characters, padded with NULs.
QString padded(const QString& text, qsizetype size) {
    return text + QString(qMax<qsizetype>(0, size - text.size()), Nul);
}

std::int32_t fail(std::int32_t code) {
    lastExtendedError = code;
    return 0;
}

// The buffer text of the chosen files: one full path, or the folder followed by
// the names when several were chosen. Includes the terminating NUL(s).
QString fileBuffer(const QStringList& files, qsizetype* nameOffset) {
    if (files.size() == 1) {
        *nameOffset = nameStart(files.first());
        return files.first() + Nul;
    }
    const QString& first = files.first();
    // The folder comes from the first file alone, without its trailing separator.
    QString folder = first.left(qMax<qsizetype>(0, nameStart(first) - 1));
    if (folder.size() == 2 && Drives::hasDriveLetter(folder))
        folder += QLatin1Char('\\');  // a drive root keeps its backslash
    QString text = folder + Nul;
    *nameOffset = text.size();
    // Each name is that file's own name part: "C:\D\a.atr" and "C:\D\b.atr" give "C:\D" NUL
    // "a.atr" NUL "b.atr" NUL NUL, with nameOffset 5.
    for (const QString& file : files) text += file.mid(nameStart(file)) + Nul;
    return text + Nul;
}

std::int32_t runFileDialog(CommonDialogs::FileDialogKind kind, OPENFILENAME& ofn) {
    using CommonDialogs::FileDialogOutcome;
    // Cleared first, so that a confirmed or cancelled dialog leaves 0 behind.
    lastExtendedError = 0;
    if (ofn.lStructSize != OPENFILENAME_SIZE) return fail(CDERR_STRUCTSIZE);
    // Dialog hooks and templates are platform code; nothing here can run them.
    if (ofn.Flags & OFN_ENABLEHOOK) return fail(CDERR_NOHOOK);
    if (ofn.Flags & OFN_ENABLETEMPLATE) return fail(CDERR_NOTEMPLATE);

    const FileDialogOutcome outcome = CommonDialogs::backend().showFileDialog(kind, ofn);
    if (outcome.result == FileDialogOutcome::Result::Cancelled) return 0;
    if (outcome.result == FileDialogOutcome::Result::Failed) return fail(outcome.error);
    if (outcome.files.isEmpty()) return fail(FNERR_INVALIDFILENAME);
    // A confirmed dialog with no files, or with a path that is empty or ends at a separator,
    // counts as an invalid name.
    for (const QString& file : outcome.files)
        if (file.isEmpty() || nameStart(file) == file.size()) return fail(FNERR_INVALIDFILENAME);

    qsizetype nameOffset = 0;
    const QString text = fileBuffer(outcome.files, &nameOffset);
    // The NULs count against nMaxFile, so a 9-character path needs a buffer of at least 10.
    if (text.size() > ofn.nMaxFile) return fail(FNERR_BUFFERTOOSMALL);
    ofn.lpstrFile = padded(text, ofn.nMaxFile);
    ofn.nFileOffset = static_cast<std::uint16_t>(nameOffset);
    if (outcome.files.size() == 1) {
        const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
        // For "C:\a.atr" the dot at 4 gives 5; with no dot in the name part it points at the
        // terminating NUL.
        ofn.nFileExtension = static_cast<std::uint16_t>(dot >= nameOffset ? dot + 1 : text.size() - 1);
    } else {
        ofn.nFileExtension = 0;
    }

    if (!ofn.lpstrFileTitle.isNull() && ofn.nMaxFileTitle > 0) {
        const QString title = outcome.files.size() == 1 ? outcome.files.first().mid(nameOffset) : QString();
        // Cut to nMaxFileTitle - 1, so a NUL always follows; with several files the title is all
        // NULs.
        ofn.lpstrFileTitle = padded(title.left(ofn.nMaxFileTitle - 1), ofn.nMaxFileTitle);
    }
    ofn.nFilterIndex = outcome.filterIndex;
    // Only the open dialog reports the read-only box; a save leaves the flag as the caller set it.
    if (kind == CommonDialogs::FileDialogKind::Open) {
        if (outcome.readOnly)
            ofn.Flags |= OFN_READONLY;
        else
            ofn.Flags &= ~OFN_READONLY;
    }
    return 1;
}

}  // namespace

std::int32_t GetOpenFileNameA(OPENFILENAME& ofn) {
    return runFileDialog(CommonDialogs::FileDialogKind::Open, ofn);
}

std::int32_t GetSaveFileNameA(OPENFILENAME& ofn) {
    return runFileDialog(CommonDialogs::FileDialogKind::Save, ofn);
}

std::int32_t CommDlgExtendedError() { return lastExtendedError; }

std::int16_t GetFileTitleA(const QString& lpszFile, QString& lpszTitle, std::uint16_t cchSize) {
    const QString path = CommonDialogs::beforeNul(lpszFile);
    const QString name = path.mid(nameStart(path));
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return -1;
    for (const QChar c : name)
        if (c.unicode() < 32 || QStringLiteral("*?\"<>|").contains(c)) return -1;
    // The size needed counts the NUL and is capped at 32767 to fit the 16-bit result.
    if (name.size() + 1 > cchSize) return static_cast<std::int16_t>(qMin<qsizetype>(name.size() + 1, 32767));
    lpszTitle = padded(name + Nul, cchSize);
    return 0;
}

namespace CommonDialogs {

QList<FilterEntry> filterEntries(const QString& lpstrFilter) {
    QList<FilterEntry> entries;
    const QStringList parts = lpstrFilter.split(Nul);
    // Parts pair up as description and pattern: "Disks" NUL "*.atr" NUL NUL splits into "Disks",
    // "*.atr", "" and "", giving one entry, and a lone last part is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i).isEmpty()) break;  // an empty description ends the list
        entries.append({parts.at(i), parts.at(i + 1)});
    }
    return entries;
}

std::int32_t initialFilterIndex(const OPENFILENAME& ofn) {
    const auto count = static_cast<std::int32_t>(filterEntries(ofn.lpstrFilter).size());
    if (count == 0) return 0;
    // An index of 0, or one past the last entry, starts on the first entry.
    return ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= count ? ofn.nFilterIndex : 1;
}

QString beforeNul(const QString& buffer) {
    const qsizetype nul = buffer.indexOf(Nul);
    return nul < 0 ? buffer : buffer.left(nul);
}

Backend* setBackend(Backend* backend) {
    Backend* previous = installed;
    installed = backend;
    return previous;
}

Backend& backend() { return installed ? *installed : qtBackend(); }

void setExtendedError(std::int32_t code) { lastExtendedError = code; }

}  // namespace CommonDialogs
