#include "platform/LineBreaks.h"

namespace LineBreaks {

bool holds(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

QByteArray shown(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        }
    }
    return out;
}

QString shown(const QString& text) { return QString::fromUtf8(shown(text.toUtf8())); }

}  // namespace LineBreaks
