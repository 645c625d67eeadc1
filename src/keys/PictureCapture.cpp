#include "keys/PictureCapture.h"

#include <QElapsedTimer>
#include <QThread>
#include <cmath>
#include <exception>

#include "keys/EmulatorInterface.h"
#include "keys/PressKey.h"
#include "keys/cSendKeys.h"
#include "platform/FileSystem.h"
#include "platform/Keyboard.h"
#include "platform/LineValue.h"
#include "platform/RuntimeError.h"
#include "platform/Shell.h"
#include "platform/Ui.h"
#include "platform/Windows.h"
#include "store/Catalogue.h"
#include "support/FILES.h"

namespace PictureCapture {
namespace {

constexpr int NoCurrentRecord = 3021;
constexpr int InvalidUseOfNull = 94;
constexpr int BadFileName = 52;
constexpr std::uint8_t KeyF1 = 112, KeyF10 = 121;
constexpr int ConverterWaitMs = 5000;

// Runs the part of a capture after its preparation: a failure there (the
// emulator gone, a file busy, the converter missing) ends it without a word.
// Only the end of the program passes.
void quietly(const std::function<void()>& steps) {
    try {
        steps();
    } catch (const Ui::ProgramEnded&) {
        throw;
    } catch (const std::exception&) {
    }
}

QString picturesFolder(const QString& d, const QString& caption) {
    return d + QStringLiteral("ProgramImages\\") + caption;
}

// The category folder below ProgramImages, when the caption names one. A
// folder that exists, a missing ProgramImages folder or a caption that is no
// folder name leave things as they are.
void makeCategoryFolder(const Window& window, const QString& d) {
    try {
        const QString caption = window.currentCaption();
        if (caption.isEmpty() || !isPlainName(caption)) return;
        FileSystem::MkDir(picturesFolder(d, caption));
    } catch (const Ui::ProgramEnded&) {
        throw;
    } catch (const std::exception&) {
    }
}

void removeIfExists(const QString& path) {
    if (FileExists(path)) FileSystem::Kill(path);
}

// Converts the screenshot into the picture of the entry launched last, in the
// folder of the tab that is current now. A caption or name that would put the
// picture anywhere but straight inside that folder gets no picture.
void convert(const Window& window, const QString& d, const QString& screenshotFile) {
    const QString caption = window.currentCaption();
    const QString name = window.lastRunName();
    if (caption.isEmpty() || !isPlainName(caption) || !isPlainName(name + QStringLiteral(".jpg"))) return;
    const qint64 converter =
        Shell(converterCommandLine(d, screenshotFile, caption, name), WindowStyle::MinimizedFocus);
    // The details panel is filled next: a picture still being written would
    // not show. A converter that takes longer is left to finish on its own.
    QElapsedTimer waited;
    waited.start();
    while (ShellCommand::isRunning(converter) && waited.elapsed() < ConverterWaitMs) {
        Ui::doEvents();
        QThread::msleep(10);
    }
}

// The emulator saves its screen, and the picture is made from it when the
// file came within the wait. False when the emulator's window is gone.
bool screenshotAndConvert(const Window& window, const QString& d) {
    const QString snapshot = d + SnapshotFile;
    if (!RequestScreenshot(snapshot, window.pause)) return false;
    if (FileExists(snapshot)) convert(window, d, SnapshotFile);
    return true;
}

// The command-line emulator saves its screen on F10; it is asked every way
// there is, then closed. Ends the whole program.
void captureCommandLineEmulator(const Window& window, const QString& d) {
    AppActivate(QString::fromLatin1(CommandLineEmulatorTitle));
    Beep();
    Ui::doEvents();
    SendKeys(QStringLiteral("{F10}"), true);
    AtariModules::PressKey(KeyF10);
    SendKeys(QStringLiteral("{F10}"), false);
    SendKeys(QStringLiteral("{F1}"), true);
    cSendKeys keys;
    keys.SendKeys(QStringLiteral("{F10}"), true);
    keys.KeyPress(QStringLiteral("F10"), 1);
    keys.SendKeys(QStringLiteral("{F10}"), false);
    SendKeys(QStringLiteral("{F10}"), false);
    keys.SendKeyF10();
    keys.SendKeyF10();
    AtariModules::PressKey(KeyF1);
    window.pause(4.0f);
    Beep();
    SendKeys(QStringLiteral("%{F4}"), true);
    window.pause(0.5f);
    if (FileExists(d + CommandLineSnapshotFile)) {
        Ui::msgBox(QStringLiteral("fuck it worked!"), Ui::OkOnly);
        convert(window, d, CommandLineSnapshotFile);
    }
    Ui::endProgram();
}

bool isBasicListing(const QString& fileName1) {
    const QString ending = fileName1.right(4).toLower();
    return ending == QLatin1String(".bas") || ending == QLatin1String(".lst");
}

}  // namespace

QString atariFolder() {
    const std::optional<ConfigRecord> config = Catalogue().config();
    if (!config) throw RuntimeError(NoCurrentRecord, QStringLiteral("No current record."));
    if (config->atariDir.isNull())
        throw RuntimeError(InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    QString d = config->atariDir.toString();
    if (!d.endsWith(QLatin1Char('\\'))) d += QLatin1Char('\\');
    // The screenshot's path is typed into the emulator and handed to the
    // converter: it has to be one path.
    if (const QString problem = LineValue::problem({{QStringLiteral("AtariDir"), d}}); !problem.isEmpty())
        throw RuntimeError(BadFileName, QStringLiteral("No picture can be taken. ") + problem);
    return d;
}

bool isPlainName(const QString& text) {
    if (text == QLatin1String(".") || text == QLatin1String("..")) return false;
    static const QString reserved = QStringLiteral("\\/:*?\"<>|");
    for (QChar c : text)
        if (c.unicode() < 32 || reserved.contains(c)) return false;
    return true;
}

QString converterCommandLine(const QString& d, const QString& screenshotFile, const QString& caption,
                             const QString& name) {
    return QStringLiteral("%1 \"%2%3\" /convert=\"%4\\%5.jpg\"")
        .arg(ConverterPath, d, screenshotFile, picturesFolder(d, caption), name);
}

std::optional<qint16> delayOf(const QString& answer) {
    const QString text = answer.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    const double rounded = std::nearbyint(value);
    if (rounded < -32768 || rounded > 32767) return std::nullopt;
    return qint16(rounded);
}

void snapRunningProgram(const Window& window) {
    const QString d = atariFolder();
    makeCategoryFolder(window, d);
    quietly([&] {
        removeIfExists(d + SnapshotFile);
        if (!screenshotAndConvert(window, d)) return;
        window.fillDetails();
    });
}

void snapProgram(const Window& window, qint32 programCode, qint16 delay) {
    const QString d = atariFolder();
    const std::optional<ProgramRecord> row = Catalogue().programByCode(programCode);
    makeCategoryFolder(window, d);
    quietly([&] {
        removeIfExists(d + SnapshotFile);
        removeIfExists(d + CommandLineSnapshotFile);
        window.fillDetails();
        window.launch();
        window.pause(float(delay));
        // An entry deleted meanwhile has no file to look at.
        if (!row || row->fileName1.isNull()) return;
        if (isBasicListing(row->fileName1.toString())) {
            captureCommandLineEmulator(window, d);
            return;
        }
        if (!screenshotAndConvert(window, d)) return;
        ExitEmulator(window.pause);
    });
}

}  // namespace PictureCapture
