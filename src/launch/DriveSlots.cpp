/*
 * Keeps four drive slots, each a text box, an icon and a number label, in step with the program
 * list, and lets a list line be dragged onto a drive icon. The constructor builds all four slots,
 * showing the first two in the frame and hiding the last two on the window. One event filter
 * serves the list's viewport, the window and every icon. It tracks presses and moves on the list
 * to start a drag, takes only drags of DragMimeType, and sends each drop to the handler of its
 * target.
 */
#include "launch/DriveSlots.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

#include "keys/EmulatorInterface.h"
#include "launch/SettingsPanel.h"
#include "platform/LineBreaks.h"
#include "platform/LineValue.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"
#include "support/FILES.h"
#include "support/StringFuncs.h"

// Registers the compiled launch_pictures resource so that the :/pictures paths resolve; both the
// constructor and pictureOf call it before loading a picture.
static void initPictures() { Q_INIT_RESOURCE(launch_pictures); }

const QString DriveSlots::DragMimeType = QStringLiteral("application/x-orvalle-program");

namespace {

bool isProgramDrag(QEvent* event) {
    // DragEnter, DragMove and Drop events all derive from QDropEvent, and the filter calls this
    // only after checking for those three types.
    return static_cast<QDropEvent*>(event)->mimeData()->hasFormat(DriveSlots::DragMimeType);
}

// A case-insensitive substring test, so "game.ATR" and "x.atr.bak" both count as disk images.
bool containsAtr(const QString& path) { return path.toLower().contains(QLatin1String(".atr")); }

}  // namespace

DriveSlots::DriveSlots(QWidget* frame, QWidget* window) : QObject(window) {
    initPictures();
    pause = [](float seconds) { Pause(seconds); };
    for (int i = 0; i < 4; ++i) {
        const bool shown = i < 2;
        QWidget* parent = shown ? frame : window;
        // Hidden slots 3 and 4 all take the places of slot 1, since they are never shown.
        const int k = shown ? i + 1 : 1;
        txtFloppy[i] = new FloppyTextBox(parent);
        txtFloppy[i]->setGeometry(SettingsPanel::Places::txtFloppy(k));
        imgFloppy[i] = new QLabel(parent);
        imgFloppy[i]->setGeometry(SettingsPanel::Places::imgFloppy(k));
        imgFloppy[i]->setScaledContents(true);
        imgFloppy[i]->setAcceptDrops(true);
        imgFloppy[i]->installEventFilter(this);
        lblFloppyNum[i] = new QLabel(QString::number(i + 1), parent);
        lblFloppyNum[i]->setGeometry(SettingsPanel::Places::lblFloppyNum(k));
        // Slot 1 starts with the loaded-disk picture and the others empty, before any entry is
        // selected.
        setPicture(i, i == 0 ? Picture::LoadedDisk : Picture::EmptyDrive);
        if (shown) {
            txtFloppy[i]->setStyleSheet(QStringLiteral("QLineEdit { background-color: #E0E0E0; }"));
        } else {
            txtFloppy[i]->hide();
            imgFloppy[i]->hide();
            lblFloppyNum[i]->hide();
        }
    }
}

QPixmap DriveSlots::pictureOf(Picture picture) {
    initPictures();
    switch (picture) {
        case Picture::LoadedDisk:
            return QPixmap(QStringLiteral(":/pictures/drive_loaded.png"));
        case Picture::EmptyDrive:
            return QPixmap(QStringLiteral(":/pictures/drive_empty.png"));
        case Picture::Program:
            return QPixmap(QStringLiteral(":/pictures/drive_program.png"));
    }
    return {};
}

void DriveSlots::setPicture(int index, Picture picture) {
    pictures_[index] = picture;
    imgFloppy[index]->setPixmap(pictureOf(picture));
}

void DriveSlots::attachList(QAbstractItemView* list) {
    // Mouse and drag events arrive on the viewport, not on the view, so the viewport is the widget
    // watched.
    list_ = list->viewport();
    list_->setAcceptDrops(true);
    list_->installEventFilter(this);
}

void DriveSlots::attachWindow(QWidget* window) {
    window_ = window;
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
}

void DriveSlots::prgList_MouseDown() { Dragging = true; }

void DriveSlots::prgList_MouseMove(Qt::MouseButtons buttons, QPoint position) {
    // The platform's drag begins once the pointer has moved a little with a
    // button held, so that a plain click still reaches the list as a click.
    if (!Dragging || inDrag_ || buttons == Qt::NoButton ||
        (position - pressPosition_).manhattanLength() < QApplication::startDragDistance())
        return;
    beginDrag();
}

void DriveSlots::beginDrag() {
    inDrag_ = true;
    // drags_ counts the drags started, so eventFilter can tell whether the move it is handling
    // began one.
    ++drags_;
    // The QDrag is parented to the viewport when one is attached, and to this otherwise.
    auto* drag = new QDrag(list_ ? static_cast<QObject*>(list_) : this);
    auto* data = new QMimeData;
    // The payload is empty: a drop finds its entry through selectedProgramCode, not through the
    // data.
    data->setData(DragMimeType, QByteArray());
    drag->setMimeData(data);
    drag->setPixmap(pictureOf(Picture::LoadedDisk));
    // exec blocks in a nested event loop until the drop or the cancel, so inDrag_ stays set for
    // every move that arrives meanwhile.
    drag->exec(Qt::CopyAction);
    inDrag_ = false;
}

void DriveSlots::prgList_MouseUp() {
    Dragging = false;
    // selectedProgramCode may be left unset; then the mouse-up changes nothing.
    const std::optional<qint32> code = selectedProgramCode ? selectedProgramCode() : std::nullopt;
    if (!code) return;
    const std::optional<ProgramRecord> row = Catalogue().programByCode(*code);
    if (!row) return;
    // Only FileName1 decides. An entry whose first file is not an .atr clears all four slots and
    // marks slot 1 with the program picture.
    if (!containsAtr(row->fileName1.toString())) {
        // No disk image: nothing for the drives.
        for (int i = 0; i < 4; ++i) {
            setPicture(i, Picture::EmptyDrive);
            txtFloppy[i]->setText(QString());
            txtFloppy[i]->Tag.clear();
        }
        setPicture(0, Picture::Program);
        return;
    }
    // Slot i takes Filename(i+1): the text box shows the name part and Tag keeps the full path for
    // a later drop.
    for (int i = 0; i < 4; ++i) {
        setPicture(i, i == 0 ? Picture::LoadedDisk : Picture::EmptyDrive);
        const QString path = row->field(QStringLiteral("Filename%1").arg(i + 1)).toString();
        txtFloppy[i]->setText(GetFileName(path));
        txtFloppy[i]->Tag = path;
    }
}

void DriveSlots::prgList_DragDrop() { Dragging = false; }

void DriveSlots::Form_DragDrop() { Dragging = false; }

void DriveSlots::imgFloppy_DragDrop(qint16 Index) {
    Dragging = false;
    // An index outside the four slots is ignored.
    if (Index < 0 || Index >= qint16(imgFloppy.size())) return;
    // A drag begun on an empty list carries no entry.
    const std::optional<qint32> code = selectedProgramCode ? selectedProgramCode() : std::nullopt;
    if (!code) return;
    const std::optional<ProgramRecord> row = Catalogue().programByCode(*code);
    // The path is typed into the emulator's prompt: one that cannot be a
    // path is refused before the slot changes or any key goes out.
    const QString path = row ? row->fileName1.toString() : txtFloppy[Index]->Tag;
    // The label names the catalogue field, or the slot's path when there is no row, so the message
    // points at the right value.
    const QString problem =
        LineValue::problem({{row ? QStringLiteral("FileName1") : QStringLiteral("Its path"), path}});
    if (!problem.isEmpty()) {
        const QString refused =
            row ? QStringLiteral("The entry \"%1\" cannot be put into drive %2.")
                      .arg(LineBreaks::shown(row->name.toString()))
                      .arg(Index + 1)
                : QStringLiteral("The disk of drive %1 cannot be put into the emulator.").arg(Index + 1);
        Ui::msgBox(refused + QStringLiteral(" Nothing was typed into the emulator. ") + problem,
                   Ui::Exclamation, Ui::ProgramTitle);
        return;
    }
    // Only a found entry changes the slot; a path without .atr gets the program picture.
    if (row) {
        setPicture(Index, containsAtr(path) ? Picture::LoadedDisk : Picture::Program);
        txtFloppy[Index]->setText(GetFileName(path));
        txtFloppy[Index]->Tag = path;
    }
    // Ends quietly when the emulator is not there or does not take the keys.
    PutDiskIntoDrive(txtFloppy[Index]->Tag, pause);
}

bool DriveSlots::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == list_ && type == QEvent::MouseButtonPress) {
        // The press point is the origin for the drag-distance test in prgList_MouseMove.
        pressPosition_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        return false;
    }
    if (watched == list_ && type == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        const int dragsBefore = drags_;
        // The handler runs inside Ui::guard; after it returns, a change in drags_ shows that a
        // drag ran during this move.
        Ui::guard([&] { prgList_MouseMove(move->buttons(), move->position().toPoint()); });
        // After a drag this move is stale: the list must not select by it.
        return drags_ != dragsBefore;
    }
    // Every other event type goes on to the watched widget untouched.
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    if (!isProgramDrag(event)) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    // Only the window's bare background takes a drop; its controls do not.
    if (watched == window_ && type == QEvent::DragMove &&
        window_->childAt(drop->position().toPoint()) != nullptr) {
        // childAt is non-null over any control, so there the move is ignored and consumed.
        drop->ignore();
        return true;
    }
    // Accepting DragEnter and DragMove as well is what lets the Drop event arrive at all.
    drop->acceptProposedAction();
    if (type != QEvent::Drop) return true;
    if (watched == list_) {
        prgList_DragDrop();
    } else if (watched == window_) {
        Form_DragDrop();
    } else {
        for (qint16 i = 0; i < qint16(imgFloppy.size()); ++i) {
            // Each icon is matched to its slot index; i is captured by value so the deferred call
            // keeps it after the loop ends.
            if (watched != imgFloppy[i]) continue;
            // The disk dialogue runs once the drag has ended.
            QTimer::singleShot(0, this, [this, i] { Ui::guard([this, i] { imgFloppy_DragDrop(i); }); });
        }
    }
    // Every program drag event reaching this point is consumed, so the watched widgets' own drop
    // handling never sees it.
    return true;
}
