#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

// Taking an entry's picture from the running emulator: the emulator saves a
// screenshot into the Atari folder, and IrfanView converts it into
// ProgramImages\<caption of the current tab>\<name of the entry launched
// last>.jpg, which the details panel shows. The window supplies the hooks;
// everything else is here.
namespace PictureCapture {

// What a capture needs from the main window.
struct Window {
    // Makes tab CurrentTab the current tab again and answers its caption.
    std::function<QString()> currentCaption;
    // Fills the details panel for the selected line (prgList_Click).
    std::function<void()> fillDetails;
    // Launches the selected line's entry (prgList_DblClick).
    std::function<void()> launch;
    // Name of the entry launched last (LastRunName).
    std::function<QString()> lastRunName;
    // A wait in seconds that keeps the window alive (Pause).
    std::function<void(float)> pause;
};

inline const QString ConverterPath = QStringLiteral("C:\\program files\\Irfanview\\i_view32.exe");
inline const QString SnapshotFile = QStringLiteral("snapshot.png");
inline const QString CommandLineSnapshotFile = QStringLiteral("atari000.pcx");

// The Atari folder d: Config.AtariDir of the catalogue at DatabasePath with
// "\" appended when it does not end in one. RuntimeError 3021 without a
// Config row, 94 when AtariDir is Null, 52 when it holds a line break or a
// double quote (no picture path can be made of it).
QString atariFolder();

// Whether text can stand as one file or folder name inside its folder: none
// of \ / : * ? " < > | or control characters, and not "." or "..".
bool isPlainName(const QString& text);

// The converter's command line for a screenshot file in d (snapshot.png or
// atari000.pcx); the two paths are quoted so that blanks stay inside them.
QString converterCommandLine(const QString& d, const QString& screenshotFile, const QString& caption,
                             const QString& name);

// The delay answer of the batch as a whole number of seconds (16-bit range,
// halves to even); none for an empty answer or one that is no such number.
std::optional<qint16> delayOf(const QString& answer);

// The single capture of the emulator that runs now (SnapRunningProgram).
// Fails only before its preparation (no Config row); after it, any failure
// ends the capture quietly.
void snapRunningProgram(const Window& window);

// Launch, wait and capture one entry, then close the emulator (SnapProgram).
// A BASIC listing is captured from the command-line emulator and then ends
// the whole program (Ui::endProgram).
void snapProgram(const Window& window, qint32 programCode, qint16 delay);

}  // namespace PictureCapture
