/*
 * Builds a column of checkable buttons, one per category, and keeps one index, current_, whose
 * button alone is shown checked. Captions are kept in a list alongside the buttons, so reading one
 * never asks a button, and setCurrentCaption updates both. A user's click reports its tab's index
 * through onTabActivate, while setCurrentTab only moves the check mark.
 */
#include "browser/CategoryTabStrip.h"

#include <QVBoxLayout>

CategoryTabStrip::CategoryTabStrip(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < TabCount; ++i) {
        auto* tab = new QPushButton(this);
        tab->setCheckable(true);
        tab->setFocusPolicy(Qt::NoFocus);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        tab->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 6px; }"
                                          "QPushButton:checked { font-weight: bold; }"));
        // The "&" makes the digit the button's keyboard mnemonic; loadTabs-style callers replace
        // these captions through setCurrentCaption.
        captions_.append(QStringLiteral("Tab &%1").arg(i));
        tab->setText(captions_.last());
        // A checkable button toggles itself when clicked, so showCurrent puts every mark back on
        // current_; the clicked tab stays unchecked until the handler calls setCurrentTab.
        connect(tab, &QPushButton::clicked, this, [this, i] {
            showCurrent();  // the strip shows the activated tab only through setCurrentTab
            if (onTabActivate)
                onTabActivate(i);
        });
        layout->addWidget(tab);
        tabs_.append(tab);
    }
    showCurrent();
}

void CategoryTabStrip::setCurrentTab(int index) {
    current_ = index;
    showCurrent();
}

QString CategoryTabStrip::currentCaption() const { return caption(current_); }

QString CategoryTabStrip::caption(int index) const {
    return index >= 0 && index < TabCount ? captions_.at(index) : QString();
}

void CategoryTabStrip::setCurrentCaption(const QString& caption) {
    if (current_ < 0 || current_ >= TabCount)
        return;
    captions_[current_] = caption;
    tabs_[current_]->setText(caption);
}

void CategoryTabStrip::showCurrent() {
    for (int i = 0; i < TabCount; ++i)
        tabs_[i]->setChecked(i == current_);
}
