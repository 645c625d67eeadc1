/*
 * Tracks whether the shown text was typed, so that listIndex reports -1 for a typed text even
 * while QComboBox still keeps a current index. User edits and setText set the flag; any index
 * change or choice of an item clears it. addItemWithData restores a typed state that addItem could
 * disturb.
 */
#include "launch/ListComboBox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QScrollBar>

ListComboBox::ListComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // NoInsert keeps Enter from adding the typed text to the list as a new item.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);  // a typed text stays as typed
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { typed_ = true; });
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        typed_ = false;
        lineEdit()->setCursorPosition(0);  // a text longer than the box shows its beginning
    });
    connect(this, &QComboBox::activated, this, [this] {
        typed_ = false;
        emit Click();
    });
}

int ListComboBox::listIndex() const { return typed_ ? -1 : currentIndex(); }

void ListComboBox::setListIndex(int index) {
    setCurrentIndex(index);
    // Cleared again here because setting the index it already has emits no currentIndexChanged.
    typed_ = false;
}

void ListComboBox::setText(const QString& text) {
    setEditText(text);
    lineEdit()->setCursorPosition(0);
    typed_ = true;
}

void ListComboBox::addItemWithData(const QString& text, qint32 itemData) {
    const int before = listIndex();
    const QString shown = currentText();
    addItem(text, itemData);
    // addItem into an empty box makes the new item current; when nothing was selected before, that
    // is undone and the shown text is put back.
    if (before < 0) {
        setCurrentIndex(-1);
        setEditText(shown);
        typed_ = true;
    }
}

qint32 ListComboBox::itemDataOf(int index) const { return itemData(index).toInt(); }

void ListComboBox::showPopup() {
    QAbstractItemView* list = view();
    int width = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    // The scroll bar's width is added only when the list is long enough to show one.
    if (count() > maxVisibleItems()) width += list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(width);
    QComboBox::showPopup();
}
