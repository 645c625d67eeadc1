/*
 * Maps the check states to the values 0, 1 and 2, and sends every state change, whether from the
 * user or from setValue, on as Click.
 */
#include "launch/ValueCheckBox.h"

ValueCheckBox::ValueCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
    connect(this, &QCheckBox::stateChanged, this, &ValueCheckBox::Click);
}

int ValueCheckBox::value() const {
    switch (checkState()) {
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        default: return 0;
    }
}

void ValueCheckBox::setValue(int value) {
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    // Tristate is on only while the box is greyed, so setting 0 or 1 takes away the third state
    // again.
    setTristate(value == 2);
}

// Only code greys a box; the user's click ticks or unticks it.
void ValueCheckBox::nextCheckState() { setValue(value() == 1 ? 0 : 1); }
