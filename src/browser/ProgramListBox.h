#pragma once

#include "browser/ProgramListSource.h"

#include <QAbstractListModel>
#include <QListView>
#include <QVector>
#include <functional>

// A list box of lines with item data, fast enough for tens of thousands of
// lines: a line's text is made only when the view shows it.
class ProgramListModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : lines_.size();
    }
    QVariant data(const QModelIndex& index, int role) const override;

    void setLines(ListLines lines);
    const ListLines& lines() const { return lines_; }

private:
    ListLines lines_;
};

class ProgramListBox : public QListView {
    Q_OBJECT
public:
    explicit ProgramListBox(QWidget* parent = nullptr);

    int listCount() const { return model_.lines().size(); }
    QString list(int index) const;
    // Raises RuntimeError 381 "Invalid property array index" for a bad index,
    // as asking for the selected line's data of an empty list does.
    qint32 itemData(int index) const;
    int listIndex() const;  // -1 when no line is selected
    // Selecting a line from code runs the Click handler, as a user's click does.
    void setListIndex(int index);
    void clear();
    void setLines(ListLines lines);

    // The list's events. A user's action runs them through eventGuard (the
    // window's handler guard); a selection made by code runs onClick directly,
    // so its failures reach the code that made it.
    std::function<void(const std::function<void()>&)> eventGuard;
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void(int)> onKeyPress;  // the character code; the key is not consumed
    std::function<void(Qt::MouseButton)> onMouseDown;
    std::function<void(Qt::MouseButton)> onMouseUp;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void userEvent(const std::function<void()>& event);
    ProgramListModel model_;
    bool selectingFromCode_ = false;
};
