/*
 * Writes one registry value. SetRegValue picks DWORD or string through isNumber and converts with
 * toInt32 or trimSpaces. It then creates or opens the key, sets the value and closes the key,
 * storing each call's return code in RegResult in turn.
 */
#include "support/basRegistry.h"

#include "platform/RuntimeError.h"

#include <QRegularExpression>
#include <QtEndian>

#include <cmath>

qint32 RegResult = 0;

namespace {

// Bool is not listed, so true and false are stored as the texts "true" and "false". A text counts
// as a number only when IsNumericText accepts it.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        case QMetaType::QString:
            return IsNumericText(value.toString());
        default:
            return false;
    }
}

qint32 toInt32(const QVariant& value) {
    bool ok = false;
    const double number = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                                : value.toDouble(&ok);
    // Example: 2.5 rounds to 2 and 3.5 to 4. 2147483647.5 rounds to 2147483648 and raises
    // Overflow, as a NaN does, since it fails both comparisons.
    const double rounded = std::nearbyint(number);  // half to even, as the platform rounds
    if (!ok || !(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return static_cast<qint32>(rounded);
}

// Only spaces count: the platform's trim leaves tabs and line breaks.
QString trimSpaces(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

}  // namespace

// Examples: "5", " -1.5e3 ", ".5" and "5." match; ".", "" and "1,5" do not.
bool IsNumericText(const QString& sText) {
    static const QRegularExpression number(
        QStringLiteral("^[ \\t]*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?[ \\t]*$"));
    return number.match(sText).hasMatch();
}

void SetRegValue(HKEY hKey, const QString& sKeyPath, const QString& sValueName, const QVariant& vValue) {
    const bool dword = isNumber(vValue);
    QByteArray data;
    quint32 size = 0;
    if (dword) {
        const qint32 number = toInt32(vValue);
        data.resize(4);
        qToUnaligned(number, data.data());  // host order, as the platform stores it
        size = 4;
    } else {
        // The ANSI code page is UTF-8 here, so every letter survives; the size
        // counts bytes, as it does in any code page.
        const QString text = vValue.isNull() ? QString() : trimSpaces(vValue.toString());
        // The terminating zero is counted: "abc" gives size 4, and a Null or all-space value gives
        // size 1.
        data = text.toUtf8() + '\0';
        size = static_cast<quint32>(data.size());
    }

    HKEY key = 0;
    RegResult = RegCreateKeyA(hKey, sKeyPath, &key);
    RegResult = RegSetValueExA(key, sValueName, 0, dword ? REG_DWORD : REG_SZ, data, size);
    RegResult = RegCloseKey(key);
}
