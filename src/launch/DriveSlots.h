#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <array>
#include <functional>
#include <optional>

class QAbstractItemView;
class QLabel;

// A drive slot's text box: Text shows the file's name, Tag keeps its full path.
class FloppyTextBox : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    QString Tag;
};

// The four drive slots beside the settings panel: slots 1 and 2 in the 8-bit
// frame, slots 3 and 4 hidden on the window (filled all the same). A
// mouse-up on the program list fills them from the selected entry; a line
// dragged from the list onto a drive icon goes into that slot and is put
// into the running emulator's drive. A path holding a double quote or a line
// break cannot be typed as one path: that drop shows why and changes nothing.
class DriveSlots : public QObject {
    Q_OBJECT
public:
    // Slots 1 and 2 are placed in frame (at SettingsPanel::Places), slots 3
    // and 4 on window, hidden.
    DriveSlots(QWidget* frame, QWidget* window);

    // The ProgramCode of the selected list line; nullopt when none is selected.
    std::function<std::optional<qint32>()> selectedProgramCode;
    // The wait between the disk dialogue's two Enters (the program's Pause).
    std::function<void(float)> pause;

    // Makes the list a drag source and a drop target (prgList_DragDrop) and
    // the window's background a drop target (Form_DragDrop). Mouse presses
    // and releases on the list reach prgList_MouseDown and prgList_MouseUp
    // through the list's own events.
    void attachList(QAbstractItemView* list);
    void attachWindow(QWidget* window);

    enum class Picture { LoadedDisk, EmptyDrive, Program };

    std::array<FloppyTextBox*, 4> txtFloppy{};
    std::array<QLabel*, 4> imgFloppy{};
    std::array<QLabel*, 4> lblFloppyNum{};
    Picture picture(int index) const { return pictures_[index]; }
    static QPixmap pictureOf(Picture picture);

    // True from a mouse press on the list until a mouse-up on it or a drop.
    bool Dragging = false;

    void prgList_MouseDown();
    // Begins a drag of the list while Dragging is set and a button is held.
    void prgList_MouseMove(Qt::MouseButtons buttons, QPoint position);
    void prgList_MouseUp();
    void prgList_DragDrop();
    void Form_DragDrop();
    void imgFloppy_DragDrop(qint16 Index);

    // The type of the list's drag data.
    static const QString DragMimeType;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setPicture(int index, Picture picture);
    void beginDrag();

    QWidget* list_ = nullptr;  // the list's viewport
    QWidget* window_ = nullptr;
    QPoint pressPosition_;
    bool inDrag_ = false;
    int drags_ = 0;
    std::array<Picture, 4> pictures_{};
};
