/*
 * Tests where Atari800Config finds the user's atari800 configuration, which ROM entries it counts
 * as known, how it builds a run's configuration, and how Registry reads values back. Each test
 * builds its own files in a QTemporaryDir or TempMachine, so no test depends on another. HomeAt
 * points HOME at a test folder and puts the old value back when it goes out of scope.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "cmd/atari800/Atari800Config.h"
#include "common/TempMachine.h"
#include "platform/settings/Registry.h"
#include "support/basRegistry.h"

namespace {

// Sets HOME for the time of a test.
struct HomeAt {
    // The old value is taken in the initializer, before qputenv changes it, so the destructor can
    // put it back.
    explicit HomeAt(const QString& folder) : old(qgetenv("HOME")) { qputenv("HOME", folder.toUtf8()); }
    ~HomeAt() { qputenv("HOME", old); }
    QByteArray old;
};

}  // namespace

TEST(Atari800Config, FoundWhereAtari800LooksForIt) {
    QTemporaryDir dir;
    const QString bin = dir.path() + "/bin", home = dir.path() + "/home";
    const QString program = TempMachine::writeFile(bin + "/atari800", "#!/bin/sh\n");
    HomeAt at(home);
    // The empty result is only expected when no system-wide file exists, since with one there may
    // be a fallback the test cannot prevent.
    const bool systemWide = QFile::exists("/etc/atari800.cfg");
    if (!systemWide) {
        EXPECT_EQ(Atari800Config::userConfigPath(program), "");
    }

    TempMachine::writeFile(home + "/.atari800.cfg", "header\n");
    EXPECT_EQ(Atari800Config::userConfigPath(program), home + "/.atari800.cfg");

    // Next to a program in a folder it may write to ("portable"), before $HOME.
    TempMachine::writeFile(bin + "/.atari800.cfg", "header\n");
    // A file next to the program wins over the one in HOME while the program's folder is writable.
    EXPECT_EQ(Atari800Config::userConfigPath(program), bin + "/.atari800.cfg");
    // The folder is made read-only to show that the HOME file is then chosen; the check is skipped
    // when access still reports the folder writable, as it does for root.
    QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner);
    if (access(bin.toLocal8Bit().constData(), W_OK) != 0) {  // root may write anyway
        EXPECT_EQ(Atari800Config::userConfigPath(program), home + "/.atari800.cfg");
    }
    // Write permission is restored so that QTemporaryDir can delete the folder.
    QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The configuration mixes CRLF and LF line ends, an empty value, spaces around '=', a commented
// line and a path the lambda reports missing; of all these, only ROM_OS_A_NTSC is expected to
// count.
TEST(Atari800Config, KnownRomsAreTheOnesWhoseFileExists) {
    const QByteArray config =
        "Atari 800 Emulator, Version 7.1.2\r\n"
        "ROM_OS_A_NTSC=/roms/atariosa.rom\r\n"
        "ROM_OS_A_PAL=\r\n"
        "ROM_OS_B_NTSC = /roms/missing.rom\n"
        "#ROM_OS_B_NTSC=/roms/atariosb.rom\n"
        "ROM_OS_BB01R2=/roms/atarixl.rom\n";
    const auto exists = [](const QString& path) { return path != "/roms/missing.rom"; };
    EXPECT_EQ(Atari800Config::knownRoms(config, exists), QSet<QString>{"ROM_OS_A_NTSC"});
    // A later empty ROM_OS_A_NTSC= line overrides the earlier one, so the same name drops out.
    EXPECT_EQ(Atari800Config::knownRoms(config + "ROM_OS_A_NTSC=\n", exists), QSet<QString>{});
    EXPECT_TRUE(Atari800Config::knownRoms("", exists).isEmpty());
}

// The user's text comes first and gets a newline if it lacks one, then each extra line follows
// with its own newline.
TEST(Atari800Config, TheRunsConfigurationIsTheUsersWithItsLinesAfter) {
    EXPECT_EQ(
        Atari800Config::runConfig("Atari 800 Emulator\nROM_OS_A_NTSC=/r.rom", {"RAM_SIZE=16", "F_KEYS=0"}),
        "Atari 800 Emulator\nROM_OS_A_NTSC=/r.rom\nRAM_SIZE=16\nF_KEYS=0\n");
    // atari800 skips the first line, so a run without a user's file gets a header.
    const QByteArray own = Atari800Config::runConfig("", {"RAM_SIZE=16"});
    EXPECT_TRUE(own.endsWith("\nRAM_SIZE=16\n"));
    // Two newlines mean one header line plus RAM_SIZE=16, so no extra blank lines are added.
    EXPECT_EQ(own.count('\n'), 2);
}

// Values written through SetRegValue and lines appended by hand to the registry file are read back
// under lowercased names.
TEST(Atari800Config, RegistryValuesReadBackAsWritten) {
    TempMachine m;
    const QString key = "Software\\Atari800WinPLus";
    SetRegValue(HKEY_CURRENT_USER, key, "sysTVMode", 312);
    SetRegValue(HKEY_CURRENT_USER, key, "screenArtifactMode", -1);
    SetRegValue(HKEY_CURRENT_USER, key, "pathDiskDrive1", "D:\\Atari\\Spiele\\\"Big\" 1.atr ");
    SetRegValue(HKEY_CURRENT_USER, key, "pathDiskDrive2", "Off");
    SetRegValue(HKEY_CURRENT_USER, key, "fileTape", "");
    // This value is under another key, so it must not appear in the eight values counted below.
    SetRegValue(HKEY_CURRENT_USER, "Software\\Other", "sysTVMode", 262);
    // Hand-made lines: UTF-8, a text with a line break, another type, a name in capitals.
    QFile file(Registry::filePath(HKEY_CURRENT_USER));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(
        "[HKEY_CURRENT_USER\\Software\\Atari800WinPLus]\r\n\"Two\"=hex(1):61,0d,0a,\\\r\n  62,00\r\n"
        "\"utf\"=\"Gr\xc3\xb6\xc3\x9f\x65\"\r\n\"bin\"=hex:01,02\r\n\"SYSMACHINETYPE\"=dword:00000002\r\n");
    file.close();

    const QHash<QString, Registry::Value> values = Registry::readValues(HKEY_CURRENT_USER, key);
    EXPECT_EQ(values.value("systvmode").type, REG_DWORD);
    EXPECT_EQ(values.value("systvmode").dword, 312u);
    // -1 written as a DWORD reads back as its unsigned 32-bit form.
    EXPECT_EQ(values.value("screenartifactmode").dword, 0xffffffffu);
    // The trailing space of the stored path is gone, while the inner quotes stay.
    EXPECT_EQ(values.value("pathdiskdrive1").text, "D:\\Atari\\Spiele\\\"Big\" 1.atr");
    EXPECT_EQ(values.value("pathdiskdrive2").text, "Off");
    EXPECT_EQ(values.value("filetape").type, REG_SZ);
    EXPECT_EQ(values.value("filetape").text, "");
    EXPECT_EQ(values.value("two").text, "a\r\nb");
    EXPECT_EQ(values.value("sysmachinetype").dword, 2u);
    EXPECT_EQ(values.value("utf").text, "Größe");
    // The plain hex type is skipped, so eight values remain: the five from SetRegValue under this
    // key plus Two, utf and SYSMACHINETYPE.
    EXPECT_FALSE(values.contains("bin"));
    EXPECT_EQ(values.size(), 8);

    EXPECT_TRUE(Registry::readValues(HKEY_CURRENT_USER, "Software\\Missing").isEmpty());
    // Without the registry file, the key that held values reads back empty rather than failing.
    QFile::remove(Registry::filePath(HKEY_CURRENT_USER));
    EXPECT_TRUE(Registry::readValues(HKEY_CURRENT_USER, key).isEmpty());
}
