#include "common/TempMachine.h"
#include "platform/RegistryReadBack.h"
#include "platform/RuntimeError.h"
#include "support/basRegistry.h"

#include <gtest/gtest.h>

namespace {
const QString Key = QStringLiteral("Software\\Atari800WinPLus");
}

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
    SetRegValue(HKEY_CURRENT_USER, Key, "", 5);
    EXPECT_EQ(registryFileBytes(),
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Atari800WinPLus]\r\n"
              "\"fileTape\"=\"\"\r\n@=dword:00000005\r\n\r\n");
}

TEST(SetRegValue, OverflowStopsTheCallerAndWritesNothing) {
    TempMachine m;
    for (const QVariant& value : {QVariant(qint64(1) << 31), QVariant("-2147483649"), QVariant("1e10")}) {
        EXPECT_THROW(SetRegValue(HKEY_CURRENT_USER, Key, "big", value), RuntimeError);
    }
    EXPECT_TRUE(registryFileBytes().isEmpty());
    SetRegValue(HKEY_CURRENT_USER, Key, "small", QVariant("-2147483648"));
    EXPECT_EQ(registryValues().value("small"), "dword:80000000");
}

TEST(SetRegValue, ARegistryFailureIsOnlyRecordedInRegResult) {
    TempMachine m;
    TempMachine::writeFile(Registry::filePath(HKEY_CURRENT_USER), "something else");
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(SetRegValue(HKEY_CURRENT_USER, Key, "fileTape", ""));
    testing::internal::GetCapturedStderr();
    EXPECT_NE(RegResult, 0);  // the close of the key that never opened
    EXPECT_EQ(registryFileBytes(), "something else");
}
