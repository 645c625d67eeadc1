/*
 * Presents a ProgramListSource result in a list view and raises list-box style events through
 * std::function members. The model hands out text and item data per row only when the view asks,
 * and setLines swaps the whole ListLines in one model reset. A user's actions reach the handlers
 * through userEvent and eventGuard. A selection made by code suppresses the view's row-change
 * signal and calls onClick directly.
 */
#include "browser/ProgramListBox.h"

#include "platform/RuntimeError.h"

#include <QKeyEvent>
#include <QMouseEvent>

// Rows past the list's end get an empty variant, so a view still holding an index from before a
// reset reads nothing.
QVariant ProgramListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lines_.size())
        return {};
    if (role == Qt::DisplayRole) return lines_.text(index.row());
    if (role == Qt::UserRole) return lines_.itemData(index.row());
    return {};
}

void ProgramListModel::setLines(ListLines lines) {
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

ProgramListBox::ProgramListBox(QWidget* parent) : QListView(parent) {
    setModel(&model_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                // selectingFromCode_ keeps setListIndex from reporting its selection here as a
                // user's click; an invalid current index, as from clearing the selection, is
                // ignored.
                if (current.isValid() && !selectingFromCode_)
                    userEvent(onClick);
            });
}

QString ProgramListBox::list(int index) const {
    if (index < 0 || index >= listCount())
        return {};
    return model_.lines().text(index);
}

qint32 ProgramListBox::itemData(int index) const {
    if (index < 0 || index >= listCount())
        throw RuntimeError(381, QStringLiteral("Invalid property array index"));
    return model_.lines().itemData(index);
}

int ProgramListBox::listIndex() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ProgramListBox::setListIndex(int index) {
    // -1 is allowed and clears the selection; on an empty list, 0 fails because 0 >= listCount(),
    // raising 380.
    if (index < -1 || index >= listCount())
        throw RuntimeError(380, QStringLiteral("Invalid property value"));
    // Clearing the selection runs no handler.
    if (index == -1) {
        setCurrentIndex(QModelIndex());
        return;
    }
    // The flag is set only around setCurrentIndex, whose currentRowChanged signal arrives
    // synchronously and is then ignored.
    selectingFromCode_ = true;
    setCurrentIndex(model_.index(index));
    selectingFromCode_ = false;
    if (onClick)
        onClick();
}

void ProgramListBox::userEvent(const std::function<void()>& event) {
    if (!event)
        return;
    if (eventGuard)
        eventGuard(event);
    else
        event();
}

void ProgramListBox::clear() { model_.setLines({}); }

void ProgramListBox::setLines(ListLines lines) { model_.setLines(std::move(lines)); }

void ProgramListBox::keyPressEvent(QKeyEvent* event) {
    int code = 0;
    // Keys map to character codes: Enter and Return to 13, Backspace to 8, otherwise the first
    // character of the key's text; Escape has text but reports no code.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        code = 13;
    else if (event->key() == Qt::Key_Backspace)
        code = 8;
    else if (!event->text().isEmpty() && event->key() != Qt::Key_Escape)
        code = event->text().at(0).unicode();
    if (code && onKeyPress)
        userEvent([this, code] { onKeyPress(code); });
    if (code == 13)
        return;  // Enter launches; the view's own Enter handling would open an editor
    QListView::keyPressEvent(event);
}

void ProgramListBox::mousePressEvent(QMouseEvent* event) {
    // Taken before the view handles the press, so a left click that leaves the selection on the
    // line under the pointer can be told from one that moved it, which currentRowChanged already
    // reported.
    const int before = listIndex();
    QListView::mousePressEvent(event);
    // A click on the line that is already selected is a click all the same.
    if (event->button() == Qt::LeftButton && before >= 0 && before == listIndex() &&
        indexAt(event->position().toPoint()).row() == before)
        userEvent(onClick);
    if (onMouseDown)
        userEvent([this, button = event->button()] { onMouseDown(button); });
}

void ProgramListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (onMouseUp)
        userEvent([this, button = event->button()] { onMouseUp(button); });
}

void ProgramListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    // A double click on the empty area below the last line raises no event.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        userEvent(onDblClick);
}
