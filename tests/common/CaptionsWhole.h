#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>

class QWidget;

// The captions below a window that do not show whole, as "name: text": each
// label, button, check box and combo box with every text it may show (its
// own, and the extra ones given for it). A combo box's items must show whole
// in the box, or for a box in listOnly in its list alone; every list is
// opened to check it.
QStringList captionsCutOff(QWidget& window, const QHash<const QWidget*, QStringList>& extra = {},
                           const QSet<const QWidget*>& listOnly = {});

// Pairs of controls of one parent, neither of them hidden, whose places
// overlap.
QStringList overlappingControls(QWidget& window);
