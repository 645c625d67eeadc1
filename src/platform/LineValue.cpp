/*
 * Checks outside values for a CR, an LF or a double quote: fits() answers yes or no, and problem()
 * words a message for the first value, in list order, that fails.
 */
#include "platform/LineValue.h"

#include "platform/LineBreaks.h"

namespace LineValue {

bool fits(const QString& text) { return !LineBreaks::holds(text) && !text.contains(QLatin1Char('"')); }

QString problem(const QList<Named>& values) {
    for (const Named& value : values) {
        // A value holding both a line break and a quote is reported for its line break.
        if (LineBreaks::holds(value.text))
            return QStringLiteral(
                       "%1 holds a line break (shown as \\n or \\r), which no file or folder name can "
                       "hold:\n%2")
                .arg(value.what, LineBreaks::shown(value.text));
        if (value.text.contains(QLatin1Char('"')))
            return QStringLiteral("%1 holds a double quote (\"), which no file or folder name can hold:\n%2")
                .arg(value.what, value.text);
    }
    return {};
}

}  // namespace LineValue
