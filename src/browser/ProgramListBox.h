#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QVector>
#include <functional>

// A list box of lines with item data, fast enough for tens of thousands of
// lines: the lines live in a plain vector behind a model.
class ProgramListModel : public QAbstractListModel {
public:
    struct Line {
        QString text;
        qint32 itemData = 0;
    };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(lines_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;

    void setLines(QVector<Line> lines);
    const QVector<Line>& lines() const { return lines_; }

private:
    QVector<Line> lines_;
};

class ProgramListBox : public QListView {
    Q_OBJECT
public:
    explicit ProgramListBox(QWidget* parent = nullptr);

    int listCount() const { return int(model_.lines().size()); }
    QString list(int index) const;
    // Raises RuntimeError 381 "Invalid property array index" for a bad index,
    // as asking for the selected line's data of an empty list does.
    qint32 itemData(int index) const;
    int listIndex() const;  // -1 when no line is selected
    // Selecting a line from code runs the Click handler, as a user's click does.
    void setListIndex(int index);
    void clear();
    void setLines(QVector<ProgramListModel::Line> lines);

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
