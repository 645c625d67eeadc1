// The picture side of the main window: the two "&Take Picture" buttons (a
// click captures the running emulator, the right button on the first runs the
// batch) and the delay spinner beside them.
#include <QGroupBox>
#include <QMouseEvent>
#include <QToolButton>

#include "browser/frmMain.h"
#include "keys/PictureCapture.h"
#include "platform/ui/Ui.h"
#include "support/StringFuncs.h"

namespace {

// Reports every mouse release on a button with the button and the modifier
// keys, so that the right button (which does not click) can be told apart.
class MouseUpFilter : public QObject {
public:
    using Handler = std::function<void(int button, int shift, float x, float y)>;
    MouseUpFilter(QObject* parent, Handler onMouseUp) : QObject(parent), onMouseUp_(std::move(onMouseUp)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            int shift = 0;
            if (mouse->modifiers() & Qt::ShiftModifier) shift |= 1;
            if (mouse->modifiers() & Qt::ControlModifier) shift |= 2;
            if (mouse->modifiers() & Qt::AltModifier) shift |= 4;
            // Left 1, right 2, middle 4, as the platform numbers them.
            onMouseUp_(int(mouse->button()), shift, float(mouse->position().x()),
                       float(mouse->position().y()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Handler onMouseUp_;
};

// What the capture needs from the window.
PictureCapture::Window captureWindowOf(frmMain& w) {
    PictureCapture::Window window;
    window.currentCaption = [&w] {
        w.CategoryTabs->setCurrentTab(w.CurrentTab);
        return w.CategoryTabs->currentCaption();
    };
    window.fillDetails = [&w] { w.prgList_Click(); };
    window.launch = [&w] { return w.launchSelected(); };
    window.lastRunName = [&w] { return w.LastRunName; };
    window.pause = [](float seconds) { Pause(seconds); };
    return window;
}

int delayBoxNumber(const QLineEdit& box) {
    bool ok = false;
    const int number = box.text().trimmed().toInt(&ok);
    return ok ? number : 0;
}

}  // namespace

void frmMain::setUpCapture() {
    // Beside the first button, in the 8-bit frame.
    const QRect beside = SettingsPanel::Places::cmdSnapPicture0;
    UpDown1 = new QWidget(settings->frame8Bit);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setGeometry(beside.right() + 4, beside.top(), 16, beside.height());
    auto* up = new QToolButton(UpDown1);
    up->setObjectName(QStringLiteral("UpDown1Up"));
    up->setArrowType(Qt::UpArrow);
    up->setGeometry(0, 0, 16, beside.height() / 2);
    auto* down = new QToolButton(UpDown1);
    down->setObjectName(QStringLiteral("UpDown1Down"));
    down->setArrowType(Qt::DownArrow);
    down->setGeometry(0, beside.height() / 2, 16, beside.height() - beside.height() / 2);
    txtDelay = new QLineEdit(QStringLiteral("8"), settings->frame8Bit);
    txtDelay->setGeometry(beside.right() + 24, beside.top() + 2, 30, 22);
    txtDelay->hide();
    connect(up, &QToolButton::clicked, this, handler([this] { UpDown1_UpClick(); }));
    connect(down, &QToolButton::clicked, this, handler([this] { UpDown1_DownClick(); }));

    for (int i = 0; i < int(cmdSnapPicture.size()); ++i) {
        connect(cmdSnapPicture[i], &QPushButton::clicked, this,
                handler([this, i] { cmdSnapPicture_Click(i); }));
        cmdSnapPicture[i]->installEventFilter(
            new MouseUpFilter(cmdSnapPicture[i], [this, i](int button, int shift, float x, float y) {
                handler([=, this] { cmdSnapPicture_MouseUp(i, button, shift, x, y); })();
            }));
    }
}

void frmMain::cmdSnapPicture_Click(int /*Index*/) { SnapRunningProgram(); }

void frmMain::cmdSnapPicture_MouseUp(int Index, int Button, int /*Shift*/, float /*X*/, float /*Y*/) {
    if (Index != 0 || Button != 2) return;
    if (BatchRunning) {
        BatchRunning = false;
        return;
    }
    // Without a selected line (an empty list) there is nothing to capture.
    const int first = prgList->listIndex();
    if (first < 0) return;
    BatchRunning = true;
    const QString answer =
        Ui::inputBox(QStringLiteral("Enter delay value:"), QString(), QStringLiteral("13"));
    const std::optional<qint16> delay = PictureCapture::delayOf(answer);
    if (!delay) {
        // A cancelled question starts nothing; so does an answer that is no
        // number of seconds, with a word why.
        BatchRunning = false;
        if (!answer.trimmed().isEmpty())
            Ui::msgBox(QStringLiteral("The delay must be a number of seconds."), Ui::Exclamation);
        return;
    }
    // An entry that cannot be started or gets no picture holds nothing up:
    // the batch goes on and names them all once, at its end.
    QList<PictureCapture::PassedOver> passed;
    const auto sayPassedOver = [&] {
        if (const QString message = PictureCapture::passedOverMessage(passed); !message.isEmpty())
            Ui::msgBox(message, Ui::OkOnly + Ui::Exclamation, Ui::ProgramTitle);
    };
    const int last = prgList->listCount() - 1;
    for (int i = first; i <= last; ++i) {
        // A list refilled meanwhile with fewer lines ends the batch.
        if (i >= prgList->listCount()) break;
        prgList->setListIndex(i);
        const QString name = prgList->list(i);
        const auto passedOver = [&](const QString& why) {
            if (!why.isEmpty()) passed.append({name, why});
        };
        // A BASIC listing ends the program: what was passed over is said first.
        passedOver(SnapProgram(*delay, [&](const QString& why) {
            passedOver(why);
            sayPassedOver();
        }));
        if (i >= prgList->listCount()) break;
        prgList->setListIndex(i);
        prgList_Click();
        Pause(0.5f);
    }
    sayPassedOver();
}

void frmMain::UpDown1_DownClick() {
    const int number = delayBoxNumber(*txtDelay);
    if (number > 0) txtDelay->setText(QString::number(number - 1));
}

void frmMain::UpDown1_UpClick() {
    const int number = delayBoxNumber(*txtDelay);
    if (number < 30) txtDelay->setText(QString::number(number + 1));
}

void frmMain::SnapRunningProgram() {
    if (const QString why = PictureCapture::snapRunningProgram(captureWindowOf(*this)); !why.isEmpty())
        Ui::msgBox(PictureCapture::noPictureMessage(why), Ui::OkOnly + Ui::Exclamation, Ui::ProgramTitle);
}

QString frmMain::SnapProgram(qint16 Delay, const std::function<void(const QString&)>& beforeProgramEnds) {
    PictureCapture::Window window = captureWindowOf(*this);
    window.beforeProgramEnds = beforeProgramEnds;
    return PictureCapture::snapProgram(window, prgList->itemData(prgList->listIndex()), Delay);
}
