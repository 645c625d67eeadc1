#pragma once

#include <QList>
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
    // Launches the selected line's entry (prgList_DblClick): true when it
    // was started, false when there was nothing to start (the entry deleted
    // meanwhile); raises when it cannot be started, saying why.
    std::function<bool()> launch;
    // Name of the entry launched last (LastRunName).
    std::function<QString()> lastRunName;
    // A wait in seconds that keeps the window alive (Pause).
    std::function<void(float)> pause;
    // Runs before the capture of a BASIC listing ends the program, with why
    // it made no picture (empty when it did): the batch says what it passed
    // over. May be left empty.
    std::function<void(const QString& why)> beforeProgramEnds;
};

// An entry the picture batch went past without a picture, and why.
struct PassedOver {
    QString name;
    QString why;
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

// Makes the folder of the caption's pictures below ProgramImages in d
// unless it is there; why it is not there when it cannot be made (the
// folder ProgramImages missing too), naming it. Empty when it is there.
QString makePicturesFolder(const QString& d, const QString& caption);

// The converter's command line for a screenshot file in d (snapshot.png or
// atari000.pcx); the two paths are quoted so that blanks stay inside them.
QString converterCommandLine(const QString& d, const QString& screenshotFile, const QString& caption,
                             const QString& name);

// The delay answer of the batch as a whole number of seconds (16-bit range,
// halves to even); none for an empty answer or one that is no such number.
std::optional<qint16> delayOf(const QString& answer);

// The captures answer why they made no picture, in sentences that name the
// file or folder concerned (a left-over snapshot.png that cannot be
// removed, a screenshot the emulator did not write, a category folder that
// cannot be made, a converter that cannot be started); empty when the
// converter was started on a new screenshot.

// The single capture of the emulator that runs now (SnapRunningProgram).
// Raises only before its preparation (no Config row).
QString snapRunningProgram(const Window& window);

// Launch, wait and capture one entry, then close the emulator (SnapProgram).
// An entry that cannot be started is not waited for: the launch's refusal
// is the answer. A BASIC listing is captured from the command-line emulator
// and then ends the whole program (Ui::endProgram).
QString snapProgram(const Window& window, qint32 programCode, qint16 delay);

// The single capture's message for a capture that made no picture.
QString noPictureMessage(const QString& why);

// The one message at the end of a picture batch that passed over entries;
// empty when it passed over none.
QString passedOverMessage(const QList<PassedOver>& passed);

}  // namespace PictureCapture
