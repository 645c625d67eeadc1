/*
 * Tests for the emulated Win32 registry, which keeps each root key in a REGEDIT4 text file under
 * the config folder. The tests open keys with RegCreateKeyA, store values with RegSetValueExA and
 * close them with RegCloseKey, then compare the file byte for byte or parse it back with
 * registryValues(). They cover CRLF output, names matched without regard to case, escaping and
 * keeping foreign lines. They also cover refused handles and parameters, and writes through a
 * temporary file named after the writer's pid, which leave the old file whole when writing fails.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <csignal>

#include "common/FileSizeLimit.h"
#include "common/TempMachine.h"
#include "platform/RegistryReadBack.h"
#include "platform/settings/Registry.h"

namespace {

const QString Key = QStringLiteral("Software\\Atari800WinPLus");

// The four bytes of the value in host byte order, as REG_DWORD data is passed in.
QByteArray dword(quint32 value) { return QByteArray(reinterpret_cast<const char*>(&value), 4); }

// Opens Key under HKEY_CURRENT_USER, stores one value and closes the key again, so each call is a
// full write of the file; returns the store's result code.
qint32 setValue(const QString& name, quint32 type, const QByteArray& data) {
    HKEY key = 0;
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, Key, &key), ERROR_SUCCESS);
    const qint32 rc = RegSetValueExA(key, name, 0, type, data, static_cast<quint32>(data.size()));
    // The close of a key through which a value could not be stored says so too.
    EXPECT_EQ(RegCloseKey(key), rc);
    return rc;
}

}  // namespace

TEST(Registry, FirstWriteCreatesTheKeyInARegedit4File) {
    TempMachine m;
    EXPECT_EQ(Registry::filePath(HKEY_CURRENT_USER), m.configDir() + "/registry/HKEY_CURRENT_USER.reg");
    EXPECT_FALSE(QFileInfo::exists(Registry::filePath(HKEY_CURRENT_USER)));

    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, Key, &key), ERROR_SUCCESS);
    EXPECT_NE(key, 0u);
    // Creating the key alone already writes the header and an empty section, with CRLF line ends.
    EXPECT_EQ(registryFileBytes(), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Atari800WinPLus]\r\n\r\n");
    EXPECT_EQ(RegSetValueExA(key, "fileTape", 0, REG_SZ, QByteArray("Off\0", 4), 4), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "sysTVMode", 0, REG_DWORD, dword(262), 4), ERROR_SUCCESS);
    // An empty name is the unnamed value, which the file shows as "@".
    EXPECT_EQ(RegSetValueExA(key, "", 0, REG_DWORD, dword(0xffffffffu), 4), ERROR_SUCCESS);
    // Names match without regard to case: this replaces sysTVMode in its place under the new
    // spelling, and 312 is written as 00000138.
    EXPECT_EQ(RegSetValueExA(key, "SYSTVMODE", 0, REG_DWORD, dword(312), 4), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(registryFileBytes(),
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Atari800WinPLus]\r\n"
              "\"fileTape\"=\"Off\"\r\n\"SYSTVMODE\"=dword:00000138\r\n@=dword:ffffffff\r\n\r\n");
}

TEST(Registry, KeepsWhatItDoesNotWrite) {
    TempMachine m;
    const QByteArray before =
        "REGEDIT4\n"
        "; exported by hand\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\n"
        "\"bin\"=hex:01,02,\\\n"
        "  03,04\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Atari800WinPLus]\n"
        "\"FILEROMCURRENT\"=\"old\"\n"
        "\"sysCartType\"=dword:00000007\n";
    TempMachine::writeFile(Registry::filePath(HKEY_CURRENT_USER), before);

    // The size 21 is the 20 characters of the path plus its closing NUL; the NUL is not written,
    // and backslashes are doubled in the quoted form.
    EXPECT_EQ(setValue("fileRomCurrent", REG_SZ, QByteArray("D:\\Atari\\Carts\\x.rom", 21)), ERROR_SUCCESS);
    // The comment, the other key and its continued hex lines stay as they were. LF line ends
    // become CRLF, and FILEROMCURRENT is replaced under the new spelling.
    EXPECT_EQ(
        registryFileBytes(),
        "REGEDIT4\r\n; exported by hand\r\n"
        "\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"bin\"=hex:01,02,\\\r\n  03,04\r\n"
        "\r\n[HKEY_CURRENT_USER\\Software\\Atari800WinPLus]\r\n"
        "\"fileRomCurrent\"=\"D:\\\\Atari\\\\Carts\\\\x.rom\"\r\n\"sysCartType\"=dword:00000007\r\n\r\n");
    // An existing child key means the key exists: nothing is added for it.
    HKEY key = 0;
    // "Software" is already there as the parent of both sections and is found without regard to
    // case.
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "software", &key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_FALSE(registryFileBytes().contains("[HKEY_CURRENT_USER\\software]"));
}

TEST(Registry, EscapesNamesAndTexts) {
    TempMachine m;
    // The 14 bytes are the 13 characters and a closing NUL; quotes and backslashes in both the
    // name and the text are escaped with a backslash.
    EXPECT_EQ(setValue("a\"b\\c", REG_SZ, QByteArray("say \"hi\" C:\\x\0", 14)), ERROR_SUCCESS);
    // A text of just its NUL is written as an empty quoted string.
    EXPECT_EQ(setValue("empty", REG_SZ, QByteArray(1, '\0')), ERROR_SUCCESS);
    // The quoted form cannot hold a line break, so such a text is written as bytes
    // and cannot add a line of its own.
    EXPECT_EQ(setValue("nl", REG_SZ, QByteArray("a\n\"x\"=\"y\"\0", 11)), ERROR_SUCCESS);
    const QMap<QString, QString> values = registryValues();
    EXPECT_EQ(values.value("a\\\"b\\\\c"), "\"say \\\"hi\\\" C:\\\\x\"");
    EXPECT_EQ(values.value("empty"), "\"\"");
    // The hex(1) form keeps every byte, the closing 00 included.
    EXPECT_EQ(values.value("nl"), "hex(1):61,0a,22,78,22,3d,22,79,22,00");
    // Exactly these three values are in the key, so nothing spilled into a line of its own.
    EXPECT_EQ(values.size(), 3);
}

TEST(Registry, RefusesBadHandlesAndParameters) {
    TempMachine m;
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, Key, &key), ERROR_SUCCESS);
    HKEY child = 0;
    ASSERT_EQ(RegCreateKeyA(key, "Sub", &child), ERROR_SUCCESS);
    EXPECT_EQ(setValue("x", REG_SZ, QByteArray(1, '\0')), ERROR_SUCCESS);
    const QByteArray before = registryFileBytes();
    EXPECT_TRUE(before.contains("[HKEY_CURRENT_USER\\Software\\Atari800WinPLus\\Sub]"));

    struct Case {
        const char* what;
        HKEY handle;
        QString name;
        quint32 type;
        QByteArray data;
        quint32 size;
        qint32 expected;
    } cases[] = {
        {"no handle", 0, "x", REG_SZ, QByteArray(1, '\0'), 1, ERROR_INVALID_HANDLE},
        {"root handle", HKEY_CURRENT_USER, "x", REG_SZ, QByteArray(1, '\0'), 1, ERROR_INVALID_HANDLE},
        {"dword of 2 bytes", key, "x", REG_DWORD, dword(1), 2, ERROR_INVALID_PARAMETER},
        {"binary type", key, "x", 3, dword(1), 4, ERROR_INVALID_PARAMETER},
        {"size beyond the data", key, "x", REG_SZ, "ab", 3, ERROR_INVALID_PARAMETER},
        {"line break in a name", key, "a\nb", REG_SZ, QByteArray(1, '\0'), 1, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegSetValueExA(c.handle, c.name, 0, c.type, c.data, c.size), c.expected) << c.what;
    // No refused call changes the file.
    EXPECT_EQ(registryFileBytes(), before);

    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A handle closed once is no longer valid, for closing or for storing.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_DWORD, dword(1), 4), ERROR_INVALID_HANDLE);
    // An unknown root is refused, and the out handle is set to 0 rather than left as it was.
    EXPECT_EQ(RegCreateKeyA(0x1234, Key, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(key, 0u);
}

TEST(Registry, AFileThatCannotBeWrittenStaysWholeAndIsReportedOnce) {
    TempMachine m;
    EXPECT_EQ(setValue("sysTVMode", REG_DWORD, dword(262)), ERROR_SUCCESS);
    const QByteArray before = registryFileBytes();
    // A folder where the temporary file would go makes every write fail.
    const QString blocker =
        Registry::filePath(HKEY_CURRENT_USER) + "." + QString::number(::getpid()) + ".tmp";
    ASSERT_TRUE(QDir().mkpath(blocker));

    testing::internal::CaptureStderr();
    EXPECT_NE(setValue("sysTVMode", REG_DWORD, dword(312)), ERROR_SUCCESS);
    EXPECT_NE(setValue("fileTape", REG_SZ, QByteArray(1, '\0')), ERROR_SUCCESS);
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(registryFileBytes(), before);
    // Two failing writes in a row give a single line on stderr, and that line names the file.
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
    EXPECT_NE(reported.find("HKEY_CURRENT_USER.reg"), std::string::npos);

    // Once writing works again, values are stored and a new failure is reported again.
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    EXPECT_EQ(setValue("sysTVMode", REG_DWORD, dword(312)), ERROR_SUCCESS);
    // A successful write clears the last failure, so the next failure is reported again.
    EXPECT_EQ(Registry::lastFailure(), "");
    EXPECT_EQ(registryValues().value("sysTVMode"), "dword:00000138");
    ASSERT_TRUE(QDir().mkpath(blocker));
    testing::internal::CaptureStderr();
    EXPECT_NE(setValue("sysTVMode", REG_DWORD, dword(1)), ERROR_SUCCESS);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

// A drive that takes only part of the new file (a file-size limit): the old
// file stays byte for byte, nothing else is left in its folder, and the
// failure is reported.
TEST(Registry, AFullDriveKeepsTheWholeOldFile) {
    TempMachine m;
    ASSERT_EQ(setValue("fileTape", REG_SZ, QByteArray("Off\0", 4)), ERROR_SUCCESS);
    const QByteArray before = registryFileBytes();
    qint32 rc = ERROR_SUCCESS;
    testing::internal::CaptureStderr();
    {
        // The limit lets the temporary file grow to only 10 bytes more than the old file, far
        // short of the 200-byte value. The braces lift the limit before the file is read back.
        FileSizeLimit full(before.size() + 10);
        rc = setValue("fileRomCartridge", REG_SZ, QByteArray(200, 'x') + '\0');
    }
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(rc, ERROR_SUCCESS);
    // The failure text is the system's text for the error the limit causes.
    EXPECT_EQ(Registry::lastFailure(), "File too large");
    EXPECT_EQ(registryFileBytes(), before);
    // The partly written temporary file is removed; only the registry file is left.
    EXPECT_EQ(QDir(QFileInfo(Registry::filePath(HKEY_CURRENT_USER)).absolutePath())
                  .entryList(QDir::Files | QDir::Hidden),
              QStringList{"HKEY_CURRENT_USER.reg"});
    EXPECT_NE(reported.find("HKEY_CURRENT_USER.reg"), std::string::npos) << reported;
}

TEST(Registry, AFileOfAnotherKindIsLeftAlone) {
    TempMachine m;
    const QString path = TempMachine::writeFile(Registry::filePath(HKEY_CURRENT_USER), "not a registry\n");
    // 99 shows that a failed create resets the handle to 0.
    HKEY key = 99;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, Key, &key), ERROR_BADDB);
    // The refusal is reported on stderr; it is captured only to keep the test's output quiet.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(registryFileBytes(), "not a registry\n");
}

TEST(Registry, TheNextWriteRemovesTheTemporaryFileOfAKilledWrite) {
    TempMachine m;
    ASSERT_EQ(setValue("sysTVMode", REG_DWORD, dword(262)), ERROR_SUCCESS);
    const QByteArray target = QFile::encodeName(Registry::filePath(HKEY_CURRENT_USER));

    // A writer killed halfway through its temporary file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child writes part of a temporary file under its own pid and kills itself. If the open or
    // the write fails it exits normally instead, and the WIFSIGNALED check below catches that.
    if (child == 0) {
        char name[4096];
        std::snprintf(name, sizeof name, "%s.%d.tmp", target.constData(), int(::getpid()));
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0 && ::write(fd, "REGEDIT4\r\n[HKEY_CURR", 20) == 20) ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const QString killed = QString::fromLocal8Bit(target) + "." + QString::number(child) + ".tmp";
    ASSERT_TRUE(QFileInfo::exists(killed));
    // One of a writer that still runs (pid 1 always does) is its own.
    const QString running = TempMachine::writeFile(QString::fromLocal8Bit(target) + ".1.tmp", "in progress");
    const QString other = TempMachine::writeFile(QString::fromLocal8Bit(target) + ".bak.tmp", "not ours");

    // This write removes the temporary file of a pid that no longer runs. It keeps the file of pid
    // 1, which runs, and the ".bak" file, whose middle part is no pid.
    EXPECT_EQ(setValue("sysTVMode", REG_DWORD, dword(312)), ERROR_SUCCESS);
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(registryValues().value("sysTVMode"), "dword:00000138");
    // The sorted listing shows that this write leaves no temporary file of its own behind.
    QStringList left = QDir(QFileInfo(killed).absolutePath()).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, QStringList({"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.1.tmp",
                                 "HKEY_CURRENT_USER.reg.bak.tmp"}));
}
