#pragma once

#include <QCheckBox>

// A check box read and set by its value (0 unticked, 1 ticked, 2 greyed).
// Click is raised whenever the value changes, by the user or by setValue, so
// code that sets a box runs its handler as a click would; setting the value
// it already has raises nothing.
class ValueCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit ValueCheckBox(const QString& caption, QWidget* parent = nullptr);

    int value() const;
    void setValue(int value);

signals:
    void Click();

protected:
    void nextCheckState() override;
};
