/*
 * Static forwarders let tests read the DEVMODE a cCommonDialog keeps, raise its dialog errors, and
 * convert between strings and bytes through it, each passing the dialog to act on.
 */
#pragma once

#include "dialogs/cCommonDialog.h"

// The private members of cCommonDialog, for tests.
struct cCommonDialogAccess {
    static DEVMODE GetDevMode(const cCommonDialog& d) { return d.GetDevMode(); }
    static void RaiseDialogError(const cCommonDialog& d, std::int32_t code) { d.RaiseDialogError(code); }
    static void StringToBytes(const cCommonDialog& d, QByteArray& bytes, QString& text) {
        d.StringToBytes(bytes, text);
    }
    static QString BytesToString(const cCommonDialog& d, const QByteArray& bytes) {
        return d.BytesToString(bytes);
    }
};
