// Two copies of the program on one settings folder, each launching its own
// entry again and again at the same moments: each launch starts its own
// entry with its own settings, through the real interpreter.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <map>

#include "common/WaitUntil.h"
#include "launch/LaunchTestMachine.h"
#include "platform/ShellTestFakes.h"
#include "platform/settings/Registry.h"

namespace {

constexpr int Times = 15;

// The stand-in interpreter notes the registry's settings as they are when a
// launch starts it, while that launch holds them (its values, if no other
// launch wrote in between), then becomes the real interpreter, which hands
// the note on to what it starts. The stand-in emulator logs its file and the
// note of the launch that started it.
struct LaunchTogether : ::testing::Test {
    LaunchTestMachine machine;
    QString log = machine.root() + "/emulator.log";

    LaunchTogether() {
        const QString registry = Registry::filePath(HKEY_CURRENT_USER);
        const QString interpreter =
            script("cmd", QStringLiteral("export SETTINGS=\"$(grep -aE "
                                         "'^\"(sysDisableBasic|sysMachineType|sysTVMode)\"=' "
                                         "\"%1\" | tr -d '\\r' | sort | paste -sd ' ')\"\n"
                                         "exec \"%2\" \"$@\"\n")
                              .arg(registry, ORVALLE_CMD_EXE));
        const QString emulator =
            script("emulator", QStringLiteral("echo \"$(basename \"$1\") $SETTINGS\" >> \"%1\"\n").arg(log));
        machine.appendIni("[Programs]\norvalle-cmd=" + interpreter + "\n[Associations]\n.atr=" + emulator +
                          " %1\n");
        TempMachine::writeFile(machine.atariFolder() + "/Games/ALPHA.ATR", "alpha");
        TempMachine::writeFile(machine.atariFolder() + "/Games/BETA.ATR", "beta");
    }

    QString script(const QString& name, const QString& body) {
        const QString path =
            TempMachine::writeFile(machine.root() + "/bin/" + name, ("#!/bin/bash\n" + body).toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

QString settings(int basicOff, int machineType, int video) {
    return QStringLiteral("\"sysDisableBasic\"=dword:%1 \"sysMachineType\"=dword:%2 \"sysTVMode\"=dword:%3")
        .arg(basicOff, 8, 16, QLatin1Char('0'))
        .arg(machineType, 8, 16, QLatin1Char('0'))
        .arg(video, 8, 16, QLatin1Char('0'));
}

TEST_F(LaunchTogether, EachCopyStartsItsOwnEntryWithItsOwnSettings) {
    const qint32 alpha = LaunchTestMachine::addEntry("ALPHA", "D:\\Atari\\Games\\ALPHA.ATR",
                                                     {{"Basic", true}, {"MachineType", 0}, {"Video", 312}});
    const qint32 beta = LaunchTestMachine::addEntry("BETA", "D:\\Atari\\Games\\BETA.ATR",
                                                    {{"Basic", false}, {"MachineType", 2}, {"Video", 262}});
    const QString go = machine.root() + "/go";
    QProcess copies[2];
    const qint32 codes[2] = {alpha, beta};
    for (int i = 0; i < 2; ++i) {
        copies[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copies[i].start(ORVALLE_TEST_COPY_EXE,
                        {"launch", QString::number(codes[i]), QString::number(Times), go});
        ASSERT_TRUE(copies[i].waitForStarted());
    }
    TempMachine::writeFile(go, "");
    for (QProcess& copy : copies) {
        ASSERT_TRUE(copy.waitForFinished(120000));
        EXPECT_EQ(copy.exitCode(), 0);
    }

    QStringList lines;
    ASSERT_TRUE(waitUntil(
        [&] {
            return (lines = QString::fromUtf8(TempMachine::readFile(log)).split('\n', Qt::SkipEmptyParts))
                       .size() >= 2 * Times;
        },
        30000))
        << lines.join('\n').toStdString();
    std::map<QString, int> started;
    for (const QString& line : lines) ++started[line];
    const std::map<QString, int> expected{{"ALPHA.ATR " + settings(0, 0, 312), Times},
                                          {"BETA.ATR " + settings(1, 2, 262), Times}};
    EXPECT_EQ(started, expected) << lines.join('\n').toStdString();
}

}  // namespace
