#pragma once

#include <QComboBox>

// A drop-down combo box with an editable text, read by its selected index:
// listIndex() is -1 when nothing is selected, also after the user typed a
// text of their own. Each item carries a 32-bit item data. Items and texts
// set from code raise no Click; Click is the user's choice of an item.
class ListComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ListComboBox(QWidget* parent = nullptr);

    int listIndex() const;
    void setListIndex(int index);  // -1 selects nothing and empties the text

    QString text() const { return currentText(); }
    void setText(const QString& text);  // shown as typed: selects nothing

    // Adds an item as the new last line, leaving the selection as it was
    // (an empty box keeps nothing selected).
    void addItemWithData(const QString& text, qint32 itemData = 0);
    qint32 itemDataOf(int index) const;

    // The list is as wide as its widest item, so every item shows whole.
    void showPopup() override;

signals:
    void Click();

private:
    bool typed_ = false;
};
