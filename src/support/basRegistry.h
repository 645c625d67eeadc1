#pragma once

#include <QString>
#include <QVariant>

#include "platform/settings/Registry.h"

// The registry writer: one named value under one key, the key opened (and
// created when missing) and closed again for every call.

// The return code of the last registry function SetRegValue called.
extern qint32 RegResult;

// A number, or a text that reads as one (blanks around it, a sign, digits
// with at most one decimal point, an exponent), is stored as REG_DWORD,
// rounded half to even; anything else as REG_SZ with surrounding spaces
// removed (a null QVariant as the empty text), in UTF-8. A number outside the
// 32-bit range raises RuntimeError 6 "Overflow" before the key is opened. Failures of
// the registry itself are not raised: only RegResult records them.
void SetRegValue(HKEY hKey, const QString& sKeyPath, const QString& sValueName, const QVariant& vValue);

// The numeric test SetRegValue applies to texts.
bool IsNumericText(const QString& sText);
