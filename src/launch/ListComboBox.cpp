#include "launch/ListComboBox.h"

#include <QLineEdit>

ListComboBox::ListComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);  // a typed text stays as typed
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { typed_ = true; });
    connect(this, &QComboBox::currentIndexChanged, this, [this] { typed_ = false; });
    connect(this, &QComboBox::activated, this, [this] {
        typed_ = false;
        emit Click();
    });
}

int ListComboBox::listIndex() const { return typed_ ? -1 : currentIndex(); }

void ListComboBox::setListIndex(int index) {
    setCurrentIndex(index);
    typed_ = false;
}

void ListComboBox::setText(const QString& text) {
    setEditText(text);
    typed_ = true;
}

void ListComboBox::addItemWithData(const QString& text, qint32 itemData) {
    const int before = listIndex();
    const QString shown = currentText();
    addItem(text, itemData);
    if (before < 0) {
        setCurrentIndex(-1);
        setEditText(shown);
        typed_ = true;
    }
}

qint32 ListComboBox::itemDataOf(int index) const { return itemData(index).toInt(); }
