#include "keys/PictureCapture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cmath>
#include <exception>

#include "keys/EmulatorInterface.h"
#include "keys/PressKey.h"
#include "keys/cSendKeys.h"
#include "platform/LineBreaks.h"
#include "platform/LineValue.h"
#include "platform/RuntimeError.h"
#include "platform/files/Drives.h"
#include "platform/files/FileError.h"
#include "platform/files/HeldFolder.h"
#include "platform/files/WholeFile.h"
#include "platform/keyboard/Keyboard.h"
#include "platform/keyboard/Windows.h"
#include "platform/processes/Shell.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"
#include "support/FILES.h"
#include "support/OwnFile.h"

namespace PictureCapture {
namespace {

constexpr int NoCurrentRecord = 3021;
constexpr int InvalidUseOfNull = 94;
constexpr int BadFileName = 52;
constexpr std::uint8_t KeyF1 = 112, KeyF10 = 121;
constexpr int ConverterWaitMs = 5000;
// More would make a message taller than the screen.
constexpr int PassedOverShown = 20;

// Why a capture ends without a picture, carried out of its steps.
struct NoPicture {
    QString why;
};

// Runs the part of a capture after its preparation and answers why it made
// no picture; empty when the converter was started. A failure of another
// part (the launch refusing an entry, the emulator gone) is the answer too.
// Only the end of the program passes.
QString capture(const std::function<void()>& steps) {
    try {
        steps();
        return {};
    } catch (const NoPicture& stop) {
        return stop.why;
    } catch (const Ui::ProgramEnded&) {
        throw;
    } catch (const RuntimeError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

// The details fill after a capture: the picture is made or not by then,
// whatever the fill meets.
void fillQuietly(const Window& window) {
    try {
        window.fillDetails();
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
// folder name leave things as they are; the conversion says why it could
// not be made.
void makeCategoryFolder(const Window& window, const QString& d) {
    try {
        const QString caption = window.currentCaption();
        if (!caption.isEmpty() && isPlainName(caption)) makePicturesFolder(d, caption);
    } catch (const Ui::ProgramEnded&) {
        throw;
    } catch (const std::exception&) {
    }
}

// snapshot.png and atari000.pcx are the program's own: one left from an
// earlier picture goes whatever its mode, or nothing is captured.
void removeIfExists(const QString& path) {
    if (const int error = OwnFile::clear(path))
        throw NoPicture{QStringLiteral("%1, left from an earlier picture, cannot be removed: %2.")
                            .arg(path, FileError::text(error))};
}

// Converts the screenshot into the picture of the entry launched last, in the
// folder of the tab that is current now. A caption or name that would put the
// picture anywhere but straight inside that folder gets no picture.
void convert(const Window& window, const QString& d, const QString& screenshotFile) {
    const QString caption = window.currentCaption();
    const QString name = window.lastRunName();
    if (caption.isEmpty())
        throw NoPicture{
            QStringLiteral("The current tab has no caption, so there is no folder for its pictures.")};
    if (!isPlainName(caption))
        throw NoPicture{QStringLiteral("The caption of the current tab, \"%1\", cannot be a folder name.")
                            .arg(LineBreaks::shown(caption))};
    if (!isPlainName(name + QStringLiteral(".jpg")))
        throw NoPicture{QStringLiteral("The name of the entry launched last, \"%1\", cannot be a file name.")
                            .arg(LineBreaks::shown(name))};
    if (const QString problem = makePicturesFolder(d, caption); !problem.isEmpty()) throw NoPicture{problem};
    qint64 converter = 0;
    try {
        converter =
            Shell(converterCommandLine(d, screenshotFile, caption, name), WindowStyle::MinimizedFocus);
    } catch (const RuntimeError& e) {
        throw NoPicture{
            QStringLiteral("The converter %1 cannot be started: %2").arg(ConverterPath, e.description())};
    }
    // The details panel is filled next: a picture still being written would
    // not show. A converter that takes longer is left to finish on its own.
    QElapsedTimer waited;
    waited.start();
    while (ShellCommand::isRunning(converter) && waited.elapsed() < ConverterWaitMs) {
        Ui::doEvents();
        QThread::msleep(10);
    }
}

// The emulator saves its screen: false when its window is gone.
bool requestScreenshot(const Window& window, const QString& d) {
    return RequestScreenshot(d + SnapshotFile, window.pause);
}

QString windowMissing(const QString& title, const QString& screenshot) {
    return QStringLiteral(
               "The emulator's window (its title begins \"%1\") is not there, so the screenshot %2 "
               "was not taken.")
        .arg(title, screenshot);
}

// The picture is made from the screenshot when the file came within the wait.
void convertScreenshot(const Window& window, const QString& d) {
    if (!FileExists(d + SnapshotFile))
        throw NoPicture{QStringLiteral("The emulator did not write the screenshot %1 within half a second.")
                            .arg(d + SnapshotFile)};
    convert(window, d, SnapshotFile);
}

// The command-line emulator saves its screen on F10; it is asked every way
// there is, then closed. Ends the whole program.
void captureCommandLineEmulator(const Window& window, const QString& d) {
    const QString title = QString::fromLatin1(CommandLineEmulatorTitle);
    if (!TryAppActivate(title)) throw NoPicture{windowMissing(title, d + CommandLineSnapshotFile)};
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
    const QString why = capture([&] {
        if (!FileExists(d + CommandLineSnapshotFile))
            throw NoPicture{QStringLiteral("The command-line emulator did not write the screenshot %1.")
                                .arg(d + CommandLineSnapshotFile)};
        Ui::msgBox(QStringLiteral("fuck it worked!"), Ui::OkOnly);
        convert(window, d, CommandLineSnapshotFile);
    });
    if (window.beforeProgramEnds) window.beforeProgramEnds(why);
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

QString makePicturesFolder(const QString& d, const QString& caption) {
    const QString folder = picturesFolder(d, caption);
    const QString host = Drives::toHost(folder);
    if (host.isEmpty())
        return QStringLiteral("The folder %1 cannot be made: its drive is not in the drive map.").arg(folder);
    if (QFileInfo(host).isDir()) return {};
    int error = 0;
    QByteArray name;
    const HeldFolder images = OwnFile::folderOf(folder, &name, &error);
    if (images.isOpen() && images.make(name, &error).isOpen()) return {};
    if (!images.isOpen() && (error == ENOENT || error == ENOTDIR))
        return QStringLiteral("The folder %1 cannot be made: the folder %2 is not there.")
            .arg(folder, d + QStringLiteral("ProgramImages"));
    const QString why =
        error == EEXIST ? QStringLiteral("a file of that name stands there") : FileError::text(error);
    return QStringLiteral("The folder %1 cannot be made: %2.").arg(folder, why);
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

QString snapRunningProgram(const Window& window) {
    const QString d = atariFolder();
    makeCategoryFolder(window, d);
    bool asked = false;
    const QString why = capture([&] {
        removeIfExists(d + SnapshotFile);
        if (!requestScreenshot(window, d))
            throw NoPicture{windowMissing(QString::fromLatin1(EmulatorWindowTitle), d + SnapshotFile)};
        asked = true;
        convertScreenshot(window, d);
    });
    if (asked) fillQuietly(window);
    return why;
}

QString snapProgram(const Window& window, qint32 programCode, qint16 delay) {
    const QString d = atariFolder();
    const std::optional<ProgramRecord> row = Catalogue().programByCode(programCode);
    makeCategoryFolder(window, d);
    return capture([&] {
        removeIfExists(d + SnapshotFile);
        removeIfExists(d + CommandLineSnapshotFile);
        window.fillDetails();
        // An entry deleted meanwhile has nothing to start, nor a file to look at.
        if (!window.launch() || !row || row->fileName1.isNull())
            throw NoPicture{QStringLiteral("It is no longer in the catalogue.")};
        window.pause(float(delay));
        if (isBasicListing(row->fileName1.toString())) {
            captureCommandLineEmulator(window, d);
            return;
        }
        if (!requestScreenshot(window, d))
            throw NoPicture{windowMissing(QString::fromLatin1(EmulatorWindowTitle), d + SnapshotFile)};
        // The emulator this batch started is closed whatever became of its picture.
        const QString why = capture([&] { convertScreenshot(window, d); });
        ExitEmulator(window.pause);
        if (!why.isEmpty()) throw NoPicture{why};
    });
}

QString noPictureMessage(const QString& why) { return QStringLiteral("No picture was taken. ") + why; }

QString passedOverMessage(const QList<PassedOver>& passed) {
    if (passed.isEmpty()) return {};
    QString text =
        passed.size() == 1
            ? QStringLiteral("The picture batch passed over one entry, which has no new picture:")
            : QStringLiteral("The picture batch passed over %1 entries, which have no new picture:")
                  .arg(passed.size());
    for (qsizetype i = 0; i < passed.size() && i < PassedOverShown; ++i)
        text += QStringLiteral("\n\n%1: %2")
                    .arg(LineBreaks::shown(passed[i].name),
                         QString(passed[i].why).replace(QStringLiteral("\n\n"), QStringLiteral(" ")));
    if (passed.size() > PassedOverShown)
        text += QStringLiteral("\n\n... and %1 more.").arg(passed.size() - PassedOverShown);
    return text;
}

}  // namespace PictureCapture
