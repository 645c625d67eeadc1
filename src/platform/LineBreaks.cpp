#include "platform/LineBreaks.h"

namespace LineBreaks {
namespace {

// How a control character is shown: "\n", "\r", "\t", else "\x1B".
QByteArray escaped(unsigned code) {
    switch (code) {
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            return "\\x" + QByteArray::number(code, 16).rightJustified(2, '0').toUpper();
    }
}

}  // namespace

bool holds(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

QByteArray shown(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            out += escaped(byte);
        else
            out += c;
    }
    return out;
}

QString shown(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // C0, DEL and the C1 controls that Latin-1 text holds at 0x80-0x9F.
        const char16_t code = c.unicode();
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            out += QLatin1String(escaped(code));
        else
            out += c;
    }
    return out;
}

}  // namespace LineBreaks
