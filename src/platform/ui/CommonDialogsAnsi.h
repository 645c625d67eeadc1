#pragma once

#include <QByteArray>
#include <QString>

// Texts in the platform's ANSI code page (Windows-1252), as the records of
// the font and print dialogs hold them: one byte per character.
namespace CommonDialogs {

// Characters the code page lacks become "?", as the platform converts them.
QByteArray toAnsi(const QString& text);
// Every byte is one character, zero bytes included.
QString fromAnsi(const QByteArray& bytes);

}  // namespace CommonDialogs
