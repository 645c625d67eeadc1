/*
 * Message boxes, input boxes, ending the program and the beep go through a replaceable Backend,
 * Qt's by default, and the free functions supply the program's title when none is given. The rest
 * pumps events, reads the clock and screen width, and runs handlers so that their errors end in a
 * message box.
 */
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTime>
#include <cstdio>
#include <cstdlib>

#include "platform/PathBreaks.h"
#include "platform/RuntimeError.h"

namespace Ui {
namespace {

// Text copied from the box (a selection of its text, by keys, menu or mouse;
// on some platforms the whole box) goes back on the clipboard without the
// breaks that were added for showing it. Set once the copy has finished, not
// from within it.
void copyWithoutBreaks(QMessageBox& box, const QString& shown) {
    // The box is the context object, so the connection goes away when the box is destroyed.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, &box,
                     [shown](QClipboard::Mode mode) {
                         const QString copied = QGuiApplication::clipboard()->text(mode);
                         const QString given = PathBreaks::without(copied);
                         // Only a copy that had breaks removed, and that is part of the shown text
                         // or contains all of it, is rewritten.
                         if (given == copied || !(shown.contains(copied) || copied.contains(shown))) return;
                         QMetaObject::invokeMethod(
                             qApp,
                             [copied, given, mode] {
                                 QClipboard* clipboard = QGuiApplication::clipboard();
                                 // If the clipboard has changed again in the meantime, the newer
                                 // text is left alone.
                                 if (clipboard->text(mode) == copied) clipboard->setText(given, mode);
                             },
                             Qt::QueuedConnection);
                     });
}

class QtBackend final : public Backend {
public:
    int msgBox(const QString& prompt, int buttons, const QString& title) override {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(title);
        // Long paths wrap at their separators.
        const QString shown = PathBreaks::with(prompt);
        box.setText(shown);
        if (shown != prompt) copyWithoutBreaks(box, shown);
        // Bits 0x70 choose the icon and the low four bits choose the buttons; any other button
        // code gives a lone OK.
        const int icon = buttons & 0x70;
        box.setIcon(icon == Critical      ? QMessageBox::Critical
                    : icon == Question    ? QMessageBox::Question
                    : icon == Exclamation ? QMessageBox::Warning
                    : icon == Information ? QMessageBox::Information
                                          : QMessageBox::NoIcon);
        switch (buttons & 0x0f) {
            case YesNo:
                box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
                break;
            case OkCancel:
                box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
                break;
            default:
                box.setStandardButtons(QMessageBox::Ok);
        }
        switch (box.exec()) {
            case QMessageBox::Yes:
                return Yes;
            case QMessageBox::No:
                return No;
            case QMessageBox::Cancel:
                return Cancel;
            default:
                return Ok;
        }
    }

    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override {
        bool ok = false;
        const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                                   QLineEdit::Normal, defaultText, &ok);
        // A cancelled box gives a null QString.
        return ok ? text : QString();
    }

    [[noreturn]] void endProgram() override {
        // Ends at once, like the platform's End: nothing is pending (every
        // catalogue operation closes its connection before it returns).
        std::fflush(nullptr);
        std::_Exit(0);
    }

    void beep() override { QApplication::beep(); }
};

QtBackend qtBackend;
Backend* current = &qtBackend;

QString titleOrProgram(const QString& title) { return title.isEmpty() ? ProgramTitle : title; }

}  // namespace

int msgBox(const QString& prompt, int buttons, const QString& title) {
    return current->msgBox(prompt, buttons, titleOrProgram(title));
}

QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    return current->inputBox(prompt, titleOrProgram(title), defaultText);
}

void endProgram() {
    current->endProgram();
    // Every backend ends or throws; one that returned must not let the
    // caller run on past its end.
    std::abort();
}

void beep() { current->beep(); }

void doEvents() {
    // Does nothing before a QApplication exists.
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void repaintWhileWaiting() {
    // User input stays queued for later, so only painting and other events are handled; on X11,
    // timers wait too.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
}

// Seconds since local midnight to the millisecond: 13:00:00.250 gives 46800.25, and the count goes
// back to 0 at midnight.
double timer() { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; }

int screenWidthTwips() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, a width of 1024 pixels is assumed.
    return (screen ? screen->geometry().width() : 1024) * TwipsPerPixel;
}

void guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const ProgramEnded&) {
        // The end of the program passes through untouched, ahead of the handlers that report
        // errors.
        throw;
    } catch (const RuntimeError& e) {
        // Reported both on stderr and in a box, with the error's number and description.
        std::fprintf(stderr, "orvalle: error %d: %s\n", e.number(), e.what());
        msgBox(QStringLiteral("Run-time error '%1':\n\n%2").arg(e.number()).arg(e.description()), Critical,
               ProgramTitle);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvalle: %s\n", e.what());
        // Other exceptions show just their message; anything not derived from std::exception
        // passes on.
        msgBox(QString::fromUtf8(e.what()), Critical, ProgramTitle);
    }
}

// Null restores the Qt backend.
void setBackend(Backend* backend) { current = backend ? backend : &qtBackend; }

}  // namespace Ui
