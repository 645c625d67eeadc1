/*
 * Fits control captions to the host font by widening columns and, where that fails, shrinking the
 * fonts of a whole group. neededWidth measures what one control needs for one text and font.
 * planOf records each row's columns as designed, and place lays them out for a given choice of
 * fonts, pushing later columns along while keeping their designed gaps. fitGroup tries every row
 * with the same number of half-point steps down until all fit or the last step is reached, then
 * sets fonts and geometry.
 */
#include "platform/ui/FitCaption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <cmath>
#include <functional>

namespace FitCaption {

namespace {

constexpr double MinPointSize = 6;
constexpr double Step = 0.5;
// A text that cannot show whole at any width.
constexpr int Unfit = 1 << 24;
// A line edit keeps 2 pixels on either side of its text and 1 for the cursor.
constexpr int LineEditMargins = 5;

// What a button shows of its caption: "&&" is one "&", a single "&" marks
// the mnemonic and is not drawn.
QString shownText(const QWidget* widget, const QString& text) {
    if (!qobject_cast<const QAbstractButton*>(widget)) return text;
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Example: "Save && &Quit" shows as "Save & Quit"; a lone "&" at the end is dropped.
        if (text.at(i) != QLatin1Char('&'))
            shown += text.at(i);
        else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
            shown += text.at(++i);
    }
    return shown;
}

QStyleOptionButton buttonOption(const QAbstractButton* button, const QString& text) {
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = text;
    opt.iconSize = button->iconSize();
    // The default, auto-default and flat features are copied so the style sizes the option as it
    // would the real button.
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        if (push->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
        if (push->isFlat()) opt.features |= QStyleOptionButton::Flat;
    }
    return opt;
}

QStyleOptionComboBox comboOption(const QComboBox* box) {
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.frame = box->hasFrame();
    opt.subControls = QStyle::SC_All;
    return opt;
}

int comboFieldWidth(const QComboBox* box) {
    const QStyleOptionComboBox opt = comboOption(box);
    // Only the edit field's width; the rest of the box's width is what the style gives to frame
    // and arrow.
    return box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width();
}

QRect labelTextRect(const QLabel* label) {
    const int m = label->margin();
    return label->contentsRect().adjusted(m, m, -m, -m);
}

// The narrowest width at which a word-wrapped text keeps within a height.
int wrappedWidth(const QFontMetrics& fm, const QString& text, int height) {
    const auto sizeAt = [&](int width) {
        return fm.boundingRect(QRect(0, 0, width, Unfit), Qt::TextWordWrap, text).size();
    };
    // At width 1 every word takes a line of its own, so the box is as wide as the widest word.
    int low = sizeAt(1).width();                          // the widest word
    // One past the one-line width, so the range is never empty and its top end fits whenever one
    // line fits.
    int high = std::max(low, sizeAt(Unfit).width() + 1);  // all on one line
    // If even one line is too tall, no width can help.
    if (sizeAt(high).height() > height) return Unfit;
    // Binary search for the narrowest width that fits, relying on a wider box never needing more
    // lines; high always fits.
    while (low < high) {
        const int mid = (low + high) / 2;
        if (sizeAt(mid).height() <= height)
            high = mid;
        else
            low = mid + 1;
    }
    return high;
}

// The width at which the control shows the text whole with the font.
int neededWidth(const QWidget* widget, const QString& text, const QFont& font) {
    const QFontMetrics fm(font);
    const QString shown = shownText(widget, text);
    const int advance = fm.horizontalAdvance(shown);
    QStyle* style = widget->style();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        const QRect room = labelTextRect(label);
        const int margins = label->width() - room.width();
        return margins + (label->wordWrap() ? wrappedWidth(fm, shown, room.height()) : advance);
    }
    if (const auto* push = qobject_cast<const QPushButton*>(widget)) {
        // The style's comfortable size, without the least width some styles give a button.
        const QStyleOptionButton opt = buttonOption(push, QString());
        // The style sizes an empty caption and the text's advance is added: a 60-pixel text in a
        // button whose padding comes to 20 needs 80.
        return advance +
               style->sizeFromContents(QStyle::CT_PushButton, &opt, QSize(0, fm.height()), push).width();
    }
    if (const auto* check = qobject_cast<const QCheckBox*>(widget)) {
        const QStyleOptionButton opt = buttonOption(check, shown);
        return style->sizeFromContents(QStyle::CT_CheckBox, &opt, QSize(advance, fm.height()), check).width();
    }
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        return advance + LineEditMargins + box->width() - comboFieldWidth(box);
    // Other widgets never ask for more than their present width.
    return widget->width();
}

QStringList textsFor(const Control& control) {
    return control.texts.isEmpty() ? textsOf(control.widget) : control.texts;
}

QFont sizedFont(const QFont& base, double pointSize) {
    QFont font = base;
    font.setPointSizeF(pointSize);
    return font;
}

struct Column {
    QList<Control> controls;
    int left = 0;
    int width = 0;
};

struct Plan {
    QList<Column> columns;
    int designedEdge = 0;
    int limit = 0;
    bool towardsLeft = false;
};

Plan planOf(const Row& row) {
    Plan plan{{}, 0, row.limit, row.towardsLeft};
    for (const QList<Control>& controls : row.columns) {
        Column column{controls, 0, 0};
        // A column's left edge comes from its first control and its width from its widest; an
        // empty column stays at 0 with width 0.
        if (!controls.isEmpty()) column.left = controls.first().widget->x();
        for (const Control& c : controls) column.width = std::max(column.width, c.widget->width());
        plan.columns << column;
    }
    if (!plan.columns.isEmpty()) {
        const Column& last = plan.columns.last();
        // For a leftward row, the last column listed is the leftmost, so its left edge is the far
        // edge.
        plan.designedEdge = row.towardsLeft ? last.left : last.left + last.width;
    }
    return plan;
}

// The columns' places with the fonts given; false when the row passes its limit.
bool place(const Plan& plan, const std::function<QFont(const QWidget*)>& fontOf, QList<Column>* placed,
           int* edge) {
    *placed = plan.columns;
    int previous = 0;  // the far edge of the column before
    for (qsizetype i = 0; i < placed->size(); ++i) {
        Column& column = (*placed)[i];
        const Column& designed = plan.columns.at(i);
        // A column never gets narrower than designed.
        int width = designed.width;
        for (const Control& c : column.controls)
            for (const QString& text : textsFor(c))
                width = std::max(width, neededWidth(c.widget, text, fontOf(c.widget)));
        column.width = width;
        if (!plan.towardsLeft) {
            column.left = designed.left;
            if (i > 0) {
                const Column& before = plan.columns.at(i - 1);
                column.left =
                    std::max(designed.left, previous + designed.left - (before.left + before.width));
            }
            previous = column.left + column.width;
        } else {
            int right = designed.left + designed.width;
            // Mirror case: the right edge keeps its designed gap from the left edge of the column
            // placed before it, and only ever moves left.
            if (i > 0) right = std::min(right, previous - (plan.columns.at(i - 1).left - right));
            column.left = right - column.width;
            previous = column.left;
        }
    }
    *edge = previous;
    // A row fits while it stays within the farther of its limit and its designed edge: with limit
    // 200 and designed edge 180, an edge of 195 passes and one of 205 fails.
    return plan.towardsLeft ? previous >= std::min(plan.limit, plan.designedEdge)
                            : previous <= std::max(plan.limit, plan.designedEdge);
}

}  // namespace

Row alone(QWidget* widget, int limit, const QStringList& texts) {
    return {{{{widget, texts}}}, limit, false};
}

Row aloneTowardsLeft(QWidget* widget, int limit, const QStringList& texts) {
    return {{{{widget, texts}}}, limit, true};
}

QList<int> fitGroup(const QList<Row>& rows) {
    QList<Plan> plans;
    QHash<const QWidget*, QFont> bases;
    double largest = MinPointSize;
    for (const Row& row : rows) {
        plans << planOf(row);
        for (const QList<Control>& column : row.columns)
            for (const Control& c : column) {
                QFont base = c.widget->font();
                // A font set in pixels has no point size of its own, so the point size it resolves
                // to is used.
                if (base.pointSizeF() <= 0) base.setPointSizeF(QFontInfo(base).pointSizeF());
                bases.insert(c.widget, base);
                largest = std::max(largest, base.pointSizeF());
            }
    }

    // The same number of steps down for every control: one size where they began alike.
    const int lastStep = int(std::ceil((largest - MinPointSize) / Step));
    const auto fontsAt = [&](int step) {
        return [&, step](const QWidget* w) {
            const QFont base = bases.value(w);
            // Every control drops by the same amount at each step, never below 6 points.
            return step == 0 ? base
                             : sizedFont(base, std::max(MinPointSize, base.pointSizeF() - Step * step));
        };
    };
    int step = 0;
    for (;; ++step) {
        bool all = true;
        for (const Plan& plan : plans) {
            QList<Column> placed;
            int edge = 0;
            // Once a row fails, the rest are skipped; these placements only test fitting and are
            // thrown away.
            all = all && place(plan, fontsAt(step), &placed, &edge);
        }
        // At the last step the loop stops whether or not every row fits, so the smallest fonts are
        // used.
        if (all || step >= lastStep) break;
    }

    QList<int> edges;
    const auto fontOf = fontsAt(step);
    for (const Plan& plan : plans) {
        QList<Column> placed;
        int edge = 0;
        place(plan, fontOf, &placed, &edge);
        for (const Column& column : placed)
            for (const Control& c : column.controls) {
                // Fonts change only when a step was taken, so controls that fit as they were keep
                // their own fonts.
                if (step > 0) c.widget->setFont(fontOf(c.widget));
                // Only the left edge and width change; each control keeps its top and height.
                c.widget->setGeometry(column.left, c.widget->y(), column.width, c.widget->height());
            }
        edges << edge;
    }
    return edges;
}

QStringList textsOf(const QWidget* widget) {
    QStringList texts;
    if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
        for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
        // An editable box's own text is measured too when it is not one of its items.
        if (!box->currentText().isEmpty() && !texts.contains(box->currentText())) texts << box->currentText();
        return texts;
    }
    // Other controls give their "text" property, such as a label's or button's caption; a widget
    // without one gives no texts.
    const QString text = widget->property("text").toString();
    if (!text.isEmpty()) texts << text;
    return texts;
}

bool showsWhole(const QWidget* widget, const QString& text) {
    // Unlike neededWidth, this measures with the widget's present font and geometry.
    const QFontMetrics fm(widget->font());
    const QString shown = shownText(widget, text);
    const int advance = fm.horizontalAdvance(shown);
    QStyle* style = widget->style();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        const QRect room = labelTextRect(label);
        if (!label->wordWrap()) return advance <= room.width();
        const QRect used = fm.boundingRect(room, Qt::TextWordWrap | label->alignment(), shown);
        return used.width() <= room.width() && used.height() <= room.height();
    }
    if (const auto* push = qobject_cast<const QPushButton*>(widget)) {
        const QStyleOptionButton opt = buttonOption(push, shown);
        // The room is the contents rect the style gives the button at its present size.
        return advance <= style->subElementRect(QStyle::SE_PushButtonContents, &opt, push).width();
    }
    if (const auto* check = qobject_cast<const QCheckBox*>(widget)) {
        const QStyleOptionButton opt = buttonOption(check, shown);
        return advance <= style->subElementRect(QStyle::SE_CheckBoxContents, &opt, check).width();
    }
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        return advance + LineEditMargins <= comboFieldWidth(box);
    // Controls of any other kind count as showing their text whole.
    return true;
}

}  // namespace FitCaption
