#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include "common/ScopedPath.h"
#include "common/ScriptedUi.h"
#include "common/TempMachine.h"
#include "common/WaitUntil.h"
#include "maintenance/frmUtility.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"
#include "store/CatalogueExtensions.h"
#include "store/SharedState.h"

namespace {

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// The demo as a new user first meets it: the folders that the maintenance
// pages name are there, and their buttons do their work on them.
TEST(DemoMachine, TheMaintenancePagesWorkOnTheirDefaultFolders) {
    TempMachine machine;  // gives the settings folder and working directory back
    const QString demo = machine.root() + "/demo";
    QProcess setup;
    setup.start(ORVALLE_DEMO_SETUP_EXE, {demo});
    ASSERT_TRUE(setup.waitForFinished(60000));
    ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();

    const QString atari = demo + "/drive_d/Atari";
    for (const char* folder : {"__NEW", "_Unique", "__NEW2"})
        EXPECT_TRUE(QFileInfo(atari + "/" + folder).isDir()) << folder;

    qputenv("ORVALLE_CONFIG_DIR", (demo + "/config").toUtf8());
    Settings::reload();
    const QByteArray oldCmd = qgetenv("ORVALLE_CMD");
    qputenv("ORVALLE_CMD", ORVALLE_CMD_EXE);
    // The demo names no ARC extractor: ours is found on the PATH.
    ScopedPath path(QFileInfo(ORVALLE_ARCX_EXE).absolutePath());
    QDir::setCurrent(atari);
    const QString oldDatabasePath = DatabasePath, oldAtariFolder = AtariFolder;
    DatabasePath = "D:\\Atari\\Atari.mdb";
    AtariFolder = "D:\\Atari\\";
    QStringList prompts;
    {
        Ui::ScriptedBackend ui;
        frmUtility form;
        form.Form_Load();
        form.cmdFindNewFiles->click();
        form.cmdUnZipFiles->click();
        form.txtUnZipSpec->setText("*.arc");
        form.cmdUnZipFiles->click();
        for (const auto& shown : ui.shown) prompts.append(shown.prompt);
    }
    // The extractor is not waited for.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(atari + "/__NEW/ROCKET.TXT"); }, 20000));
    qputenv("ORVALLE_CMD", oldCmd);
    DatabasePath = oldDatabasePath;
    AtariFolder = oldAtariFolder;

    EXPECT_EQ(prompts, QStringList({"Operation Complete!", "Done!", "Done!"}));
    // The new file was found (its parentheses taken out on the way), the
    // one the catalogue holds was not; the zip archive was unpacked, and the
    // ARC archive in place.
    EXPECT_EQ(filesIn(atari + "/_Unique"), QStringList({"Star Hopper 1984Demo.xex"}));
    EXPECT_EQ(filesIn(atari + "/__NEW"),
              QStringList({"Moon Base.atr", "Moon Base.txt", "Pixel Pilot.xex", "ROCKET.TXT", "ROCKET.XEX",
                           "Rocket Run.arc", "Star Hopper 1984Demo.xex"}));
    EXPECT_TRUE(QFileInfo(atari + "/ProgramImages").isDir());
}

// The demo's associations open catalogued types only, through the adapter,
// and only with atari800 on the PATH; without it they are off and say why.
TEST(DemoMachine, ItsAssociationsAreOnWithAtari800AndSayWhyWhenOff) {
    for (const bool withAtari800 : {true, false}) {
        SCOPED_TRACE(withAtari800 ? "atari800 on the PATH" : "no atari800");
        TempMachine machine;
        const QString bin = machine.root() + "/bin";
        QDir().mkpath(bin);
        if (withAtari800) {
            TempMachine::writeFile(bin + "/atari800", "#!/bin/sh\n");
            QFile::setPermissions(bin + "/atari800", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", bin);
        QProcess setup;
        setup.setProcessEnvironment(environment);
        setup.start(ORVALLE_DEMO_SETUP_EXE, {machine.root() + "/demo"});
        ASSERT_TRUE(setup.waitForFinished(60000));
        ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();

        const QString text =
            QString::fromUtf8(TempMachine::readFile(machine.root() + "/demo/config/orvalle.ini"));
        const IniFile ini = IniFile::fromText(text);
        const auto associations = ini.entries("Associations");
        if (withAtari800) {
            ASSERT_FALSE(associations.isEmpty()) << text.toStdString();
            for (const auto& [key, value] : associations) {
                EXPECT_TRUE(key.startsWith('.') && IsCatalogueExtension(key.mid(1))) << key.toStdString();
                EXPECT_EQ(value, "\"" + QString(ORVALLE_ATARI800_EXE) + "\" %1");
            }
            EXPECT_FALSE(text.contains("off")) << text.toStdString();
        } else {
            EXPECT_TRUE(associations.isEmpty()) << text.toStdString();
            EXPECT_TRUE(ini.entries("Programs").isEmpty());
            EXPECT_TRUE(
                text.contains("; These lines are off (each begins with \"; \"): they would open "
                              "catalogued files\n; with atari800, which was not on the PATH"))
                << text.toStdString();
            EXPECT_TRUE(text.contains("\n; .atr=\"")) << text.toStdString();
        }
    }
}

}  // namespace
