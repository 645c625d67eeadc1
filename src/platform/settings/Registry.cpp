/*
 * Keeps the values of Windows-style registry calls in one REGEDIT4 text file per root key, under
 * the settings folder. Each call loads the whole file into sections, changes it and saves it whole
 * through a temporary file renamed over the old one, so unknown lines and other keys survive.
 * Handles from RegCreateKeyA map, in a shared table, to their root and full key path; this table
 * and the failure state sit behind one mutex. A failed store is remembered on its handle and
 * returned by RegCloseKey. report prints a file's problem to stderr once, until a save to that
 * file succeeds again.
 */
#include "platform/settings/Registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/files/PlainFile.h"
#include "platform/files/WholeFile.h"
#include "platform/settings/Settings.h"

namespace {

const QByteArray Header = "REGEDIT4";
const QByteArray Eol = "\r\n";

// One [key] section of the file: its header line and its value lines (a
// value continued over several lines is one entry; lines we do not know
// are kept as they stand).
struct Section {
    // The header keeps the line exactly as read, so the section is written back unchanged.
    QString path;  // empty for a header that names no key ([-key] deletions)
    QByteArray header;
    QList<QByteArray> entries;
};

struct RegFile {
    QList<QByteArray> prologue;  // "REGEDIT4" and anything before the first key
    QList<Section> sections;
};

struct OpenKey {
    // root chooses the file; path is matched against section paths without case.
    HKEY root = 0;
    QString path;                   // full path, root name included
    qint32 failed = ERROR_SUCCESS;  // the code of a value that could not be stored through it
};

struct State {
    QMutex mutex;
    QHash<HKEY, OpenKey> open;
    // next only grows, so a closed handle's number is not given out again.
    HKEY next = 0x100;
    // Files whose problem has already been printed to stderr.
    QSet<QString> reported;
    QString lastFailure;
};

State& state() {
    static State s;
    return s;
}

// An unknown root gives an empty name; filePath and RegCreateKeyA take that to mean "not a root".
QString rootName(HKEY root) {
    switch (root) {
        case HKEY_CLASSES_ROOT:
            return QStringLiteral("HKEY_CLASSES_ROOT");
        case HKEY_CURRENT_USER:
            return QStringLiteral("HKEY_CURRENT_USER");
        case HKEY_LOCAL_MACHINE:
            return QStringLiteral("HKEY_LOCAL_MACHINE");
        case HKEY_USERS:
            return QStringLiteral("HKEY_USERS");
        default:
            return QString();
    }
}

// The name of a value line: empty for "@=", nothing for a line that is no value.
// dataAt, when given, receives where the data after "=" begins.
std::optional<QString> entryName(const QByteArray& entry, qsizetype* dataAt = nullptr) {
    if (entry.startsWith("@=")) {
        if (dataAt) *dataAt = 2;
        return QString();
    }
    if (!entry.startsWith('"')) return std::nullopt;
    QByteArray name;
    for (qsizetype i = 1; i < entry.size(); ++i) {
        const char c = entry.at(i);
        // A backslash takes the next byte literally. For "\"v\"=dword:1", the closing quote is at
        // 2 and dataAt becomes 4, the "d". dataAt is set even when no "=" follows.
        if (c == '\\' && i + 1 < entry.size()) {
            name.append(entry.at(++i));
        } else if (c == '"') {
            if (dataAt) *dataAt = i + 2;
            if (i + 1 < entry.size() && entry.at(i + 1) == '=') return QString::fromUtf8(name);
            return std::nullopt;
        } else {
            name.append(c);
        }
    }
    return std::nullopt;
}

// Puts a backslash before each backslash and quote: a"b becomes a\"b.
QByteArray escaped(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size() + 2);
    for (const char c : text) {
        if (c == '\\' || c == '"') out.append('\\');
        out.append(c);
    }
    return out;
}

// Two lowercase hex digits per byte, comma-separated: bytes 0x0a, 0xff give "0a,ff".
QByteArray hexBytes(const QByteArray& bytes) {
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i) out.append(',');
        out.append(QByteArray::number(static_cast<uchar>(bytes.at(i)), 16).rightJustified(2, '0'));
    }
    return out;
}

// lastFailure is updated on every call; the stderr line appears only once per file.
void report(const QString& file, const QString& reason) {
    State& s = state();
    s.lastFailure = reason;
    if (s.reported.contains(file)) return;
    s.reported.insert(file);
    std::fprintf(stderr, "orvalle: registry file %s: %s; registry values are not saved\n",
                 qPrintable(QDir::toNativeSeparators(file)), qPrintable(reason));
    std::fflush(stderr);
}

// Permission and read-only errors become ERROR_ACCESS_DENIED; every other errno becomes
// ERROR_REGISTRY_IO_FAILED.
qint32 errnoCode(int error) {
    return (error == EACCES || error == EPERM || error == EROFS) ? ERROR_ACCESS_DENIED
                                                                 : ERROR_REGISTRY_IO_FAILED;
}

qint32 load(const QString& file, RegFile* out) {
    QFile f(file);
    // A missing file is an empty registry, not a failure. lastFailure is cleared so that a fault
    // from an earlier call no longer shows.
    if (!f.exists()) {
        state().lastFailure.clear();
        return ERROR_SUCCESS;
    }
    if (int error = 0; !PlainFile::open(f, file, &error)) {
        report(file, FileError::text(error));
        return errnoCode(error);
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        report(file, f.errorString());
        return ERROR_REGISTRY_IO_FAILED;
    }
    // Splitting on "\n" and dropping a trailing "\r" reads CRLF and LF files alike.
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    bool seenHeader = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        // A value may go on over several lines, each but the last ending in "\".
        while (line.endsWith('\\') && !line.startsWith('[') && i + 1 < lines.size())
            line += Eol + lines.at(++i);
        // Blank lines are dropped here. serialise writes its own blank line before each section
        // instead.
        if (line.trimmed().isEmpty()) continue;
        if (!seenHeader) {
            // The first non-blank line must be REGEDIT4. Otherwise ERROR_BADDB is returned; the
            // callers return before any save, so such a file is never overwritten.
            if (line.trimmed() != Header) {
                report(file, QStringLiteral("not a REGEDIT4 file, left as it is"));
                return ERROR_BADDB;
            }
            seenHeader = true;
            out->prologue.append(line);
        } else if (line.startsWith('[') && line.trimmed().endsWith(']')) {
            const QByteArray inner = line.trimmed().mid(1).chopped(1);
            const QString path = inner.startsWith('-') ? QString() : QString::fromUtf8(inner);
            out->sections.append({path, line, {}});
        } else if (out->sections.isEmpty()) {
            out->prologue.append(line);
        } else {
            out->sections.last().entries.append(line);
        }
    }
    state().lastFailure.clear();
    return ERROR_SUCCESS;
}

// Output: the prologue, then for each section a blank line, its header and its entries, then a
// final blank line, all with CRLF. An empty prologue gets REGEDIT4.
QByteArray serialise(const RegFile& reg) {
    QByteArray out;
    for (const QByteArray& line : reg.prologue) out += line + Eol;
    if (reg.prologue.isEmpty()) out += Header + Eol;
    for (const Section& section : reg.sections) {
        out += Eol + section.header + Eol;
        for (const QByteArray& entry : section.entries) out += entry + Eol;
    }
    return out + Eol;
}

// A write that was killed leaves its temporary file behind. Such a file is
// removed once its process has gone; a write still running elsewhere keeps its own.
void removeLeftoverTemps(const QString& file) {
    const QFileInfo info(file);
    const QString prefix = info.fileName() + QLatin1Char('.');
    const QString suffix = QStringLiteral(".tmp");
    const QDir folder = info.absoluteDir();
    const QStringList names =
        folder.entryList({prefix + QLatin1Char('*') + suffix}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        bool ok = false;
        const qint64 pid =
            QStringView(name).mid(prefix.size(), name.size() - prefix.size() - suffix.size()).toLongLong(&ok);
        // A number that is no valid pid_t is not one of these temporary files and is left alone.
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) continue;
        // kill with signal 0 only probes whether the process exists; EPERM means it exists under
        // another user. This process's own file is removed: save runs under the mutex, so none of
        // its writes is under way.
        if (pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) continue;
        ::unlink(QFile::encodeName(folder.filePath(name)).constData());
    }
}

// Temporary file in the same folder, synced, then renamed over the old file;
// named after this process, so that the next write can tell a killed one's.
qint32 save(const QString& file, const RegFile& reg) {
    const QString folder = QFileInfo(file).absolutePath();
    // The registry folder is created on the first save.
    QDir().mkpath(folder);
    removeLeftoverTemps(file);
    WholeFile::Writer out(file, {.temporary = WholeFile::Temporary::ByProcess});
    if (!out.write(serialise(reg)) || !out.commit()) {
        report(file, out.errorString());
        return errnoCode(out.error());
    }
    // The rename itself reaches the disk with the folder.
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is not a failure: the new file is already in place.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    // Clearing the report lets a later failure of this file be printed again.
    state().reported.remove(file);
    state().lastFailure.clear();
    return ERROR_SUCCESS;
}

bool keyExists(const RegFile& reg, const QString& path) {
    // A key exists if it has its own section or any section below it. "HKEY_CURRENT_USER\Software"
    // exists when only "[HKEY_CURRENT_USER\Software\X]" is present.
    if (!path.contains(QLatin1Char('\\'))) return true;  // a root key
    const QString below = path + QLatin1Char('\\');
    for (const Section& section : reg.sections)
        if (section.path.compare(path, Qt::CaseInsensitive) == 0 ||
            section.path.startsWith(below, Qt::CaseInsensitive))
            return true;
    return false;
}

Section& sectionOf(RegFile& reg, const QString& path) {
    for (Section& section : reg.sections)
        if (section.path.compare(path, Qt::CaseInsensitive) == 0) return section;
    // A new key is appended at the end, its header built from the path.
    reg.sections.append({path, '[' + path.toUtf8() + ']', {}});
    return reg.sections.last();
}

}  // namespace

namespace Registry {

QString filePath(HKEY root) {
    const QString name = rootName(root);
    // An unknown root has no file.
    if (name.isEmpty()) return QString();
    return Settings::folder() + QStringLiteral("/registry/") + name + QStringLiteral(".reg");
}

QString lastFailure() {
    QMutexLocker lock(&state().mutex);
    return state().lastFailure;
}

namespace {

// The data of a value line: dword:xxxxxxxx, "text" (with \\ and \" escaped)
// or hex(1): bytes (a text holding a line break). Other types are left out.
std::optional<Value> parseData(QByteArray data) {
    Value value;
    if (data.startsWith("dword:")) {
        bool ok = false;
        value.type = REG_DWORD;
        // "dword:0000001f" gives 31; data that is not hex makes the whole value unreadable.
        value.dword = data.mid(6).trimmed().toUInt(&ok, 16);
        return ok ? std::optional(value) : std::nullopt;
    }
    QByteArray bytes;
    if (data.startsWith("hex(1):")) {
        // Removes the "\" + CRLF joins that load makes, and blanks. "hex(1):61,0a,62,00" gives
        // "a\nb" after truncation at the NUL.
        data = data.mid(7).replace("\\\r\n", "").replace(' ', "");
        for (const QByteArray& hex : data.split(',')) bytes.append(char(hex.toUShort(nullptr, 16)));
        if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) bytes.truncate(nul);
    } else if (data.size() >= 2 && data.startsWith('"') && data.endsWith('"')) {
        for (qsizetype i = 1; i + 1 < data.size(); ++i) {
            // A backslash drops and the byte after it is taken, except one just before the closing
            // quote, which stays.
            if (data.at(i) == '\\' && i + 2 < data.size()) ++i;
            bytes.append(data.at(i));
        }
    } else {
        return std::nullopt;
    }
    value.type = REG_SZ;
    value.text = QString::fromUtf8(bytes);
    return value;
}

}  // namespace

QHash<QString, Value> readValues(HKEY root, const QString& keyPath) {
    QHash<QString, Value> values;
    const QString file = filePath(root);
    // A file that cannot be read is not this reader's to report.
    if (file.isEmpty() || !QFileInfo(file).isReadable()) return values;
    QMutexLocker lock(&state().mutex);
    RegFile reg;
    if (load(file, &reg) != ERROR_SUCCESS) return values;
    // Only a section whose path matches the whole key path counts. Names are lowercased, so
    // callers must look up in lower case; a later duplicate replaces an earlier one.
    const QString path = rootName(root) + QLatin1Char('\\') + keyPath;
    for (const Section& section : reg.sections) {
        if (section.path.compare(path, Qt::CaseInsensitive) != 0) continue;
        for (const QByteArray& entry : section.entries) {
            qsizetype at = 0;
            const std::optional<QString> name = entryName(entry, &at);
            if (!name) continue;
            if (const std::optional<Value> value = parseData(entry.mid(at).trimmed()))
                values.insert(name->toLower(), *value);
        }
    }
    return values;
}

}  // namespace Registry

qint32 RegCreateKeyA(HKEY hKey, const QString& lpSubKey, HKEY* phkResult) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    // The result is zeroed first, so a failing call never leaves an old handle there.
    if (phkResult)
        *phkResult = 0;
    else
        return ERROR_INVALID_PARAMETER;
    OpenKey key;
    // Opening below an open handle appends lpSubKey to that handle's path; opening below a root
    // starts from the root's name.
    if (!rootName(hKey).isEmpty()) {
        key = {hKey, rootName(hKey)};
    } else if (s.open.contains(hKey)) {
        key = s.open.value(hKey);
    } else {
        return ERROR_INVALID_HANDLE;
    }
    if (!lpSubKey.isEmpty()) key.path += QLatin1Char('\\') + lpSubKey;

    const QString file = Registry::filePath(key.root);
    RegFile reg;
    if (const qint32 rc = load(file, &reg); rc != ERROR_SUCCESS) return rc;
    // Only a missing key is written. Opening an existing key leaves the file untouched.
    if (!keyExists(reg, key.path)) {
        sectionOf(reg, key.path);
        if (const qint32 rc = save(file, reg); rc != ERROR_SUCCESS) return rc;
    }
    // A handle is handed out only after the key is stored.
    const HKEY handle = s.next++;
    s.open.insert(handle, key);
    *phkResult = handle;
    return ERROR_SUCCESS;
}

qint32 RegSetValueExA(HKEY hKey, const QString& lpValueName, quint32 /*Reserved*/, quint32 dwType,
                      const QByteArray& lpData, quint32 cbData) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.open.contains(hKey)) return ERROR_INVALID_HANDLE;
    // A line break would end the line and let the rest read as another value.
    if (lpValueName.contains(QLatin1Char('\n')) || lpValueName.contains(QLatin1Char('\r')) ||
        cbData > static_cast<quint32>(lpData.size()))
        return ERROR_INVALID_PARAMETER;

    const QByteArray name = lpValueName.toUtf8();
    const QString storedName = QString::fromUtf8(name);
    // An empty name is the key's default value, written "@=".
    QByteArray entry = name.isEmpty() ? QByteArray("@=") : '"' + escaped(name) + "\"=";
    if (dwType == REG_DWORD) {
        // A DWORD needs exactly 4 bytes, copied in host byte order; 31 is written as
        // "dword:0000001f".
        if (cbData != 4) return ERROR_INVALID_PARAMETER;
        quint32 value = 0;
        std::memcpy(&value, lpData.constData(), 4);
        entry += "dword:" + QByteArray::number(value, 16).rightJustified(8, '0');
    } else if (dwType == REG_SZ) {
        QByteArray text = lpData.left(cbData);
        // The text ends at the first NUL, so a cbData that counts the terminator is fine.
        if (const qsizetype nul = text.indexOf('\0'); nul >= 0) text.truncate(nul);
        if (text.contains('\n') || text.contains('\r'))
            entry += "hex(1):" + hexBytes(text + '\0');  // the quoted form cannot hold a line break
        else
            entry += '"' + escaped(text) + '"';
    } else {
        return ERROR_INVALID_PARAMETER;
    }

    const OpenKey key = s.open.value(hKey);
    const QString file = Registry::filePath(key.root);
    RegFile reg;
    // The assignment both records the code on the handle for RegCloseKey and returns it.
    if (const qint32 rc = load(file, &reg); rc != ERROR_SUCCESS) return s.open[hKey].failed = rc;
    Section& section = sectionOf(reg, key.path);
    bool replaced = false;
    for (QByteArray& line : section.entries) {
        const std::optional<QString> existing = entryName(line);
        // A value of the same name, in any case, is replaced where it stands; otherwise the new
        // line goes to the end of the section.
        if (existing && existing->compare(storedName, Qt::CaseInsensitive) == 0) {
            line = entry;
            replaced = true;
            break;
        }
    }
    if (!replaced) section.entries.append(entry);
    if (const qint32 rc = save(file, reg); rc != ERROR_SUCCESS) return s.open[hKey].failed = rc;
    return ERROR_SUCCESS;
}

qint32 RegCloseKey(HKEY hKey) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    // Closing a root handle does nothing and succeeds.
    if (!rootName(hKey).isEmpty()) return ERROR_SUCCESS;
    if (!s.open.contains(hKey)) return ERROR_INVALID_HANDLE;
    // Removes the handle and returns the last store failure recorded on it, or ERROR_SUCCESS. A
    // later successful store does not clear an earlier failure.
    return s.open.take(hKey).failed;
}
