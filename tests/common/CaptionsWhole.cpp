/*
 * Finds captions that do not show whole and controls that overlap in a window. captionsCutOff
 * renders the window once, then asks FitCaption about every text each captioned widget may show.
 * It also opens each combo box's list and compares each item's size hint with the list's width.
 * overlappingControls compares the visible captioned widgets and line edits pairwise, among
 * siblings only.
 */
#include "common/CaptionsWhole.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/FitCaption.h"

namespace {

QString nameOf(const QWidget* w) {
    // Unnamed widgets fall back to their class name, so they can still be told apart in the
    // report.
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Every item of the opened list as wide as its delegate wants it.
QStringList itemsCutOffInList(QComboBox* box) {
    QStringList cut;
    // The popup is shown and events are processed so that the view has a real viewport width to
    // compare with.
    box->showPopup();
    QApplication::processEvents();
    QAbstractItemView* list = box->view();
    for (int row = 0; row < box->count(); ++row) {
        const QModelIndex index = list->model()->index(row, box->modelColumn());
        if (list->sizeHintForIndex(index).width() > list->viewport()->width())
            cut << nameOf(box) + " list: " + box->itemText(row);
    }
    box->hidePopup();
    return cut;
}

bool isCaptioned(const QWidget* w) {
    // A label counts only when it has text, while every button and combo box counts.
    if (const auto* label = qobject_cast<const QLabel*>(w)) return !label->text().isEmpty();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w);
}

}  // namespace

QStringList overlappingControls(QWidget& window) {
    QStringList overlaps;
    QList<QWidget*> controls;
    // Widgets whose parent is a combo box are parts of that box and are skipped, so a box is not
    // reported as overlapping its own pieces.
    for (QWidget* w : window.findChildren<QWidget*>())
        if (!w->isHidden() && (isCaptioned(w) || qobject_cast<QLineEdit*>(w)) &&
            !qobject_cast<QComboBox*>(w->parentWidget()))
            controls << w;
    // Each pair is tested once, with j greater than i, and only between siblings, because geometry
    // is relative to the parent.
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            if (controls[i]->parentWidget() == controls[j]->parentWidget() &&
                controls[i]->geometry().intersects(controls[j]->geometry()))
                overlaps << nameOf(controls[i]) + " / " + nameOf(controls[j]);
    return overlaps;
}

QStringList captionsCutOff(QWidget& window, const QHash<const QWidget*, QStringList>& extra,
                           const QSet<const QWidget*>& listOnly) {
    window.grab();  // rendered once, as the user would see it
    QStringList cut;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!isCaptioned(w)) continue;
        // A box in listOnly checks only its extra texts in the box itself, while its items are
        // still checked in the opened list.
        QStringList texts = extra.value(w);
        if (!listOnly.contains(w)) texts += FitCaption::textsOf(w);
        for (const QString& text : texts)
            if (!FitCaption::showsWhole(w, text)) cut << nameOf(w) + ": " + text;
        if (auto* box = qobject_cast<QComboBox*>(w)) cut += itemsCutOffInList(box);
    }
    return cut;
}
