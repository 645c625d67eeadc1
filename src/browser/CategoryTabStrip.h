#pragma once

#include <QButtonGroup>
#include <QList>
#include <QPushButton>
#include <QWidget>
#include <functional>

// The column of 24 category tabs left of the program list. Used through three
// operations (make a tab current, read and set the current tab's caption)
// and one event, the user's activation of a tab. Making a tab current from
// code does not raise the event.
class CategoryTabStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int TabCount = 24;

    explicit CategoryTabStrip(QWidget* parent = nullptr);

    // An index outside 0..23 is remembered as current but addresses no tab,
    // so caption operations on it do nothing.
    void setCurrentTab(int index);
    int currentTab() const { return current_; }
    QString currentCaption() const;
    void setCurrentCaption(const QString& caption);
    QString caption(int index) const;

    std::function<void(int)> onTabActivate;

private:
    void showCurrent();
    QList<QPushButton*> tabs_;
    QList<QString> captions_;
    int current_ = 0;
};
