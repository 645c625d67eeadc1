/*
 * Tests SetRegValue against the registry file a TempMachine provides, read back as .reg text:
 * which values become dwords, how texts are stored, how keys and names are created and matched,
 * and what happens on overflow and on a broken file.
 */
#include "common/TempMachine.h"
#include "platform/RegistryReadBack.h"
#include "platform/RuntimeError.h"
#include "support/basRegistry.h"

#include <gtest/gtest.h>

namespace {
// The key every case writes under, in HKEY_CURRENT_USER.
const QString Key = QStringLiteral("Software\\Atari800WinPLus");
}

// Integers, and texts that read as a number once spaces are trimmed, become dwords, negative ones
// in two's complement, e.g. -7 as fffffff9; any other text is stored trimmed and quoted, with each
// backslash doubled.
TEST(SetRegValue, ChoosesTheTypeFromTheValue) {
    struct Case {
        QVariant value;
        QString stored;
    } cases[] = {
        {0, "dword:00000000"},
        {-1, "dword:ffffffff"},
        {QVariant::fromValue<qint16>(262), "dword:00000106"},
        {1088, "dword:00000440"},
        {"12", "dword:0000000c"},
        {" -7 ", "dword:fffffff9"},
        {"2.5", "dword:00000002"},  // halves round to even
        {"3.5", "dword:00000004"},
        {"1e3", "dword:000003e8"},
        {"Off", "\"Off\""},
        {"", "\"\""},
        {"   ", "\"\""},
        {QVariant(), "\"\""},
        {"D:\\Atari\\My Disk.atr ", "\"D:\\\\Atari\\\\My Disk.atr\""},
        {"1,000", "\"1,000\""},
        {"12abc", "\"12abc\""},
        {"\tOff\t", "\"\tOff\t\""},  // only spaces are trimmed
    };
    TempMachine m;
    int n = 0;
    for (const Case& c : cases) {
        // A fresh name per case, so no case replaces another.
        const QString name = QStringLiteral("v%1").arg(n++);
        SetRegValue(HKEY_CURRENT_USER, Key, name, c.value);
        EXPECT_EQ(RegResult, 0) << name.toStdString();
        EXPECT_EQ(registryValues().value(name), c.stored) << "value " << c.value.toString().toStdString();
    }
}

TEST(SetRegValue, CreatesTheKeyAndReplacesValues) {
    TempMachine m;
    SetRegValue(HKEY_CURRENT_USER, Key, "fileTape", "x");
    SetRegValue(HKEY_CURRENT_USER, Key, "fileTape", "");
    // An empty name is the key's default value, written as @; the replaced fileTape keeps its
    // place ahead of it.
    SetRegValue(HKEY_CURRENT_USER, Key, "", 5);
    EXPECT_EQ(registryFileBytes(),
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Atari800WinPLus]\r\n"
              "\"fileTape\"=\"\"\r\n@=dword:00000005\r\n\r\n");
}

TEST(SetRegValue, OverflowStopsTheCallerAndWritesNothing) {
    TempMachine m;
    // Values just outside the signed 32-bit range on each side, and one far outside it.
    for (const QVariant& value : {QVariant(qint64(1) << 31), QVariant("-2147483649"), QVariant("1e10")}) {
        EXPECT_THROW(SetRegValue(HKEY_CURRENT_USER, Key, "big", value), RuntimeError);
    }
    // The throw comes before anything is written, so the registry file stays empty.
    EXPECT_TRUE(registryFileBytes().isEmpty());
    // The lowest 32-bit value still fits, stored as 80000000.
    SetRegValue(HKEY_CURRENT_USER, Key, "small", QVariant("-2147483648"));
    EXPECT_EQ(registryValues().value("small"), "dword:80000000");
}

TEST(SetRegValue, ARegistryFailureIsOnlyRecordedInRegResult) {
    TempMachine m;
    // Text that is not a registry file takes the file's place, so the key cannot open.
    TempMachine::writeFile(Registry::filePath(HKEY_CURRENT_USER), "something else");
    // Stderr is captured only to keep the failure's messages out of the test output.
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(SetRegValue(HKEY_CURRENT_USER, Key, "fileTape", ""));
    testing::internal::GetCapturedStderr();
    EXPECT_NE(RegResult, 0);  // the close of the key that never opened
    // The foreign contents stay as they were.
    EXPECT_EQ(registryFileBytes(), "something else");
}

TEST(SetRegValue, KeepsEveryLetterOfTextsNamesAndKeys) {
    const QString cyrillicKey = Key + QStringLiteral("\\Профиль Zoë");
    struct Case {
        QString key, name;
        QVariant value;
        QString readBack;
    } cases[] = {
        {Key, "fileRomCurrent", "D:\\Atari\\Игры\\Zoë.atr", "D:\\Atari\\Игры\\Zoë.atr"},
        {Key, "Straße", "  Ärger über Çà.xex  ", "Ärger über Çà.xex"},
        {Key, "ελληνικά", "𝔸 outside the BMP", "𝔸 outside the BMP"},
        {Key, "lines", "первая\r\nвторая", "первая\r\nвторая"},  // the hex(1) form, as UTF-8 bytes
        {Key, "arabicDigits", "١٢", "١٢"},                       // only ASCII digits make a number
        {cyrillicKey, "имя", "D:\\Atari\\Демо\\Ölflöß.atr", "D:\\Atari\\Демо\\Ölflöß.atr"},
    };
    TempMachine m;
    for (const Case& c : cases) {
        SetRegValue(HKEY_CURRENT_USER, c.key, c.name, c.value);
        EXPECT_EQ(RegResult, 0) << c.name.toStdString();
    }
    for (const Case& c : cases) {
        // registryText turns the stored .reg form, quoted or hex(1), back into text.
        const QString stored = registryValues("HKEY_CURRENT_USER\\" + c.key).value(c.name);
        EXPECT_EQ(registryText(stored), c.readBack) << c.name.toStdString() << ": " << stored.toStdString();
    }
    const QByteArray file = registryFileBytes();
    EXPECT_TRUE(file.contains("\"fileRomCurrent\"=\"D:\\\\Atari\\\\Игры\\\\Zoë.atr\"\r\n"))
        << file.constData();
    EXPECT_TRUE(file.contains("[HKEY_CURRENT_USER\\Software\\Atari800WinPLus\\Профиль Zoë]\r\n"));
    EXPECT_TRUE(file.startsWith("REGEDIT4\r\n"));

    // Names match without regard to case in every alphabet: the value is replaced, not added.
    SetRegValue(HKEY_CURRENT_USER, Key, "STRASSE", "x");
    SetRegValue(HKEY_CURRENT_USER, Key, "ΕΛΛΗΝΙΚΆ", "y");
    // Five names were written under Key; ΕΛΛΗΝΙΚΆ replaces ελληνικά, the name included, while
    // STRASSE is added, so six remain.
    const QMap<QString, QString> values = registryValues();
    EXPECT_EQ(values.value("ΕΛΛΗΝΙΚΆ"), "\"y\"");
    EXPECT_FALSE(values.contains("ελληνικά"));
    EXPECT_EQ(values.size(), 6);  // "STRASSE" is another name than "Straße"
}
