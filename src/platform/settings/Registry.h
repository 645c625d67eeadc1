#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>

// The registry functions the program calls, over one REGEDIT4 text file per
// root key in the settings folder (registry/HKEY_CURRENT_USER.reg), so the
// file can be imported where the emulator really runs. Every change is a
// read-modify-write into a temporary file, synced and renamed over the old
// one: a crash never leaves a half-written file, and the temporary file of a
// write that was killed is removed by the next write. Key paths, value names
// and texts are UTF-8 in the file, as the ANSI functions take them here (a
// REG_SZ value is the UTF-8 bytes of its text). A file that cannot be read or
// written is reported once on stderr (until a write succeeds again) and the
// call returns a non-zero code; the old file stays whole. Closing a key
// through which a value could not be stored returns that value's code, as
// a close that cannot flush the key's changes would, so that the code a
// caller keeps of the last call still shows the failure.

using HKEY = quint32;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;

inline constexpr quint32 REG_SZ = 1;
inline constexpr quint32 REG_DWORD = 4;

// Return codes, as the platform numbers them.
inline constexpr qint32 ERROR_SUCCESS = 0;
inline constexpr qint32 ERROR_ACCESS_DENIED = 5;
inline constexpr qint32 ERROR_INVALID_HANDLE = 6;
inline constexpr qint32 ERROR_INVALID_PARAMETER = 87;
inline constexpr qint32 ERROR_BADDB = 1009;
inline constexpr qint32 ERROR_REGISTRY_IO_FAILED = 1016;

// Opens the key below a root (or below an open key), creating it when it is
// missing. On failure *phkResult is 0.
qint32 RegCreateKeyA(HKEY hKey, const QString& lpSubKey, HKEY* phkResult);

// Stores REG_SZ (the bytes up to the first NUL of the first cbData bytes) or
// REG_DWORD (4 bytes, host order) under a value name; an empty name is the
// key's unnamed value. Names are matched without regard to case. Other types,
// and names holding a line break, give ERROR_INVALID_PARAMETER.
qint32 RegSetValueExA(HKEY hKey, const QString& lpValueName, quint32 Reserved, quint32 dwType,
                      const QByteArray& lpData, quint32 cbData);

qint32 RegCloseKey(HKEY hKey);

namespace Registry {

// Host path of the file that holds a root key; empty for an unknown root.
QString filePath(HKEY root);

// Why the last read or write of a registry file failed ("No space left on
// device"); empty when it succeeded.
QString lastFailure();

// One stored value: a REG_DWORD number or a REG_SZ text.
struct Value {
    quint32 type = REG_SZ;
    quint32 dword = 0;
    QString text;  // the stored bytes read as UTF-8
};

// The REG_SZ and REG_DWORD values of a key (below a root, "Software\X") as
// the file holds them, by their names in lower case. Empty when the file or
// the key is missing or cannot be read; nothing is written.
QHash<QString, Value> readValues(HKEY root, const QString& keyPath);

}  // namespace Registry
